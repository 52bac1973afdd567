// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "environment.h"

#include <memory>

namespace prismora {

class MainWindow;
class MenuCommands;

// Gives the window its menu bar and keyboard commands. They reach the desktop through the
// given environment, or through the desktop's own dialogs and programs when none is given.
// Everything installed lives as long as the window. Returns the commands behind the menus.
MenuCommands &installCommands(MainWindow &window, std::unique_ptr<Environment> environment = {});

} // namespace prismora
