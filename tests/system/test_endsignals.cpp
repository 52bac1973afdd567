// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "endsignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace prismora;

class TestEndSignals : public QObject
{
    Q_OBJECT
private slots:
    void signalBeforeTheEventLoopEndsItLater();
};

// A signal that comes while the program is still starting, once the signals are caught but
// before anything reads them, is not lost and does not end the process at once: it asks for the
// end as soon as the event loop runs, as a later signal does.
void TestEndSignals::signalBeforeTheEventLoopEndsItLater()
{
    EndSignals::catchFromNow();
    QCOMPARE(std::raise(SIGTERM), 0);
    EndSignals endSignals;
    QSignalSpy ended(&endSignals, &EndSignals::endRequested);
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.first().first().toInt(), SIGTERM);

    QCOMPARE(std::raise(SIGHUP), 0);
    QTRY_COMPARE(ended.count(), 2);
    QCOMPARE(ended.last().first().toInt(), SIGHUP);
}

QTEST_GUILESS_MAIN(TestEndSignals)
#include "test_endsignals.moc"
