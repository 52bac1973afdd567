#pragma once

namespace prismora {

class MainWindow;

// Gives the window its menu bar and keyboard commands.
void installCommands(MainWindow &window);

} // namespace prismora
