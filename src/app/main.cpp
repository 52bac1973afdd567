// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands.h"
#include "mainwindow.h"
#include "menucommands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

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

// Help > Website opens the manual installed with the program. A package is built for one
// installation prefix and installed under another, so when the manual is not where the build put
// it, it is looked for where it lies relative to the installed binary.
void findMovedManual(prismora::MenuCommands &commands)
{
    const QUrl configured(QStringLiteral(PRISMORA_WEBSITE_URL));
    if (!configured.isLocalFile() || QFileInfo::exists(configured.toLocalFile()))
        return;
    const QString beside = QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' +
                                           QStringLiteral(PRISMORA_MANUAL_FROM_BINDIR));
    if (QFileInfo::exists(beside))
        commands.setManualLocation(QUrl::fromLocalFile(beside), {});
}

} // namespace

int main(int argc, char *argv[])
{
    g_defaultHandler = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_defaultHandler);
    // Lets the desktop match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PRISMORA_APP_ID));

    prismora::MainWindow window;
    findMovedManual(prismora::installCommands(window));
    window.Load();
    return app.exec();
}
