// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures what saving a picture costs the animation: the window (off screen) animates a
// 3840 x 2160 picture at the 1 ms step while the picture is saved in each format, and the
// longest wait between two batches during the save is set against the same wait without one,
// and against the time the encoding itself takes (what a save written on the window's thread
// would hold it up by).
//
//   QT_QPA_PLATFORM=offscreen bench_save [WIDTH HEIGHT]

#include "commands.h"
#include "mainwindow.h"
#include "menucommands.h"
#include "picturewriter.h"
#include "scriptedenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace prismora;

namespace {

// Batches drawn and the longest wait between two of them, while the event loop runs.
struct Pace
{
    int batches = 0;
    qint64 longestGapUs = 0;
    qint64 lastUs = -1;
    QElapsedTimer clock;

    void batchDrawn()
    {
        const qint64 now = clock.nsecsElapsed() / 1000;
        if (lastUs >= 0)
            longestGapUs = std::max(longestGapUs, now - lastUs);
        lastUs = now;
        ++batches;
    }
    void restart()
    {
        *this = Pace{};
        clock.start();
    }
};

void runEventsUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QSize size = argc >= 3 ? QSize(atoi(argv[1]), atoi(argv[2])) : QSize(3840, 2160);
    QTemporaryDir folder;

    MainWindow window;
    auto scripted = std::make_unique<ScriptedEnvironment>();
    ScriptedEnvironment &environment = *scripted;
    MenuCommands &commands = installCommands(window, std::move(scripted));
    window.picture().resize(size);
    Animation &animation = window.animation();
    Pace pace;
    QObject::connect(&animation, &Animation::pictureChanged, [&pace] { pace.batchDrawn(); });
    for (int i = 0; i < 20; ++i)
        animation.DrawFigures();

    pace.restart();
    QElapsedTimer idle;
    idle.start();
    runEventsUntil([&idle] { return idle.elapsed() >= 2000; });
    std::printf("%dx%d, no save: %.0f batches/s, longest wait between batches %.1f ms\n",
                size.width(), size.height(), pace.batches * 1000.0 / double(idle.elapsed()),
                double(pace.longestGapUs) / 1000.0);

    std::printf("%-5s %12s %10s %11s %18s\n", "", "encode (ms)", "save (ms)", "batches/s",
                "longest wait (ms)");
    for (const char *suffix : {"bmp", "png", "jpg", "tif", "gif"}) {
        const QString path = folder.filePath(QStringLiteral("stall.") + suffix);
        QElapsedTimer encode;
        encode.start();
        writePicture(window.picture().snapshot(), path, formatForPath(path));
        const qint64 encodeMs = encode.elapsed();

        environment.saveAnswers = {SaveChoice{path, 0}};
        QElapsedTimer save;
        save.start();
        pace.restart();
        commands.SavePictureCommand();
        runEventsUntil([&commands] { return commands.pictureSaver().isIdle(); });
        const qint64 saveMs = save.elapsed();
        std::printf("%-5s %12lld %10lld %11.0f %18.1f\n", suffix, encodeMs, saveMs,
                    pace.batches * 1000.0 / double(std::max<qint64>(saveMs, 1)),
                    double(pace.longestGapUs) / 1000.0);
    }
    return environment.messages.isEmpty() ? 0 : 1;
}
