// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "commandline.h"

#include <functional>

namespace prismora {

class Animation;

// The screensaver mode: the animation drawn into a window another program owns (see
// HostedView), with no window, menu, dialog or key of its own. It runs until SIGTERM, SIGINT or
// SIGHUP (status 0) or until the window is destroyed (status 0). With no X11 display, or no
// such window, it prints one line and returns 2 without starting. `applyStartOptions` is the
// one place where the options given at start reach the animation, before the first figure.
// Call it instead of creating an application object of one's own.
int runScreensaverMode(const HostedWindowChoice &choice, int &argc, char **argv,
                       const std::function<void(Animation &)> &applyStartOptions);

} // namespace prismora
