// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screensavermode.h"

#include "animatedpicture.h"
#include "directapplication.h"
#include "hostedview.h"
#include "powerwatch.h"
#include "processsetup.h"

#include <QCoreApplication>

namespace prismora {

namespace {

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

// The display the toolkit's -display option names, as the window mode takes it; empty for
// $DISPLAY.
QString chosenDisplay(const QStringList &toolkitArguments)
{
    const qsizetype at = toolkitArguments.indexOf(QStringLiteral("-display"));
    return at > 0 ? toolkitArguments.value(at + 1) : QString();
}

} // namespace

int runScreensaverMode(const HostedWindowChoice &choice, const StartOptions &options,
                       const QStringList &toolkitArguments)
{
    // Signals are caught from here on: a screensaver may stop its program as soon as it has
    // started it.
    DirectApplication direct(toolkitArguments);
    QCoreApplication &app = direct.app();
    QString error;
    const std::optional<quint32> window = chosenWindow(choice, &error);
    if (!window)
        return cannotStart(error);
    prepareProcess();
    AnimatedPicture engine(std::make_unique<ClockRandom>(ClockRandom::fromEntropy()));
    const std::unique_ptr<HostedView> view =
        HostedView::open(chosenDisplay(toolkitArguments), *window, engine, &error);
    if (!view)
        return cannotStart(error);
    QObject::connect(view.get(), &HostedView::windowGone, &app, &QCoreApplication::quit);
    // A window of a new size (a settings preview resized, a screen added) gets a new figure
    // about its new centre.
    QObject::connect(view.get(), &HostedView::resized, &engine.animation(),
                     &Animation::RestartFigures);
    // Nothing is drawn while the window is unmapped or wholly covered.
    QObject::connect(view.get(), &HostedView::visibilityChanged, &engine.animation(),
                     &Animation::setSeen);

    applyStartOptions(engine.animation(), options);
    view->setFrameRateLimit(options.frameRate.value_or(0));
    // On battery or with the power-saver profile the animation slows or rests, as asked.
    std::unique_ptr<PowerWatch> power;
    if (options.onBattery != OnBattery::Same) {
        power = std::make_unique<PowerWatch>();
        QObject::connect(power.get(), &PowerWatch::savingPower, &engine.animation(),
                         [&engine, &options](bool saving) {
                             applyPowerSaving(engine.animation(), options.onBattery, saving);
                         });
    }
    engine.start();
    return app.exec();
}

} // namespace prismora
