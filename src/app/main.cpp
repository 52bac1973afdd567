#include "commands.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Lets the desktop match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PRISMORA_APP_ID));
    prismora::MainWindow window;
    prismora::installCommands(window);
    window.Load();
    return app.exec();
}
