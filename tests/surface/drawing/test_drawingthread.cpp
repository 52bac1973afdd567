// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Batches drawn on a thread of their own: the handing over, its bounded backlog, and the
// picture that a scripted run of batches, menu entries, background colours, resizes and
// snapshots leaves, pixel for pixel against the window drawing on its own thread.

#include "commands.h"
#include "drawingthread.h"
#include "mainwindow.h"
#include "rastersurface.h"
#include "scriptedenvironment.h"

#include <QAction>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

using namespace prismora;

namespace {

// A surface whose lines wait until they are let through, and that counts what it drew.
class GatedSurface : public Surface
{
public:
    double scaleWidth() const override { return 1000; }
    double scaleHeight() const override { return 1000; }
    void clear() override {}
    void setDrawStyle(DrawStyle) override {}
    void setFillStyle(FillStyle) override {}
    void setFillColour(Colour) override {}
    void line(double, double, double, double, Colour) override
    {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_open.wait(lock, [this] { return m_passes > 0; });
        --m_passes;
        m_waiting = false;
        ++m_lines;
    }
    void circle(double, double, double, Colour) override {}

    void letThrough(int lines)
    {
        const std::lock_guard lock(m_mutex);
        m_passes += lines;
        m_open.notify_all();
    }
    bool waiting()
    {
        const std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    int lines()
    {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_open;
    int m_passes = 0;
    bool m_waiting = false;
    int m_lines = 0;
};

// A gate that holds whoever passes it until it is opened; once open, it stays open.
class Gate
{
public:
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    // Waits up to `timeout` for something to come to the gate; returns whether it came.
    bool waitUntilHeld(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return m_held; });
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Opens the gate after `delay`, unless it was opened before.
    void openAfter(std::chrono::milliseconds delay)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, delay, [this] { return m_open; });
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_open = false;
};

// The program's rasteriser behind a gate: every batch waits at its start until the gate opens.
class GatedRaster : public Surface
{
public:
    GatedRaster(Picture &picture, Gate &gate) : m_raster(picture), m_gate(gate) {}

    double scaleWidth() const override { return m_raster.scaleWidth(); }
    double scaleHeight() const override { return m_raster.scaleHeight(); }
    void clear() override
    {
        m_gate.pass();
        m_raster.clear();
    }
    void setDrawStyle(DrawStyle style) override { m_raster.setDrawStyle(style); }
    void setFillStyle(FillStyle style) override { m_raster.setFillStyle(style); }
    void setFillColour(Colour colour) override { m_raster.setFillColour(colour); }
    void line(double x1, double y1, double x2, double y2, Colour colour) override
    {
        m_gate.pass();
        m_raster.line(x1, y1, x2, y2, colour);
    }
    void circle(double x, double y, double radius, Colour colour) override
    {
        m_gate.pass();
        m_raster.circle(x, y, radius, colour);
    }
    void beginBatch() override
    {
        m_gate.pass();
        m_raster.beginBatch();
    }
    void endBatch() override { m_raster.endBatch(); }

private:
    RasterSurface m_raster;
    Gate &m_gate;
};

// Hands over `count` batches of one line each.
void submitLines(DrawingThread &drawing, int count)
{
    for (int i = 0; i < count; ++i) {
        drawing.recorder().line(i, 0, i, 10, Black);
        drawing.submit();
    }
}

std::unique_ptr<MainWindow> scriptedWindow(MainWindow::Drawing drawing,
                                           const MainWindow::SurfaceFactory &makeSurface = {})
{
    // The same seed and a clock that stands still: both windows draw the same batches.
    auto random = std::make_unique<ClockRandom>(20261213, [] { return std::uint64_t(0); });
    return std::make_unique<MainWindow>(std::move(random), nullptr, makeSurface, drawing);
}

// A window with its menus, whose dialogs answer from a script.
struct MenuWindow
{
    std::unique_ptr<MainWindow> window;
    ScriptedEnvironment *environment = nullptr;

    explicit MenuWindow(MainWindow::Drawing drawing,
                        const MainWindow::SurfaceFactory &makeSurface = {})
        : window(scriptedWindow(drawing, makeSurface))
    {
        auto scripted = std::make_unique<ScriptedEnvironment>();
        environment = scripted.get();
        installCommands(*window, std::move(scripted));
    }

    void trigger(const QString &objectName)
    {
        for (QAction *entry : window->menuBar()->findChildren<QAction *>(objectName))
            if (!entry->menu())
                entry->trigger();
    }
};

// One step of a script on a window; a snapshot is returned for the steps that take one.
QImage runStep(MenuWindow &menus, const QString &step)
{
    MainWindow &window = *menus.window;
    const QChar kind = step.at(0);
    const QString argument = step.mid(2);
    if (kind == 'B') { // batches
        for (int i = 0; i < std::max(1, argument.toInt()); ++i)
            window.animation().DrawFigures();
    } else if (kind == 'N') { // the clear timer: the next batch clears and starts anew
        window.animation().figure().NewFigure = true;
    } else if (kind == 'C') { // BackGround > Color, answered with a colour
        menus.environment->colourAnswers.push_back(Colour(argument.toUInt(nullptr, 16)));
        menus.trigger(QStringLiteral("cl3"));
    } else if (kind == 'M') { // a menu entry by its object name
        menus.trigger(argument);
    } else if (kind == 'R') { // the window resized
        const QStringList size = argument.split('x');
        window.view().resize(size.value(0).toInt(), size.value(1).toInt());
        window.view().syncPicture();
    } else if (kind == 'S') { // a save command's snapshot
        return window.picture().snapshot();
    }
    return {};
}

// Keeps the calling thread, and the threads it starts meanwhile, on one core: a thread that
// hands work over is then preempted by the one it woke, the order in which a missing wait for
// the drawing thread shows every time.
class OneCore
{
public:
    OneCore()
    {
#ifdef __linux__
        m_pinned = sched_getaffinity(0, sizeof m_before, &m_before) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE && m_pinned; ++cpu)
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &one);
                break;
            }
        m_pinned = m_pinned && sched_setaffinity(0, sizeof one, &one) == 0;
#endif
    }
    ~OneCore()
    {
#ifdef __linux__
        if (m_pinned)
            sched_setaffinity(0, sizeof m_before, &m_before);
#endif
    }
    OneCore(const OneCore &) = delete;
    OneCore &operator=(const OneCore &) = delete;

private:
#ifdef __linux__
    cpu_set_t m_before{};
    bool m_pinned = false;
#endif
};

} // namespace

class TestDrawingThread : public QObject
{
    Q_OBJECT
private slots:
    void drawsEveryBatchInOrder();
    void backlogIsBounded();
    void pausedDrawsNothingUntilResumed();
    void finishWhilePausedWakesTheView_data();
    void finishWhilePausedWakesTheView();
    void backgroundWaitsForTheBatchHeld();
    void animatingWindowMatchesTheWindowThread();
    void scriptMatchesTheWindowThread_data();
    void scriptMatchesTheWindowThread();
};

void TestDrawingThread::drawsEveryBatchInOrder()
{
    // Batches handed over quickly, then the thread ended at once: every one is drawn, in order,
    // on the picture, as the window's thread would have drawn them.
    Picture threaded(QSize(60, 40)), direct(QSize(60, 40));
    RasterSurface threadedSurface(threaded), directSurface(direct);
    {
        DrawingThread drawing(threaded, threadedSurface);
        for (int i = 0; i < 30; ++i) {
            Surface &target = drawing.recorder();
            for (Surface *surface : {&target, static_cast<Surface *>(&directSurface)}) {
                if (i == 20)
                    surface->clear();
                surface->setDrawStyle(DrawStyle(i % 5));
                surface->line(15.0 * i, 0, 900 - 15.0 * i, 600, Colour(i * 0x070503));
                surface->setFillStyle(FillStyle::Solid);
                surface->setFillColour(Colour(0xff00ff - i));
                surface->circle(450, 300, 10.0 * i, Colour(i * 0x010203));
            }
            drawing.submit();
        }
    }
    QCOMPARE(threaded.image(), direct.image());
}

// While paused (the picture's memory read by the display), batches handed over wait undrawn,
// however many: handing over never blocks then. Resumed, every one is drawn in order.
void TestDrawingThread::pausedDrawsNothingUntilResumed()
{
    GatedSurface gated;
    gated.letThrough(100);
    Picture picture(QSize(10, 10));
    DrawingThread drawing(picture, gated, 2);
    {
        const auto held = drawing.hold();
        drawing.pauseDrawing([] {});
    }
    QVERIFY(drawing.drawingPaused());
    submitLines(drawing, 6); // past the backlog of 2, and not blocked
    QTest::qWait(50);
    QCOMPARE(gated.lines(), 0);
    QVERIFY(drawing.busy());
    drawing.resumeDrawing();
    drawing.finish();
    QCOMPARE(gated.lines(), 6);
}

// Waiting for every batch while paused first asks the view to wake the drawing; a view that
// does not is resumed anyway, rather than the wait lasting for ever.
void TestDrawingThread::finishWhilePausedWakesTheView_data()
{
    QTest::addColumn<bool>("viewResumes");
    QTest::newRow("the view resumes") << true;
    QTest::newRow("the view does not") << false;
}

void TestDrawingThread::finishWhilePausedWakesTheView()
{
    QFETCH(bool, viewResumes);
    GatedSurface gated;
    gated.letThrough(100);
    Picture picture(QSize(10, 10));
    DrawingThread drawing(picture, gated, 2);
    int wakes = 0;
    {
        const auto held = drawing.hold();
        drawing.pauseDrawing([&] {
            ++wakes;
            if (viewResumes)
                drawing.resumeDrawing();
        });
    }
    submitLines(drawing, 3);
    drawing.finish();
    QCOMPARE(wakes, 1);
    QCOMPARE(gated.lines(), 3);
    QVERIFY(!drawing.drawingPaused());
}

void TestDrawingThread::backlogIsBounded()
{
    GatedSurface gated;
    Picture picture(QSize(10, 10));
    DrawingThread drawing(picture, gated, 2);
    std::atomic<int> handedOver = 0;
    std::thread producer([&] {
        for (int i = 0; i < 5; ++i) {
            submitLines(drawing, 1);
            ++handedOver;
        }
    });
    // Whatever fails below, the producer is let through and ended.
    const std::unique_ptr<std::thread, std::function<void(std::thread *)>> ending(
        &producer, [&gated](std::thread *thread) {
            gated.letThrough(100);
            if (thread->joinable())
                thread->join();
        });
    // One batch being drawn and two waiting: the producer waits to hand over the fourth.
    QTRY_VERIFY(gated.waiting());
    QTRY_COMPARE(handedOver.load(), 3);
    QVERIFY(drawing.busy());
    gated.letThrough(1);
    QTRY_COMPARE(handedOver.load(), 4);
    gated.letThrough(4);
    QTRY_COMPARE(handedOver.load(), 5);
    drawing.finish();
    QCOMPARE(gated.lines(), 5);
    QVERIFY(!drawing.busy());
}

void TestDrawingThread::backgroundWaitsForTheBatchHeld()
{
    // A batch held at the gate on the drawing thread while BackGround > Color sets a colour:
    // the colour waits for the batch and erases it, as on the window's thread. The gate opens
    // only once the colour is set, or after a while if setting it waits, so a colour that does
    // not wait always lands before the batch.
    Gate gate;
    MenuWindow threaded(MainWindow::Drawing::OwnThread, [&gate](Picture &picture) {
        return std::make_unique<GatedRaster>(picture, gate);
    });
    const auto openAtLast = qScopeGuard([&gate] { gate.open(); });
    MenuWindow direct(MainWindow::Drawing::TimersThread);
    for (MenuWindow *menus : {&threaded, &direct})
        for (const QString &step : {QStringLiteral("R 320x240"), QStringLiteral("N")})
            runStep(*menus, step);

    runStep(direct, QStringLiteral("B 1"));
    const QImage batch = runStep(direct, QStringLiteral("S"));
    runStep(direct, QStringLiteral("C 123456"));
    const QImage coloured = runStep(direct, QStringLiteral("S"));
    QVERIFY(batch != coloured); // the batch drew what the colour erases

    runStep(threaded, QStringLiteral("B 1"));
    // Without the event loop: a frame would wait for the batch held, and so for the gate.
    QVERIFY(gate.waitUntilHeld(std::chrono::seconds(30)));
    {
        std::thread opener([&gate] { gate.openAfter(std::chrono::milliseconds(1000)); });
        const auto joined = qScopeGuard([&] {
            gate.open();
            opener.join();
        });
        runStep(threaded, QStringLiteral("C 123456"));
    }
    QCOMPARE(runStep(threaded, QStringLiteral("S")), coloured);
}

void TestDrawingThread::scriptMatchesTheWindowThread_data()
{
    QTest::addColumn<QString>("script");
    // B n: n batches; N: new figure; C rrggbb: BackGround > Color; M name: the menu entry of
    // that object name; R wxh: resize; S: snapshot.
    QTest::newRow("batches then a background colour")
        << "R 640x480 N B 6 C 102030 B 3 S B 5 C ffffff S";
    // Black, White, Clear of both menus: each erases what the batches before it drew.
    QTest::newRow("batches then the menus' background entries")
        << "R 1920x1080 N B 8 M cl2 S B 8 M cl1 S B 8 M cl4 S B 8 M o6 S B 4 M cl2 B 2 M cl1 S";
    QTest::newRow("new figures between batches") << "R 500x400 N B 4 N B 1 S B 4 N B 2 S";
    QTest::newRow("snapshots at every step") << "R 400x300 N B 1 S B 1 S N B 1 S C 000000 S B 1 S";
    QTest::newRow("resizes while drawing")
        << "R 300x200 N B 5 R 700x500 B 5 S R 200x150 B 3 S R 800x600 N B 4 S";
    QTest::newRow("large picture") << "R 1920x1080 N B 12 S C 00ff00 B 8 N B 6 S";
}

void TestDrawingThread::scriptMatchesTheWindowThread()
{
    QFETCH(QString, script);
    const OneCore pinned; // before the drawing thread starts, which keeps to the same core
    MenuWindow threaded(MainWindow::Drawing::OwnThread);
    MenuWindow direct(MainWindow::Drawing::TimersThread);
    const QStringList steps = script.split(' ');
    int snapshots = 0;
    for (int i = 0; i < steps.size(); ++i) {
        QString step = steps[i];
        if (i + 1 < steps.size() && !steps[i + 1].at(0).isLetter())
            step += ' ' + steps[++i];
        const QImage fromThread = runStep(threaded, step);
        const QImage fromWindow = runStep(direct, step);
        QVERIFY2(fromThread == fromWindow, qPrintable(QString("step %1 (%2)").arg(i).arg(step)));
        snapshots += !fromThread.isNull();
    }
    QVERIFY(snapshots > 0);
    QCOMPARE(threaded.window->picture().image(), direct.window->picture().image());
    QCOMPARE(threaded.window->picture().dirty(), direct.window->picture().dirty());
}

void TestDrawingThread::animatingWindowMatchesTheWindowThread()
{
    // The window on screen at the 1 ms step, repainting as it goes and resized twice: the
    // picture it ends with is the one the window's thread draws with the same batches and
    // the same resizes between them, and the frame after the last batch shows it.
    const auto threaded = scriptedWindow(MainWindow::Drawing::OwnThread);
    threaded->animation().clearTimer().setEnabled(false); // no new figure however long it takes
    int batches = 0;
    QList<QPair<int, QSize>> resizes; // after how many batches, to what size
    connect(&threaded->animation(), &Animation::pictureChanged, [&batches] { ++batches; });
    const auto noteResize = [&] { resizes.append({batches, threaded->picture().visibleSize()}); };
    connect(&threaded->view(), &PictureView::resized, noteResize);
    threaded->resize(500, 400);
    threaded->show();
    QVERIFY(QTest::qWaitForWindowExposed(threaded.get()));
    threaded->animation().figure().NewFigure = true;
    threaded->animation().DrawFigures();
    QTRY_VERIFY(batches >= 40);
    threaded->resize(700, 520);
    QTRY_VERIFY(batches >= 80);
    threaded->resize(420, 300);
    QTRY_VERIFY(batches >= 120);
    threaded->animation().StopTimers();
    QTRY_VERIFY(threaded->picture().dirty().isEmpty());

    const auto direct = scriptedWindow(MainWindow::Drawing::TimersThread);
    direct->animation().figure().NewFigure = true;
    int drawn = 0;
    for (const auto &[after, size] : std::as_const(resizes)) {
        for (; drawn < after; ++drawn)
            direct->animation().DrawFigures();
        direct->picture().resize(size);
    }
    for (; drawn < batches; ++drawn)
        direct->animation().DrawFigures();
    direct->animation().StopTimers();
    QVERIFY(resizes.size() >= 3);
    QCOMPARE(threaded->picture().snapshot(), direct->picture().snapshot());
}

QTEST_MAIN(TestDrawingThread)
#include "test_drawingthread.moc"
