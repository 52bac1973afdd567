// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "startoptions.h"
#include "windowid.h"

#include <QStringList>

namespace prismora {

// The screensaver mode: the animated picture drawn into a window another program owns (see
// HostedView), with no window, menu, dialog or key of its own; `options` are applied before the
// first figure. It runs until SIGTERM, SIGINT or SIGHUP (status 0) or until the window is
// destroyed (status 0). With no X11 display, or no such window, or where the program was built
// without it, it prints one line and returns 2 without starting. `toolkitArguments` are the
// program's name and the toolkit's own options. Call it instead of creating an application
// object of one's own.
int runScreensaverMode(const HostedWindowChoice &choice, const StartOptions &options,
                       const QStringList &toolkitArguments);

} // namespace prismora
