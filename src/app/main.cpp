#include "commands.h"
#include "mainwindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Until the application object exists, a fatal platform message (no display to connect to, say)
// ends the program with one clear line instead of an abort and a core dump; warnings leading up to
// it are held back so that line stands alone.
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

} // namespace

int main(int argc, char *argv[])
{
    g_defaultHandler = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_defaultHandler);

    prismora::MainWindow window;
    prismora::installCommands(window);
    window.Load();
    return app.exec();
}
