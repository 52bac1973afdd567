// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "animatedpicture.h"
#include "framebeat.h"
#include "rastersurface.h"
#include "scriptedrandom.h"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <thread>

using namespace prismora;

namespace {

// The program's own rasteriser, slowed down so that batches are still waiting on the drawing
// thread when a frame falls due.
class SlowSurface : public RasterSurface
{
public:
    using RasterSurface::RasterSurface;
    void endBatch() override
    {
        RasterSurface::endBatch();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

std::unique_ptr<AnimatedPicture> makeEngine(AnimatedPicture::Drawing drawing, bool slow = false)
{
    AnimatedPicture::SurfaceFactory surface;
    if (slow)
        surface = [](Picture &picture) { return std::make_unique<SlowSurface>(picture); };
    auto engine = std::make_unique<AnimatedPicture>(
        std::make_unique<ScriptedRandom>(std::vector<float>{}, 7), surface, drawing);
    engine->picture().resize(QSize(640, 480));
    engine->picture().takeDirtyRegion();
    return engine;
}

// What the beat showed: each frame's changed area.
struct Frames
{
    QList<QRegion> shown;
    FrameBeat::Show show()
    {
        return [this](const QRegion &changed) {
            if (!changed.isEmpty())
                shown.append(changed);
        };
    }
};

} // namespace

class TestFrameBeat : public QObject
{
    Q_OBJECT
private slots:
    void showsManyBatchesInOneFrame();
    void showsBatchesStillBeingDrawn();
    void keepsToTheDisplaysPeriod();
    void showsAtOnceWhenTheViewPaces();
};

// However many batches and requests come between two frames, the picture's change is shown
// once, and all of it.
void TestFrameBeat::showsManyBatchesInOneFrame()
{
    const auto engine = makeEngine(AnimatedPicture::Drawing::TimersThread);
    Frames frames;
    FrameBeat beat(*engine, frames.show());
    for (int i = 0; i < 5; ++i) {
        engine->animation().DrawFigures();
        beat.schedule();
    }
    // No more batches than these: the step timer, armed by each, stops.
    engine->animation().StopTimers();
    QTRY_COMPARE(frames.shown.size(), 1);
    QTest::qWait(100);
    QCOMPARE(frames.shown.size(), 1);
    QVERIFY(engine->picture().takeDirtyRegion().isEmpty());
}

// Batches handed over but not drawn when a frame falls due show at a later frame, with no
// further request.
void TestFrameBeat::showsBatchesStillBeingDrawn()
{
    const auto engine = makeEngine(AnimatedPicture::Drawing::OwnThread, true);
    Frames frames;
    FrameBeat beat(*engine, frames.show());
    for (int i = 0; i < 10; ++i)
        engine->animation().DrawFigures();
    engine->animation().StopTimers();
    beat.schedule();
    QTRY_VERIFY(!engine->drawingBusy() && !beat.isScheduled());
    QVERIFY(!frames.shown.isEmpty());
    const auto held = engine->hold();
    QVERIFY(engine->heldPicture().takeDirtyRegion().isEmpty());
}

// Requests far more often than the display's period still give one frame a period.
void TestFrameBeat::keepsToTheDisplaysPeriod()
{
    const auto engine = makeEngine(AnimatedPicture::Drawing::TimersThread);
    int frames = 0;
    FrameBeat beat(*engine, [&frames](const QRegion &) { ++frames; });
    constexpr double PeriodMs = 30;
    beat.setFramePeriod([] { return PeriodMs; });
    QTimer requests;
    requests.setInterval(1);
    QObject::connect(&requests, &QTimer::timeout, &beat, &FrameBeat::schedule);
    QElapsedTimer clock;
    clock.start();
    requests.start();
    QTest::qWait(300);
    requests.stop();
    const double elapsedMs = double(clock.elapsed());
    QVERIFY(frames >= 1);
    QVERIFY2(frames <= int(elapsedMs / PeriodMs) + 2,
             qPrintable(QStringLiteral("%1 frames in %2 ms").arg(frames).arg(elapsedMs)));
}

// A view paced by its display shows the change at once, and a batch still being drawn is left
// for the view's next frame, not for a timer of the beat's own.
void TestFrameBeat::showsAtOnceWhenTheViewPaces()
{
    const auto engine = makeEngine(AnimatedPicture::Drawing::OwnThread, true);
    Frames frames;
    FrameBeat beat(*engine, frames.show());
    engine->animation().DrawFigures();
    engine->animation().StopTimers();
    engine->animation().picture(); // drawn
    beat.showNow();
    QCOMPARE(frames.shown.size(), 1);
    QVERIFY(!beat.leftWork());

    for (int i = 0; i < 10; ++i)
        engine->animation().DrawFigures();
    engine->animation().StopTimers();
    beat.showNow();
    QVERIFY(beat.leftWork());
    QVERIFY(!beat.isScheduled());
    // What it left is shown by the view's next frame, all of it.
    engine->animation().picture();
    beat.showNow();
    QVERIFY(!beat.leftWork());
    const auto held = engine->hold();
    QVERIFY(engine->heldPicture().takeDirtyRegion().isEmpty());
}

QTEST_GUILESS_MAIN(TestFrameBeat)
#include "test_framebeat.moc"
