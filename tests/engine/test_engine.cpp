// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "animatedpicture.h"
#include "scriptedrandom.h"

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

QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
