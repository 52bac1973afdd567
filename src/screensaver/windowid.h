// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

namespace prismora {

// The screensaver mode's choice of window: drawn into a window another program owns instead of
// one of our own. `window` 0 stands for the root window, or the one $XSCREENSAVER_WINDOW names.
struct HostedWindowChoice
{
    bool requested = false;
    quint32 window = 0;
};

// A window id as X11 programs write it: decimal or 0x hexadecimal, not 0, within 32 bits.
std::optional<quint32> parseWindowId(const QString &text);

} // namespace prismora
