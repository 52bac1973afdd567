#include "commands.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    prismora::MainWindow window;
    prismora::installCommands(window);
    window.Load();
    return app.exec();
}
