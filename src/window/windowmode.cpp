// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowmode.h"

#include "commands.h"
#include "endsignals.h"
#include "mainwindow.h"
#include "prismoraconfig.h"
#include "processsetup.h"
#include "startdeadline.h"
#include "toolkitarguments.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace prismora {

namespace {

// How long the display has to answer the toolkit's connection before the program gives up on
// it: generous, since a busy machine may be slow to start the toolkit.
constexpr int DisplayAnswerSeconds = 15;

// Until the application object exists, a fatal platform message (no display to connect to, say)
// ends the program with one clear line instead of an abort and a core dump. Warnings and
// critical messages in that time are not printed, so that the line stands alone: they name the
// cause (the display that could not be reached, for each platform tried), which the fatal
// message does not. Critical messages of a start that goes on are printed once it has.
QtMessageHandler g_defaultHandler = nullptr;
QStringList g_causes;
QStringList g_criticals;

void startupMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const QString line = message.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (type == QtFatalMsg) {
        QString cause = g_causes.isEmpty() ? line : g_causes.join(QStringLiteral("; "));
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            cause += QStringLiteral(" (no display is set)");
        std::fprintf(stderr, "prismora: cannot open a window: %s\n", qPrintable(cause));
        std::_Exit(EXIT_FAILURE);
    }
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !g_causes.contains(line))
        g_causes.append(line);
    if (type == QtCriticalMsg)
        g_criticals.append(message);
}

QStringList screenNames()
{
    QStringList names;
    for (const QScreen *screen : QGuiApplication::screens())
        names << screen->name();
    return names;
}

// One line a monitor: its name, its geometry in logical pixels and its scale.
void printScreens()
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        std::printf("%s %dx%d%+d%+d %s\n", qPrintable(screen->name()), area.width(), area.height(),
                    area.x(), area.y(), qPrintable(QString::number(screen->devicePixelRatio())));
    }
}

// The monitor --screen names, or the one line that lists the known ones (nullptr then).
QScreen *chosenScreenOrComplain(const QString &choice)
{
    const QStringList names = screenNames();
    if (const std::optional<qsizetype> place = chosenScreen(names, choice))
        return QGuiApplication::screens().at(*place);
    std::fprintf(stderr, "prismora: %s\n", qPrintable(unknownScreenMessage(names, choice)));
    return nullptr;
}

} // namespace

int runWindowMode(const StartOptions &options, const QStringList &toolkitArguments)
{
    ToolkitArguments toolkit(toolkitArguments);
    g_defaultHandler = qInstallMessageHandler(startupMessages);
    std::optional<StartDeadline> deadline(std::in_place, DisplayAnswerSeconds,
                                          QStringLiteral("the display did not answer within %1 "
                                                         "seconds")
                                              .arg(DisplayAnswerSeconds));
    QApplication app(toolkit.count(), toolkit.vector());
    deadline.reset();
    qInstallMessageHandler(g_defaultHandler);
    for (const QString &message : std::exchange(g_criticals, {}))
        qCritical("%s", qPrintable(message));
    // Lets the desktop match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PRISMORA_APP_ID));
    if (options.listScreens) {
        printScreens();
        return 0;
    }
    QScreen *screen = nullptr;
    if (!options.screen.isEmpty() && !(screen = chosenScreenOrComplain(options.screen)))
        return 2;
    prepareProcess();

    // Outlives the window, so that a signal during the wait for a save is still caught.
    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::endRequested, &MainWindow::endProgram);
    MainWindow window(std::make_unique<ClockRandom>(ClockRandom::fromEntropy()));
    installCommands(window);
    window.setFullScreenMode(options.fullScreen);
    if (screen)
        window.placeOnScreen(*screen);
    window.Load();
    applyStartOptions(window.animation(), options);
    window.view().setFrameRateLimit(options.frameRate.value_or(0));
    return app.exec();
}

} // namespace prismora
