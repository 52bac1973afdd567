// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screensavermode.h"

#include "endsignals.h"
#include "hostedanimation.h"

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
    // Caught from the start: a screensaver may stop its program as soon as it has started it.
    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::endRequested, &app, &QCoreApplication::quit);
    QString error;
    const std::optional<quint32> window = chosenWindow(choice, &error);
    if (!window)
        return cannotStart(error);
    const std::unique_ptr<HostedAnimation> hosted = HostedAnimation::open(*window, &error);
    if (!hosted)
        return cannotStart(error);

    QObject::connect(&hosted->view(), &HostedView::windowGone, &app, &QCoreApplication::quit);

    if (applyStartOptions)
        applyStartOptions(hosted->animation());
    hosted->start();
    return app.exec();
}

} // namespace prismora
