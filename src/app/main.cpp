// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"
#include "commands.h"
#include "endsignals.h"
#include "mainwindow.h"
#include "prismoraconfig.h"
#include "startoptions.h"
#include "toolkitarguments.h"
#ifdef PRISMORA_HOSTED_VIEW
#include "screensavermode.h"
#endif

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Until the application object exists, a fatal platform message (no display to connect to, say)
// ends the program with one clear line instead of an abort and a core dump. Warnings in that time
// are not printed, so that the line stands alone; the first is kept, since it names the cause.
QtMessageHandler g_defaultHandler = nullptr;
QString g_firstWarning;

void startupMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // The first warning names the cause (the display that could not be reached); the fatal
        // message itself is generic.
        QString cause = (g_firstWarning.isEmpty() ? message : g_firstWarning)
                            .section(QLatin1Char('\n'), 0, 0)
                            .trimmed();
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            cause += QStringLiteral(" (no display is set)");
        std::fprintf(stderr, "prismora: cannot open a window: %s\n", qPrintable(cause));
        std::_Exit(EXIT_FAILURE);
    }
    if (type == QtWarningMsg && g_firstWarning.isEmpty())
        g_firstWarning = message;
    if (type == QtCriticalMsg)
        g_defaultHandler(type, context, message);
}

// The screensaver mode, where the platform has it, with the start options applied to its
// animation before the first figure.
int runHosted(const prismora::CommandLine &commandLine, prismora::ToolkitArguments &toolkit)
{
#ifdef PRISMORA_HOSTED_VIEW
    const prismora::StartOptions options = commandLine.options;
    return prismora::runScreensaverMode(commandLine.hosted, toolkit.count(), toolkit.vector(),
                                        [options](prismora::Animation &animation) {
                                            prismora::applyStartOptions(animation, options);
                                        });
#else
    Q_UNUSED(commandLine);
    Q_UNUSED(toolkit);
    std::fputs("prismora: -root and -window-id need an X11 display\n", stderr);
    return 2;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCoreApplication::setApplicationName(QStringLiteral("prismora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PRISMORA_VERSION));
    const prismora::CommandLine commandLine = prismora::parseCommandLine(arguments);
    if (commandLine.exitStatus)
        return *commandLine.exitStatus;
    prismora::ToolkitArguments toolkit(commandLine.toolkitArguments);
    if (commandLine.hosted.requested)
        return runHosted(commandLine, toolkit);

    g_defaultHandler = qInstallMessageHandler(startupMessages);
    QApplication app(toolkit.count(), toolkit.vector());
    qInstallMessageHandler(g_defaultHandler);
    // Lets the desktop match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PRISMORA_APP_ID));

    // Outlives the window, so that a signal during the wait for a save is still caught.
    prismora::EndSignals endSignals;
    QObject::connect(&endSignals, &prismora::EndSignals::endRequested,
                     &prismora::MainWindow::endProgram);
    prismora::MainWindow window;
    prismora::installCommands(window);
    window.setFullScreenMode(commandLine.options.fullScreen);
    window.Load();
    prismora::applyStartOptions(window.animation(), commandLine.options);
    return app.exec();
}
