// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The real window at the 1 ms step in a real X server: how many batches per second it draws
// with random batches, against the same window whose surface draws nothing (empty batches),
// measured in turns within one run; the frames per second shown meanwhile; the CPU the program
// (and, given its process id, the X server) uses while animating, while frozen and at the
// slowest step; the time from process start to the first rosette on screen; resident memory.
//
//   bench_animation [--seconds S] [--rounds N] [--server-pid PID] [--one-thread 1]
//                   [--full-screen 1] [--screensaver 1] [--wallpaper 1]
//
// With --one-thread 1 each round has a turn more: random batches drawn on the window's own
// thread, as a baseline for the drawing thread in the same run. With --full-screen 1, another:
// random batches on the window full screen, against the maximised window's turns. With
// --screensaver 1, another: the same batches drawn into the root window by the screensaver
// mode, with the program's window closed, against the window's random batches of the round.
// With --wallpaper 1 (run under a Wayland compositor with layer-shell, the window on Qt's
// wayland platform), another: the same batches drawn by the wallpaper, a layer-shell surface in
// the background layer of the first output, with the program's window closed, against the
// window's random batches of the round.
//
// The window opens maximised (or full screen), so the screen's size sets the picture's size.

#include "commands.h"
#include "mainwindow.h"
#ifdef PRISMORA_BENCH_SCREENSAVER
#include "animatedpicture.h"
#include "hostedview.h"
#endif
#ifdef PRISMORA_BENCH_WAYLAND
#include "layerview.h"
#include "startoptions.h"
#include "waylandclient.h"
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace prismora;

namespace {

// Draws nothing: every batch still runs the generator, the timers and the window's cycle.
class NullSurface : public Surface
{
public:
    explicit NullSurface(Picture &picture) : m_picture(picture) {}
    double scaleWidth() const override { return m_picture.scaleWidth(); }
    double scaleHeight() const override { return m_picture.scaleHeight(); }
    void clear() override {}
    void setDrawStyle(DrawStyle) override {}
    void setFillStyle(FillStyle) override {}
    void setFillColour(Colour) override {}
    void line(double, double, double, double, Colour) override {}
    void circle(double, double, double, Colour) override {}

private:
    Picture &m_picture;
};

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    qint64 firstPaintAfterBatchNs = -1;
    bool batchDrawn = false;
    QElapsedTimer *clock = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (batchDrawn && firstPaintAfterBatchNs < 0)
                firstPaintAfterBatchNs = clock->nsecsElapsed();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Times what the event loop spends bringing the window on screen (painting and flushing it to
// the X server) and in the step timer's batches.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    qint64 repaintNs = 0;
    qint64 timerNs = 0;
    qint64 paintNs = 0; // of which painting the picture into the window's buffer
    double paintedPixels = 0;
    double paintedRects = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint) {
            for (const QRect &area : static_cast<QPaintEvent *>(event)->region())
                paintedPixels += double(area.width()) * area.height();
            paintedRects += static_cast<QPaintEvent *>(event)->region().rectCount();
        }
        if (type != QEvent::UpdateRequest && type != QEvent::Timer && type != QEvent::Paint)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const bool result = QApplication::notify(receiver, event);
        (type == QEvent::Timer   ? timerNs
         : type == QEvent::Paint ? paintNs
                                 : repaintNs) += clock.nsecsElapsed();
        return result;
    }
};

TimingApplication *timing()
{
    return static_cast<TimingApplication *>(QCoreApplication::instance());
}

double cpuSeconds(int pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses: state is field 3, utime 14.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

double ownCpuSeconds()
{
    return cpuSeconds(int(getpid()));
}

// CPU time of the calling thread (the window's), in seconds.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Seconds since this process started, from the kernel's record of its start.
double secondsSinceProcessStart()
{
    QFile stat("/proc/self/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double started = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - started;
}

QByteArray statusField(const char *name)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed();
    return {};
}

void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

struct Turn
{
    double batchesPerSecond = 0;
    double framesPerSecond = 0;
    double serverCpu = -1; // share of one core
    double ownCpu = 0;
    double windowCpuPerBatch = 0; // seconds of the window's thread
    double ownCpuPerBatch = 0;    // seconds of every thread of the program
    double repaintShare = 0;      // of the wall time
    double timerShare = 0;
    double paintShare = 0;
    double paintedShare = 0; // of the window's area, per frame
    double paintedRects = 0; // per frame
};

struct Options
{
    double seconds = 3;
    int rounds = 2;
    int serverPid = 0;
    bool oneThread = false;
    bool fullScreen = false;
    bool screensaver = false;
    bool wallpaper = false;
};

enum class Kind { Random, Empty, OneThread, FullScreen, Screensaver, Wallpaper };

// The same seed and a clock that stands still: every turn draws the same batches.
std::unique_ptr<RandomSource> sameBatches()
{
    return std::make_unique<ClockRandom>(20261212, [] { return std::uint64_t(0); });
}

std::unique_ptr<MainWindow> openWindow(Kind kind)
{
    MainWindow::SurfaceFactory factory;
    if (kind == Kind::Empty)
        factory = [](Picture &picture) { return std::make_unique<NullSurface>(picture); };
    auto window =
        std::make_unique<MainWindow>(sameBatches(), nullptr, factory,
                                     kind == Kind::OneThread ? MainWindow::Drawing::TimersThread
                                                             : MainWindow::Drawing::OwnThread);
    installCommands(*window);
    window->setFullScreenMode(kind == Kind::FullScreen);
    window->Load();
    return window;
}

Turn measure(MainWindow &window, const Options &options)
{
    PaintCounter counter;
    window.view().installEventFilter(&counter);
    int batches = 0;
    const auto connection = QObject::connect(&window.animation(), &Animation::pictureChanged,
                                             [&batches] { ++batches; });
    const double server0 = options.serverPid ? cpuSeconds(options.serverPid) : -1;
    const double own0 = ownCpuSeconds();
    const double window0 = threadCpuSeconds();
    const qint64 repaint0 = timing()->repaintNs, timer0 = timing()->timerNs;
    const qint64 paint0 = timing()->paintNs;
    const double painted0 = timing()->paintedPixels;
    const double rects0 = timing()->paintedRects;
    QElapsedTimer clock;
    clock.start();
    runFor(options.seconds);
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    Turn turn;
    turn.batchesPerSecond = batches / elapsed;
    turn.framesPerSecond = counter.paints / elapsed;
    turn.ownCpu = (ownCpuSeconds() - own0) / elapsed;
    turn.windowCpuPerBatch = batches ? (threadCpuSeconds() - window0) / batches : 0;
    turn.ownCpuPerBatch = batches ? turn.ownCpu * elapsed / batches : 0;
    turn.repaintShare = double(timing()->repaintNs - repaint0) / 1e9 / elapsed;
    turn.timerShare = double(timing()->timerNs - timer0) / 1e9 / elapsed;
    turn.paintShare = double(timing()->paintNs - paint0) / 1e9 / elapsed;
    const QSize size = window.view().size();
    turn.paintedShare = counter.paints ? (timing()->paintedPixels - painted0) / counter.paints /
                                             (double(size.width()) * size.height())
                                       : 0;
    turn.paintedRects = counter.paints ? (timing()->paintedRects - rects0) / counter.paints : 0;
    if (options.serverPid)
        turn.serverCpu = (cpuSeconds(options.serverPid) - server0) / elapsed;
    QObject::disconnect(connection);
    window.view().removeEventFilter(&counter);
    return turn;
}

// The screensaver mode drawing into the root window: batches per second and the X server's CPU.
Turn measureScreensaver(const Options &options)
{
    Turn turn;
#ifdef PRISMORA_BENCH_SCREENSAVER
    QString error;
    AnimatedPicture engine(sameBatches());
    const auto view = HostedView::open(QString(), 0, engine, &error);
    if (!view) {
        std::fprintf(stderr, "screensaver mode: %s\n", qPrintable(error));
        return turn;
    }
    engine.start();
    runFor(0.5);
    int batches = 0;
    QObject::connect(&engine.animation(), &Animation::pictureChanged, [&batches] { ++batches; });
    const double server0 = options.serverPid ? cpuSeconds(options.serverPid) : -1;
    QElapsedTimer clock;
    clock.start();
    runFor(options.seconds);
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    turn.batchesPerSecond = batches / elapsed;
    if (options.serverPid)
        turn.serverCpu = (cpuSeconds(options.serverPid) - server0) / elapsed;
#else
    Q_UNUSED(options);
#endif
    return turn;
}

// The wallpaper drawing on the compositor's first output: batches per second, the CPU per batch
// of the program and of its timers' thread (the steps and the frames' copies), the share of the
// time in timer events, and the compositor's CPU. `size` is set to the picture's size.
Turn measureWallpaper(const Options &options, QSize *size)
{
    Turn turn;
#ifdef PRISMORA_BENCH_WAYLAND
    QString error;
    const std::unique_ptr<WaylandClient> client = WaylandClient::connect(&error);
    if (client) {
        QEventLoop answered;
        QObject::connect(client.get(), &WaylandClient::ready, &answered, &QEventLoop::quit);
        QObject::connect(client.get(), &WaylandClient::startFailed, &answered,
                         [&answered, &error](const QString &why) {
                             error = why;
                             answered.quit();
                         });
        client->start(5000);
        answered.exec();
    }
    if (client && error.isEmpty() && (!client->layerShell() || client->outputs().empty()))
        error = QStringLiteral("the compositor offers no layer-shell or no output");
    if (!client || !error.isEmpty()) {
        std::fprintf(stderr, "wallpaper: %s\n", qPrintable(error));
        return turn;
    }
    LayerView view(*client, *client->outputs().front(), LayerView::Layer::Background,
                   StartOptions(), sameBatches());
    QObject::connect(&view, &LayerView::failed, [](const QString &why) {
        std::fprintf(stderr, "wallpaper: %s\n", qPrintable(why));
    });
    runFor(0.5); // configured and animating
    int batches = 0;
    QObject::connect(&view.animation(), &Animation::pictureChanged, [&batches] { ++batches; });
    const double server0 = options.serverPid ? cpuSeconds(options.serverPid) : -1;
    const double own0 = ownCpuSeconds();
    const double thread0 = threadCpuSeconds();
    const qint64 timer0 = timing()->timerNs;
    QElapsedTimer clock;
    clock.start();
    runFor(options.seconds);
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    turn.batchesPerSecond = batches / elapsed;
    turn.ownCpu = (ownCpuSeconds() - own0) / elapsed;
    turn.ownCpuPerBatch = batches ? turn.ownCpu * elapsed / batches : 0;
    turn.windowCpuPerBatch = batches ? (threadCpuSeconds() - thread0) / batches : 0;
    turn.timerShare = double(timing()->timerNs - timer0) / 1e9 / elapsed;
    if (options.serverPid)
        turn.serverCpu = (cpuSeconds(options.serverPid) - server0) / elapsed;
    *size = view.animation().picture().visibleSize();
#else
    Q_UNUSED(options);
    Q_UNUSED(size);
    std::fprintf(stderr, "wallpaper: built without the Wayland screen modes\n");
#endif
    return turn;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    TimingApplication app(argc, argv);
    Options options;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--seconds")
            options.seconds = std::max(0.5, args[i + 1].toDouble());
        else if (args[i] == "--rounds")
            options.rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--server-pid")
            options.serverPid = args[i + 1].toInt();
        else if (args[i] == "--one-thread")
            options.oneThread = args[i + 1].toInt() != 0;
        else if (args[i] == "--full-screen")
            options.fullScreen = args[i + 1].toInt() != 0;
        else if (args[i] == "--screensaver")
            options.screensaver = args[i + 1].toInt() != 0;
        else if (args[i] == "--wallpaper")
            options.wallpaper = args[i + 1].toInt() != 0;
    }

    // Start: from process start to the first paint that shows a batch.
    QElapsedTimer clock;
    clock.start();
    const double startedBefore = secondsSinceProcessStart();
    auto window = openWindow(Kind::Random);
    PaintCounter first;
    first.clock = &clock;
    window->view().installEventFilter(&first);
    QObject::connect(&window->animation(), &Animation::pictureChanged,
                     [&first] { first.batchDrawn = true; });
    while (first.firstPaintAfterBatchNs < 0 && clock.elapsed() < 5000)
        runFor(0.005);
    window->view().removeEventFilter(&first);
    const double startMs = (startedBefore + double(first.firstPaintAfterBatchNs) / 1e9) * 1000;
    const QSize size = window->picture().visibleSize();

    std::vector<double> drawn, empty, frames, server, own, repaint, timers, emptyTimers, paints,
        painted, rects, oneThread, windowCpu, emptyWindowCpu, oneThreadWindowCpu, batchCpu,
        fullScreen, screensaver, screensaverServer, wallpaper, wallpaperServer, wallpaperCpu,
        wallpaperThreadCpu, wallpaperTimers;
    QSize fullScreenSize, windowSize, wallpaperSize;
    std::vector<Kind> kinds{Kind::Random, Kind::Empty};
    if (options.oneThread)
        kinds.push_back(Kind::OneThread);
    if (options.fullScreen)
        kinds.push_back(Kind::FullScreen);
    if (options.screensaver)
        kinds.push_back(Kind::Screensaver);
    if (options.wallpaper)
        kinds.push_back(Kind::Wallpaper);
    for (int round = 0; round < options.rounds; ++round) {
        for (const Kind kind : kinds) {
            if (kind == Kind::Screensaver) {
                window.reset(); // the root window uncovered
                const Turn turn = measureScreensaver(options);
                screensaver.push_back(turn.batchesPerSecond);
                screensaverServer.push_back(turn.serverCpu);
                continue;
            }
            if (kind == Kind::Wallpaper) {
                window.reset(); // the background layer uncovered
                const Turn turn = measureWallpaper(options, &wallpaperSize);
                wallpaper.push_back(turn.batchesPerSecond);
                wallpaperServer.push_back(turn.serverCpu);
                wallpaperCpu.push_back(turn.ownCpuPerBatch);
                wallpaperThreadCpu.push_back(turn.windowCpuPerBatch);
                wallpaperTimers.push_back(turn.timerShare);
                continue;
            }
            if (round > 0 || kind != Kind::Random) {
                window.reset();
                window = openWindow(kind);
                runFor(0.5); // shown, maximised and animating
            }
            const Turn turn = measure(*window, options);
            if (kind == Kind::FullScreen) {
                fullScreen.push_back(turn.batchesPerSecond);
                fullScreenSize = window->picture().visibleSize();
                continue;
            }
            if (kind == Kind::OneThread) {
                oneThread.push_back(turn.batchesPerSecond);
                oneThreadWindowCpu.push_back(turn.windowCpuPerBatch);
                continue;
            }
            const bool isEmpty = kind == Kind::Empty;
            if (!isEmpty)
                windowSize = window->picture().visibleSize();
            (isEmpty ? empty : drawn).push_back(turn.batchesPerSecond);
            (isEmpty ? emptyTimers : timers).push_back(turn.timerShare);
            (isEmpty ? emptyWindowCpu : windowCpu).push_back(turn.windowCpuPerBatch);
            if (!isEmpty)
                batchCpu.push_back(turn.ownCpuPerBatch);
            if (!isEmpty) {
                frames.push_back(turn.framesPerSecond);
                server.push_back(turn.serverCpu);
                own.push_back(turn.ownCpu);
                repaint.push_back(turn.repaintShare);
                paints.push_back(turn.paintShare);
                painted.push_back(turn.paintedShare);
                rects.push_back(turn.paintedRects);
            }
        }
    }
    window.reset();

    // Memory and idle use on the drawing window.
    window = openWindow(Kind::Random);
    runFor(options.seconds);
    const QByteArray rss = statusField("VmRSS:"), peak = statusField("VmHWM:");
    window->animation().StopTimers(); // what Freeze does
    runFor(0.2);
    double own0 = ownCpuSeconds();
    const double server0 = options.serverPid ? cpuSeconds(options.serverPid) : -1;
    runFor(options.seconds);
    const double frozenCpu = (ownCpuSeconds() - own0) / options.seconds;
    const double frozenServer =
        options.serverPid ? (cpuSeconds(options.serverPid) - server0) / options.seconds : -1;
    window->animation().stepTimer().setInterval(500); // the slowest speed
    window->animation().DrawFigures();
    runFor(0.2);
    own0 = ownCpuSeconds();
    runFor(options.seconds);
    const double slowCpu = (ownCpuSeconds() - own0) / options.seconds;
    window.reset();

    std::printf("picture %dx%d, %d rounds of %.1f s each\n", size.width(), size.height(),
                options.rounds, options.seconds);
    std::printf("start to first rosette on screen: %.0f ms\n", startMs);
    std::printf("batches/s random %.0f, empty %.0f, ratio %.2f\n", median(drawn), median(empty),
                median(drawn) / median(empty));
    if (!oneThread.empty())
        std::printf("batches/s random on the window's thread %.0f, ratio %.2f\n", median(oneThread),
                    median(oneThread) / median(empty));
    if (!fullScreen.empty())
        std::printf("batches/s random full screen (picture %dx%d) %.0f, ratio to the maximised "
                    "window (picture %dx%d) %.2f\n",
                    fullScreenSize.width(), fullScreenSize.height(), median(fullScreen),
                    windowSize.width(), windowSize.height(), median(fullScreen) / median(drawn));
    if (!screensaver.empty()) {
        std::printf("batches/s random in the screensaver mode (root window) %.0f, against the "
                    "window's %.0f: ratio %.2f",
                    median(screensaver), median(drawn), median(screensaver) / median(drawn));
        if (options.serverPid)
            std::printf("; X server %.1f%% of a core", 100 * median(screensaverServer));
        std::printf("\n");
    }
    if (!wallpaper.empty()) {
        std::printf("batches/s random in the wallpaper (picture %dx%d) %.0f, against the "
                    "maximised window's (picture %dx%d) %.0f: ratio %.2f\n",
                    wallpaperSize.width(), wallpaperSize.height(), median(wallpaper),
                    windowSize.width(), windowSize.height(), median(drawn),
                    median(wallpaper) / median(drawn));
        std::printf("wallpaper: CPU per batch, every thread %.0f us, timers' thread %.0f us; "
                    "time in timer events (batches and frames) %.0f%%",
                    1e6 * median(wallpaperCpu), 1e6 * median(wallpaperThreadCpu),
                    100 * median(wallpaperTimers));
        if (options.serverPid)
            std::printf("; compositor %.1f%% of a core (the window's: %.1f%%)",
                        100 * median(wallpaperServer), 100 * median(server));
        std::printf("\n");
    }
    std::printf("frames/s while animating: %.1f, each repainting %.0f%% of the window in %.0f "
                "rectangles\n",
                median(frames), 100 * median(painted), median(rects));
    std::printf("time in timer events (batches) random %.0f%%, empty %.0f%%; in repaints %.0f%% "
                "(painting the picture %.0f%%)\n",
                100 * median(timers), 100 * median(emptyTimers), 100 * median(repaint),
                100 * median(paints));
    std::printf("CPU while animating: program %.0f%%", 100 * median(own));
    if (options.serverPid)
        std::printf(", X server %.1f%%", 100 * median(server));
    std::printf(" of a core\n");
    std::printf("CPU per batch: window's thread random %.0f us, empty %.0f us",
                1e6 * median(windowCpu), 1e6 * median(emptyWindowCpu));
    if (!oneThreadWindowCpu.empty())
        std::printf(", random on the window's thread %.0f us", 1e6 * median(oneThreadWindowCpu));
    std::printf("; every thread, random %.0f us\n", 1e6 * median(batchCpu));
    std::printf("CPU frozen: program %.2f%%", 100 * frozenCpu);
    if (options.serverPid)
        std::printf(", X server %.2f%%", 100 * frozenServer);
    std::printf("; at the 500 ms step: program %.2f%%\n", 100 * slowCpu);
    std::printf("resident memory: %s (peak %s)\n", rss.constData(), peak.constData());
    return 0;
}
