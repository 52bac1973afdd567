// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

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

// Answers what the command line asks before any window exists, so that it works without a
// display: --help and --version print on stdout (status 0); an unknown option or an argument
// prints one line and a usage hint on stderr (status 2). Options of the toolkit itself (-platform,
// -style...) pass through. Returns the exit status, or nothing when the program is to start.
// -root and -window-id (one dash or two) fill `hosted`, when given; -window-id wins over -root.
std::optional<int> answerCommandLine(const QStringList &arguments,
                                     HostedWindowChoice *hosted = nullptr);

} // namespace prismora
