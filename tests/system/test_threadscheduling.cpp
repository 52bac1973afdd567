// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How the threads ask to be scheduled: the drawing and copying threads as bulk work that never
// cuts in on the window's thread, the window's thread for prompt wake-ups, each keeping the
// nice value its user gave the program.

#include "bandpool.h"
#include "drawingthread.h"
#include "picture.h"
#include "rastersurface.h"
#include "threadscheduling.h"

#include <QDir>
#include <QTest>

#include <set>
#include <thread>

#ifdef __linux__
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace prismora;

namespace {

#ifdef __linux__
std::set<int> threadIds()
{
    std::set<int> ids;
    for (const QString &name : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.insert(name.toInt());
    return ids;
}

// Whether every thread started since `before` runs as bulk work, once it has started.
bool newThreadsAreBulkWork(const std::set<int> &before, std::size_t expected)
{
    return QTest::qWaitFor([&] {
        std::size_t bulk = 0;
        for (int id : threadIds())
            if (!before.count(id) && sched_getscheduler(id) == SCHED_BATCH)
                ++bulk;
        return bulk == expected;
    });
}

struct Attributes
{
    std::uint32_t size = sizeof(Attributes);
    std::uint32_t policy = 0;
    std::uint64_t flags = 0;
    std::int32_t nice = 0;
    std::uint32_t priority = 0;
    std::uint64_t runtime = 0, deadline = 0, period = 0;
};
#endif

} // namespace

class TestThreadScheduling : public QObject
{
    Q_OBJECT
private slots:
    void drawingThreadsAreBulkWork();
    void bulkWorkAndPromptWakeUpsKeepTheNiceValue_data();
    void bulkWorkAndPromptWakeUpsKeepTheNiceValue();
};

void TestThreadScheduling::drawingThreadsAreBulkWork()
{
#ifndef __linux__
    QSKIP("thread policies are asked for on Linux only");
#else
    const std::set<int> before = threadIds();
    {
        BandPool pool(2);
        QVERIFY(newThreadsAreBulkWork(before, 2));
    }
    Picture picture;
    picture.resize(QSize(64, 64));
    RasterSurface raster(picture);
    DrawingThread drawing(picture, raster);
    QVERIFY(newThreadsAreBulkWork(before, 1));
    QCOMPARE(sched_getscheduler(0), SCHED_OTHER); // the calling thread is left as it was
#endif
}

void TestThreadScheduling::bulkWorkAndPromptWakeUpsKeepTheNiceValue_data()
{
    QTest::addColumn<bool>("prompt");
    QTest::addColumn<int>("nice");
    QTest::addColumn<bool>("startedAsBulk"); // as `chrt --batch 0 prismora` starts it
    QTest::newRow("bulk work") << false << 0 << false;
    QTest::newRow("bulk work, under nice 7") << false << 7 << false;
    QTest::newRow("prompt wake-ups") << true << 0 << false;
    QTest::newRow("prompt wake-ups, under nice 7") << true << 7 << false;
    QTest::newRow("prompt wake-ups, started as bulk work") << true << 0 << true;
}

void TestThreadScheduling::bulkWorkAndPromptWakeUpsKeepTheNiceValue()
{
#ifndef __linux__
    QSKIP("thread policies are asked for on Linux only");
#else
    QFETCH(bool, prompt);
    QFETCH(int, nice);
    QFETCH(bool, startedAsBulk);
    // On a thread of its own, so that the test's thread keeps its own settings.
    Attributes after;
    int policy = -1;
    unsigned long slack = 0;
    bool niced = true;
    bool bulk = true;
    std::thread([&] {
        niced = setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), nice) == 0;
        const sched_param none{};
        if (startedAsBulk)
            bulk = sched_setscheduler(0, SCHED_BATCH, &none) == 0;
        if (prompt)
            scheduleForPromptWakeUps();
        else
            scheduleAsBulkWork();
        policy = sched_getscheduler(0);
        syscall(SYS_sched_getattr, 0, &after, sizeof after, 0);
        slack = static_cast<unsigned long>(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0));
    }).join();
    QVERIFY(niced);
    QVERIFY(bulk);
    // The window's thread keeps the policy it was started with.
    QCOMPARE(policy, prompt && !startedAsBulk ? SCHED_OTHER : SCHED_BATCH);
    QCOMPARE(after.nice, nice);
    if (prompt) {
        QCOMPARE(slack, 1000UL);
        // Systems that let a thread choose the length of its turns report 0.1 ms; others, 0.
        QVERIFY2(after.runtime == 100'000 || after.runtime == 0,
                 qPrintable(QString::number(after.runtime)));
    }
#endif
}

QTEST_MAIN(TestThreadScheduling)
#include "test_threadscheduling.moc"
