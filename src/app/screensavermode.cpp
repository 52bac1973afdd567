// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screensavermode.h"

#include "animation.h"
#include "drawingthread.h"
#include "endsignals.h"
#include "hostedview.h"
#include "picture.h"
#include "random.h"
#include "rastersurface.h"

#include <QCoreApplication>

#include <cstdio>

namespace prismora {

namespace {

int cannotStart(const QString &why)
{
    std::fprintf(stderr, "prismora: %s\n", qPrintable(why));
    return 2;
}

// -root draws into the window a screensaver made for its programs, which it names in
// $XSCREENSAVER_WINDOW, and into the root window where none is named.
std::optional<quint32> chosenWindow(const HostedWindowChoice &choice, QString *error)
{
    if (choice.window != 0)
        return choice.window;
    const QString named = qEnvironmentVariable("XSCREENSAVER_WINDOW");
    if (named.isEmpty())
        return 0;
    const std::optional<quint32> id = parseWindowId(named.trimmed());
    if (!id)
        *error = QStringLiteral("XSCREENSAVER_WINDOW='%1' is not a window id").arg(named);
    return id;
}

} // namespace

int runScreensaverMode(const HostedWindowChoice &choice, int &argc, char **argv,
                       const std::function<void(Animation &)> &applyStartOptions)
{
    // No graphical application object: the X server is reached directly, and nothing of the
    // toolkit's (windows, input methods, accessibility) comes up.
    QCoreApplication app(argc, argv);
    QString error;
    const std::optional<quint32> window = chosenWindow(choice, &error);
    if (!window)
        return cannotStart(error);
    Picture picture;
    const std::unique_ptr<HostedView> view = HostedView::open(*window, picture, &error);
    if (!view)
        return cannotStart(error);
    view->syncPicture();

    RasterSurface surface(picture);
    DrawingThread drawing(picture, surface);
    Animation animation(picture, surface,
                        std::make_unique<ClockRandom>(ClockRandom::fromEntropy()));
    animation.setDrawingThread(&drawing);
    view->setDrawingThread(&drawing);
    QObject::connect(&animation, &Animation::pictureChanged, view.get(),
                     &HostedView::scheduleFrame);

    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::endRequested, &app, &QCoreApplication::quit);
    QObject::connect(view.get(), &HostedView::windowGone, &app, &QCoreApplication::quit);

    if (applyStartOptions)
        applyStartOptions(animation);
    // A restart draws on the picture at the window's size as it stands; the window itself is
    // the other program's and is never shown, raised or resized from here.
    animation.RestartFigures();
    const int status = app.exec();
    view->setDrawingThread(nullptr);
    animation.setDrawingThread(nullptr);
    return status;
}

} // namespace prismora
