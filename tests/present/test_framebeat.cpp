// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "animatedpicture.h"
#include "framebeat.h"
#include "frametarget.h"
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

// What the beat showed: each frame's changed area, and how often a frame was asked of it.
struct Frames : FrameTarget
{
    QList<QRegion> shown;
    int frames = 0;
    // A view without a free buffer refuses frames.
    bool refuse = false;
    bool beginFrame() override { return !refuse; }
    void frameChanged(Picture &, const QRegion &changed) override
    {
        ++frames;
        if (!changed.isEmpty())
            shown.append(changed);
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
    void showsAtOnceWhenTheDisplayPaces();
    void keepsTheChangeForAViewWithoutABuffer();
    void keepsToTheFrameRate_data();
    void keepsToTheFrameRate();
};

// However many batches and requests come between two frames, the picture's change is shown
// once, and all of it.
void TestFrameBeat::showsManyBatchesInOneFrame()
{
    const auto engine = makeEngine(AnimatedPicture::Drawing::TimersThread);
    Frames frames;
    FrameBeat beat(*engine, frames);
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
    FrameBeat beat(*engine, frames);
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
    Frames target;
    FrameBeat beat(*engine, target);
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
    QVERIFY(target.frames >= 1);
    QVERIFY2(target.frames <= int(elapsedMs / PeriodMs) + 2,
             qPrintable(QStringLiteral("%1 frames in %2 ms").arg(target.frames).arg(elapsedMs)));
}

// A view paced by its display shows the change at once when the display is ready, then waits
// for the display's word; a batch still being drawn is left for the display's next frame, not
// for a timer of the beat's own.
void TestFrameBeat::showsAtOnceWhenTheDisplayPaces()
{
    const auto engine = makeEngine(AnimatedPicture::Drawing::OwnThread, true);
    Frames frames;
    FrameBeat beat(*engine, frames);
    beat.setDisplayPaced(true);
    engine->animation().DrawFigures();
    engine->animation().StopTimers();
    engine->animation().picture(); // drawn
    beat.schedule();
    QCOMPARE(frames.shown.size(), 1);
    QVERIFY(!beat.leftWork());

    // Batches handed over and kept from the drawing (as a view waiting for a buffer keeps
    // them), so that they are still to draw when the frame goes, however the threads run.
    {
        const auto held = engine->hold();
        QVERIFY(engine->pauseDrawing([&engine] { engine->resumeDrawing(); }));
    }
    for (int i = 0; i < 10; ++i)
        engine->animation().DrawFigures();
    engine->animation().StopTimers();
    // The display has not shown the last frame yet: nothing goes.
    beat.schedule();
    QCOMPARE(frames.frames, 1);
    beat.displayReady();
    QCOMPARE(frames.frames, 2);
    QVERIFY(beat.leftWork());
    QVERIFY(!beat.isScheduled());
    // What it left is shown by the display's next frame, all of it.
    engine->animation().picture();
    beat.displayReady();
    QCOMPARE(frames.frames, 3);
    QVERIFY(!beat.leftWork());
    const auto held = engine->hold();
    QVERIFY(engine->heldPicture().takeDirtyRegion().isEmpty());
}

// A view that has no buffer free keeps the change in the picture: the frame goes, all of it,
// once the view asks again.
void TestFrameBeat::keepsTheChangeForAViewWithoutABuffer()
{
    const auto engine = makeEngine(AnimatedPicture::Drawing::TimersThread);
    Frames frames;
    FrameBeat beat(*engine, frames);
    beat.setDisplayPaced(true);
    frames.refuse = true;
    engine->animation().DrawFigures();
    engine->animation().StopTimers();
    beat.schedule();
    QCOMPARE(frames.frames, 0);
    const QRect drawn = engine->picture().dirty();
    QVERIFY(!drawn.isEmpty());
    frames.refuse = false;
    beat.retry();
    QCOMPARE(frames.frames, 1);
    QCOMPARE(frames.shown.value(0).boundingRect(), drawn);
}

// A frame rate below the display's: the display's readiness and requests far more often still
// give no more frames than the rate, on either clock.
void TestFrameBeat::keepsToTheFrameRate_data()
{
    QTest::addColumn<bool>("displayPaced");
    QTest::newRow("own beat") << false;
    QTest::newRow("display's frames") << true;
}

void TestFrameBeat::keepsToTheFrameRate()
{
    QFETCH(bool, displayPaced);
    const auto engine = makeEngine(AnimatedPicture::Drawing::TimersThread);
    Frames target;
    FrameBeat beat(*engine, target);
    beat.setDisplayPaced(displayPaced);
    beat.setFramePeriod([] { return 5.0; });
    constexpr int Rate = 20;
    beat.setFrameRateLimit(Rate);
    QTimer requests;
    requests.setInterval(1);
    QObject::connect(&requests, &QTimer::timeout, &beat, [&beat] {
        beat.schedule();
        beat.displayReady();
    });
    QElapsedTimer clock;
    clock.start();
    requests.start();
    QTest::qWait(400);
    requests.stop();
    const double elapsedMs = double(clock.elapsed());
    QVERIFY(target.frames >= 2);
    QVERIFY2(target.frames <= int(elapsedMs * Rate / 1000) + 1,
             qPrintable(QStringLiteral("%1 frames in %2 ms").arg(target.frames).arg(elapsedMs)));
}

QTEST_GUILESS_MAIN(TestFrameBeat)
#include "test_framebeat.moc"
