/*
 * Defines the window's command hook, which leaves the given window unchanged.
 */
#include "commands.h"

#include "mainwindow.h"

namespace prismora {

void installCommands(MainWindow &window)
{
    Q_UNUSED(window);
}

} // namespace prismora
