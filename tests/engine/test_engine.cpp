// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "animatedpicture.h"
#include "scriptedrandom.h"
#include "startoptions.h"

#include <QSignalSpy>
#include <QTest>

#include <array>
#include <functional>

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

// A timer's enabled switch and interval.
using TimerState = std::pair<bool, int>;
TimerState stateOf(const IntervalTimer &timer)
{
    return {timer.isEnabled(), timer.interval()};
}

// Something the program does to the animated picture.
using Path = std::function<void(AnimatedPicture &)>;

// How many times each of the animation's timers ticked.
struct Ticks
{
    int step = 0;
    int clear = 0;
    int restart = 0;
    bool operator==(const Ticks &) const = default;
};

char *toString(const Ticks &ticks)
{
    return QTest::toString(QStringLiteral("step %1, clear %2, restart %3")
                               .arg(ticks.step)
                               .arg(ticks.clear)
                               .arg(ticks.restart));
}

// A clock of the test's own for the animation's three timers, moved on by the test alone, and
// the ticks they give.
class OwnClock
{
public:
    explicit OwnClock(Animation &animation)
        : m_timers{&animation.stepTimer(), &animation.clearTimer(), &animation.restartTimer()},
          m_step(m_timers[0], &IntervalTimer::tick), m_clear(m_timers[1], &IntervalTimer::tick),
          m_restart(m_timers[2], &IntervalTimer::tick)
    {
        for (IntervalTimer *timer : m_timers)
            timer->setClock([this] { return m_now; });
    }

    // Moves the clock on, and nothing else.
    void pass(qint64 ms) { m_now += ms; }
    // Moves the clock on and lets every timer that is due tick.
    void passAndFire(qint64 ms)
    {
        pass(ms);
        for (IntervalTimer *timer : m_timers)
            timer->fireDue();
    }
    Ticks ticks() const
    {
        return {int(m_step.count()), int(m_clear.count()), int(m_restart.count())};
    }

private:
    qint64 m_now = 0;
    std::array<IntervalTimer *, 3> m_timers;
    QSignalSpy m_step;
    QSignalSpy m_clear;
    QSignalSpy m_restart;
};

} // namespace

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(OnBattery)

class TestEngine : public QObject
{
    Q_OBJECT
private slots:
    void leavesTheThreadsSchedulingAlone();
    void drawsTheSameOnEitherThread();
    void heldTimerKeepsItsSwitchesButNeverTicks();
    void pausesWhileUnseen_data();
    void pausesWhileUnseen();
    void staysQuietWhileUnseen_data();
    void staysQuietWhileUnseen();
    void savesPowerAsAsked_data();
    void savesPowerAsAsked();
    void restingAndUnseenHoldTogether();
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

// A held timer keeps the switch and interval it is given but does not count; let go, it counts a
// full interval from then if it is enabled with an interval above 0.
void TestEngine::heldTimerKeepsItsSwitchesButNeverTicks()
{
    qint64 now = 0;
    IntervalTimer timer(5, true, Qt::PreciseTimer);
    timer.setClock([&now] { return now; });
    QSignalSpy ticks(&timer, &IntervalTimer::tick);
    QSignalSpy switched(&timer, &IntervalTimer::enabledChanged);
    // Each step: how long the clock moves on, then how many ticks there are in all.
    const auto step = [&](qint64 ms, int expected) {
        now += ms;
        timer.fireDue();
        return ticks.count() == expected;
    };

    // A tick due when the timer is held does not come, however long it is held.
    now += 5;
    timer.setHeld(true);
    QVERIFY(timer.isHeld() && timer.isEnabled() && !timer.isCounting());
    QVERIFY(step(0, 0) && step(100000, 0));
    // Let go, a full interval from then; held or let go twice changes nothing.
    timer.setHeld(false);
    QVERIFY(!timer.isHeld() && timer.isCounting());
    QVERIFY(step(3, 0));
    timer.setHeld(false);
    QVERIFY(step(2, 1) && step(5, 2));
    timer.setHeld(true);
    timer.setHeld(true);
    QVERIFY(step(5, 2));

    // What the program sets while it is held holds once it is let go.
    timer.setEnabled(false);
    QCOMPARE(switched.count(), 1);
    QVERIFY(!timer.isEnabled());
    timer.setInterval(7);
    timer.setEnabled(true);
    QCOMPARE(switched.count(), 2);
    QVERIFY(timer.isEnabled() && timer.interval() == 7 && !timer.isCounting());
    QVERIFY(step(30, 2));
    timer.setHeld(false);
    QVERIFY(step(6, 2) && step(1, 3));

    // Let go disabled, or with no interval, it does not count.
    for (const auto &[enabled, interval] : {std::pair(false, 7), std::pair(true, 0)}) {
        timer.setHeld(true);
        timer.setEnabled(enabled);
        timer.setInterval(interval);
        timer.setHeld(false);
        QVERIFY(!timer.isCounting());
        ticks.clear();
        QVERIFY(step(100, 0));
        // The program's word alone starts it again.
        timer.setEnabled(true);
        timer.setInterval(7);
        QVERIFY(step(7, 1));
    }
}

// While the picture is unseen neither steps nor restarts count, whatever their switches say;
// the clear timer goes on, its tick only asks for a new figure. Seen again, what was set runs
// and what was off stays off. Word given twice changes nothing: unseen twice (a covered window
// then unmapped) keeps the switches, seen twice does not start the counts again.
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
    OwnClock clock(animation);
    animation.setRestartInterval(60000);
    animation.stepTimer().setEnabled(stepping);
    animation.restartTimer().setEnabled(restarting);
    const auto switches = [&animation] {
        return std::pair(animation.stepTimer().isEnabled(), animation.restartTimer().isEnabled());
    };
    const auto counting = [&animation] {
        return std::pair(animation.stepTimer().isCounting(), animation.restartTimer().isCounting());
    };

    animation.setSeen(true);
    QVERIFY(animation.seen());
    QCOMPARE(counting(), std::pair(stepping, restarting));
    for (int twice = 0; twice < 2; ++twice) {
        animation.setSeen(false);
        QVERIFY(!animation.seen());
        QCOMPARE(switches(), std::pair(stepping, restarting));
        QCOMPARE(counting(), std::pair(false, false));
        QVERIFY(animation.clearTimer().isCounting());
        clock.passAndFire(120000);
        QCOMPARE(clock.ticks(), (Ticks{0, twice + 1, 0}));
    }

    animation.setSeen(true);
    QCOMPARE(switches(), std::pair(stepping, restarting));
    QCOMPARE(counting(), std::pair(stepping, restarting));
    // Seen twice: the restart count that began at the first goes on.
    clock.pass(30000);
    animation.setSeen(true);
    clock.pass(29999);
    animation.restartTimer().fireDue();
    QCOMPARE(clock.ticks().restart, 0);
    clock.pass(1);
    animation.restartTimer().fireDue();
    QCOMPARE(clock.ticks().restart, restarting ? 1 : 0);
    // A restart draws its batch and the steps follow it.
    QCOMPARE(clock.ticks().step, 0);
    clock.passAndFire(1);
    QCOMPARE(clock.ticks().step, stepping || restarting ? 1 : 0);
}

// Every path that starts the timers while the picture is unseen leaves the steps and restarts
// quiet until it is seen again (a restart may draw its one batch); seen again, the timers run
// as the program last set them, changes made meanwhile included.
void TestEngine::staysQuietWhileUnseen_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<TimerState>("step");
    QTest::addColumn<TimerState>("clear");
    QTest::addColumn<TimerState>("restart");
    const TimerState stepping{true, 1};
    const TimerState clearing{true, 30000};
    const TimerState dormant{true, 0};
    QTest::newRow("restart on a new size") << Path([](AnimatedPicture &engine) {
        engine.picture().resize(QSize(640, 480));
        engine.animation().RestartFigures();
    }) << stepping << clearing << dormant;
    QTest::newRow("restart awaiting its size") << Path([](AnimatedPicture &engine) {
        engine.animation().setShowWindow([] { return false; });
        engine.animation().RestartFigures();
        engine.picture().resize(QSize(640, 480));
        engine.animation().finishRestart();
    }) << stepping << clearing << dormant;
    QTest::newRow("a batch") << Path([](AnimatedPicture &engine) {
        engine.animation().DrawFigures();
    }) << stepping << clearing
                             << dormant;
    QTest::newRow("Enable") << Path([](AnimatedPicture &engine) { engine.animation().Enable(); })
                            << stepping << TimerState{false, 30000} << dormant;
    QTest::newRow("restarts off") << Path([](AnimatedPicture &engine) {
        engine.animation().restartOff();
    }) << stepping << TimerState{false, 30000}
                                  << TimerState{false, 0};
    QTest::newRow("restart period")
        << Path([](AnimatedPicture &engine) { engine.animation().setRestartInterval(5000); })
        << stepping << clearing << TimerState{true, 5000};
    QTest::newRow("rapid restart period")
        << Path([](AnimatedPicture &engine) { engine.animation().setRapidRestartInterval(5000); })
        << stepping << clearing << TimerState{true, 5000};
    QTest::newRow("Reset") << Path([](AnimatedPicture &engine) { engine.animation().Reset(); })
                           << stepping << TimerState{false, 30000} << TimerState{false, 0};
    QTest::newRow("Freeze") << Path([](AnimatedPicture &engine) { engine.animation().Freeze(); })
                            << TimerState{false, 1} << TimerState{false, 30000}
                            << TimerState{false, 0};
    QTest::newRow("steps paused") << Path([](AnimatedPicture &engine) {
        engine.animation().pauseSteps();
    }) << TimerState{false, 1} << clearing
                                  << dormant;
    QTest::newRow("Freeze, then a restart period") << Path([](AnimatedPicture &engine) {
        engine.animation().Freeze();
        engine.animation().setRestartInterval(5000);
    }) << TimerState{false, 1} << TimerState{false, 30000}
                                                   << TimerState{true, 5000};
    QTest::newRow("step period") << Path([](AnimatedPicture &engine) {
        engine.animation().setStepInterval(20);
    }) << TimerState{true, 20} << clearing
                                 << dormant;
}

void TestEngine::staysQuietWhileUnseen()
{
    QFETCH(Path, path);
    QFETCH(TimerState, step);
    QFETCH(TimerState, clear);
    QFETCH(TimerState, restart);
    const auto engine = makeEngine(AnimatedPicture::Drawing::TimersThread);
    Animation &animation = engine->animation();
    OwnClock clock(animation);
    engine->start();
    animation.setSeen(false);

    path(*engine);
    QVERIFY(!animation.stepTimer().isCounting());
    QVERIFY(!animation.restartTimer().isCounting());
    clock.passAndFire(60000);
    QCOMPARE(clock.ticks().step, 0);
    QCOMPARE(clock.ticks().restart, 0);

    animation.setSeen(true);
    QCOMPARE(stateOf(animation.stepTimer()), step);
    QCOMPARE(stateOf(animation.clearTimer()), clear);
    QCOMPARE(stateOf(animation.restartTimer()), restart);
    const auto counts = [](TimerState state) { return state.first && state.second > 0; };
    QCOMPARE(animation.stepTimer().isCounting(), counts(step));
    QCOMPARE(animation.restartTimer().isCounting(), counts(restart));
    // They tick when due: a full interval after the picture is seen again, not before.
    const auto ticksAfter = [&clock](IntervalTimer &timer, qint64 ms, int Ticks::*which) {
        const int before = clock.ticks().*which;
        clock.pass(ms - 1);
        timer.fireDue();
        if (clock.ticks().*which != before)
            return -1; // early
        clock.pass(1);
        timer.fireDue();
        return clock.ticks().*which - before;
    };
    QCOMPARE(ticksAfter(animation.stepTimer(), step.second, &Ticks::step), counts(step) ? 1 : 0);
    const qint64 restartDue = counts(restart) ? restart.second - step.second : 60000;
    QVERIFY(restartDue > 0);
    QCOMPARE(ticksAfter(animation.restartTimer(), restartDue, &Ticks::restart),
             counts(restart) ? 1 : 0);
}

// While the system saves power the animation goes as --on-battery asks: pace floors the step
// interval, pause holds the steps and restarts, same changes nothing. A Speed chosen meanwhile
// (by a menu, a key) is kept under the floor and applies as chosen once power is no longer saved.
void TestEngine::savesPowerAsAsked_data()
{
    QTest::addColumn<OnBattery>("onBattery");
    QTest::addColumn<int>("speed");           // chosen before saving power
    QTest::addColumn<int>("stepWhileSaving"); // the step timer's interval
    QTest::addColumn<int>("batchesIn800");    // steps in 800 ms while saving
    QTest::addColumn<int>("speedMeanwhile");  // chosen while saving
    QTest::addColumn<int>("stepAfterChoice");
    QTest::newRow("pace: the fastest Speed floored")
        << OnBattery::Pace << 1 << 40 << 20 << 80 << 80;
    QTest::newRow("pace: a slow Speed stays") << OnBattery::Pace << 500 << 500 << 1 << 1 << 40;
    QTest::newRow("pause: nothing drawn") << OnBattery::Pause << 1 << 1 << 0 << 80 << 80;
    QTest::newRow("same: no change") << OnBattery::Same << 1 << 1 << 800 << 80 << 80;
}

void TestEngine::savesPowerAsAsked()
{
    QFETCH(OnBattery, onBattery);
    QFETCH(int, speed);
    QFETCH(int, stepWhileSaving);
    QFETCH(int, batchesIn800);
    QFETCH(int, speedMeanwhile);
    QFETCH(int, stepAfterChoice);
    const auto engine = makeEngine(AnimatedPicture::Drawing::TimersThread);
    Animation &animation = engine->animation();
    OwnClock clock(animation);
    engine->start();
    animation.setStepInterval(speed);
    const auto stepsIn = [&clock](int ms) {
        const int before = clock.ticks().step;
        for (int i = 0; i < ms; ++i)
            clock.passAndFire(1);
        return clock.ticks().step - before;
    };

    applyPowerSaving(animation, onBattery, true);
    QCOMPARE(animation.stepTimer().interval(), stepWhileSaving);
    QCOMPARE(animation.resting(), onBattery == OnBattery::Pause);
    int steps = stepsIn(400);
    // Said again halfway (another service's change), the count goes on.
    applyPowerSaving(animation, onBattery, true);
    steps += stepsIn(400);
    QCOMPARE(steps, batchesIn800);

    animation.setStepInterval(speedMeanwhile);
    QCOMPARE(animation.stepInterval(), speedMeanwhile);
    QCOMPARE(animation.stepTimer().interval(), stepAfterChoice);
    QCOMPARE(animation.stepTimer().isCounting(), onBattery != OnBattery::Pause);

    applyPowerSaving(animation, onBattery, false);
    QCOMPARE(animation.stepTimer().interval(), speedMeanwhile);
    QVERIFY(!animation.resting());
    QCOMPARE(stepsIn(400), 400 / speedMeanwhile);
}

// Resting and unseen hold the steps and restarts together: the timers count again only once the
// picture is seen and the animation no longer rests, whichever ends first.
void TestEngine::restingAndUnseenHoldTogether()
{
    const auto engine = makeEngine(AnimatedPicture::Drawing::TimersThread);
    Animation &animation = engine->animation();
    OwnClock clock(animation);
    engine->start();
    animation.setRestartInterval(5000);
    const auto counting = [&animation] {
        return animation.stepTimer().isCounting() && animation.restartTimer().isCounting();
    };
    const auto held = [&animation] {
        return !animation.stepTimer().isCounting() && !animation.restartTimer().isCounting();
    };
    struct Change
    {
        bool seen;
        bool resting;
        bool runs;
    };
    // Each order in which the two holds begin and end.
    const Change orders[][4] = {
        {{true, true, false}, {false, true, false}, {false, false, false}, {true, false, true}},
        {{false, false, false}, {false, true, false}, {true, true, false}, {true, false, true}},
    };
    for (const auto &order : orders) {
        for (const Change &change : order) {
            animation.setSeen(change.seen);
            animation.setResting(change.resting);
            QVERIFY(change.runs ? counting() : held());
            if (!change.runs) {
                const Ticks before = clock.ticks();
                clock.passAndFire(10000);
                QCOMPARE(clock.ticks().step, before.step);
                QCOMPARE(clock.ticks().restart, before.restart);
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
