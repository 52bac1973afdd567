// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screensavermode.h"

#include <cstdio>

namespace prismora {

// Built without the screensaver mode (no X11 on this platform).
int runScreensaverMode(const HostedWindowChoice &, const StartOptions &, const QStringList &)
{
    std::fputs("prismora: -root and -window-id need an X11 display\n", stderr);
    return 2;
}

} // namespace prismora
