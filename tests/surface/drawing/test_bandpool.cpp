// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The pool that shares a batch's bands out among threads runs every part of every round exactly
// once, whatever the number of parts against the number of threads, and returns only when all
// of them are done.

#include "bandpool.h"

#include <QTest>

#include <atomic>
#include <vector>

using namespace prismora;

class TestBandPool : public QObject
{
    Q_OBJECT
private slots:
    void everyPartRunsOnce_data();
    void everyPartRunsOnce();
};

void TestBandPool::everyPartRunsOnce_data()
{
    QTest::addColumn<int>("helpers");
    QTest::newRow("no helpers: all on the calling thread") << 0;
    QTest::newRow("one helper") << 1;
    QTest::newRow("three helpers") << 3;
}

void TestBandPool::everyPartRunsOnce()
{
    QFETCH(int, helpers);
    BandPool pool(helpers);
    QCOMPARE(pool.helpers(), helpers);
    for (int round = 0; round < 300; ++round) {
        // Fewer, as many and more parts than threads, and none at all.
        const int parts = round % 10;
        std::vector<std::atomic<int>> runs(std::size_t(parts) + 1);
        std::atomic<int> finished = 0, strays = 0;
        pool.run(parts, [&](int part) {
            if (part < 0 || part >= parts) {
                strays.fetch_add(1);
                return;
            }
            runs[std::size_t(part)].fetch_add(1);
            finished.fetch_add(1);
        });
        // Everything is done when run() returns.
        QCOMPARE(strays.load(), 0);
        QCOMPARE(finished.load(), parts);
        for (int part = 0; part < parts; ++part)
            QCOMPARE(runs[std::size_t(part)].load(), 1);
    }
}

QTEST_MAIN(TestBandPool)
#include "test_bandpool.moc"
