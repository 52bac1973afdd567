// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "startoptions.h"

#include <QStringList>

namespace prismora {

// The program's own window: the animated picture maximised (or full screen) with its menu bar,
// keys and dialogs. `toolkitArguments` are the program's name and the toolkit's own options in
// the form the application object reads; `options` are applied as if chosen in the menus right
// after the start. Runs until the window ends the program or SIGTERM, SIGINT or SIGHUP arrives
// (status 0); where no window can be opened, prints one line and returns 1. Call it instead of
// creating an application object of one's own.
int runWindowMode(const StartOptions &options, const QStringList &toolkitArguments);

} // namespace prismora
