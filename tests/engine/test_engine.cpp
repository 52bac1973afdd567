// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "animatedpicture.h"
#include "scriptedrandom.h"
#include "unseenpause.h"

#include <QTest>

#ifdef __linux__
#include <sys/prctl.h>
#endif

using namespace prismora;

namespace {

std::unique_ptr<AnimatedPicture> makeEngine(AnimatedPicture::Drawing drawing)
{
    auto engine = std::make_unique<AnimatedPicture>(
        std::make_unique<ScriptedRandom>(std::vector<float>{}, 11),
        AnimatedPicture::SurfaceFactory{}, drawing);
    engine->picture().resize(QSize(400, 300));
    return engine;
}

} // namespace

class TestEngine : public QObject
{
    Q_OBJECT
private slots:
    void leavesTheThreadsSchedulingAlone();
    void drawsTheSameOnEitherThread();
    void pausesWhileUnseen_data();
    void pausesWhileUnseen();
};

// How the timers' thread is scheduled is the program's choice at its start: making an animated
// picture (a test's, a view's) does not retune the thread it is made on.
void TestEngine::leavesTheThreadsSchedulingAlone()
{
#ifndef __linux__
    QSKIP("timer slack is a Linux setting");
#else
    const int before = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    const auto engine = makeEngine(AnimatedPicture::Drawing::OwnThread);
    engine->start();
    QCOMPARE(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), before);
#endif
}

// The drawing thread draws what the timers' thread would have drawn itself, and picture()
// waits for every batch handed over.
void TestEngine::drawsTheSameOnEitherThread()
{
    const auto threaded = makeEngine(AnimatedPicture::Drawing::OwnThread);
    const auto direct = makeEngine(AnimatedPicture::Drawing::TimersThread);
    for (AnimatedPicture *engine : {threaded.get(), direct.get()}) {
        engine->start();
        for (int i = 0; i < 30; ++i)
            engine->animation().DrawFigures();
    }
    const QImage drawn = threaded->picture().image();
    QCOMPARE(drawn, direct->picture().image());
    QImage blank = drawn.copy();
    blank.fill(drawn.pixel(0, 0));
    QVERIFY(drawn != blank);
}

// While the picture is unseen neither steps nor restarts run; seen again, what ran before runs
// again and what was off stays off. Word that it is unseen, given twice (a covered window then
// unmapped), keeps what ran before the first.
void TestEngine::pausesWhileUnseen_data()
{
    QTest::addColumn<bool>("stepping");
    QTest::addColumn<bool>("restarting");
    QTest::newRow("both running") << true << true;
    QTest::newRow("steps only") << true << false;
    QTest::newRow("restarts only") << false << true;
    QTest::newRow("frozen") << false << false;
}

void TestEngine::pausesWhileUnseen()
{
    QFETCH(bool, stepping);
    QFETCH(bool, restarting);
    const auto engine = makeEngine(AnimatedPicture::Drawing::TimersThread);
    Animation &animation = engine->animation();
    animation.setRestartInterval(60000);
    animation.stepTimer().setEnabled(stepping);
    animation.restartTimer().setEnabled(restarting);
    const auto timers = [&animation] {
        return std::pair(animation.stepTimer().isEnabled(), animation.restartTimer().isEnabled());
    };

    UnseenPause unseen(animation);
    unseen.setSeen(true);
    QCOMPARE(timers(), std::pair(stepping, restarting));
    unseen.setSeen(false);
    QCOMPARE(timers(), std::pair(false, false));
    unseen.setSeen(false);
    QCOMPARE(timers(), std::pair(false, false));
    unseen.setSeen(true);
    QCOMPARE(timers(), std::pair(stepping, restarting));
    unseen.setSeen(true);
    QCOMPARE(timers(), std::pair(stepping, restarting));
}

QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
