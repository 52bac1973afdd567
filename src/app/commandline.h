// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "layerchoice.h"
#include "startoptions.h"
#include "windowid.h"

#include <QStringList>

#include <optional>

namespace prismora {

// What the command line asks for, read before any window exists so that it works without a
// display.
struct CommandLine
{
    // Set when the program ends at once with this status: --help and --version print on stdout
    // (0); an unknown option, an argument or a value no menu offers prints one line on stderr
    // (2). The other fields then mean nothing.
    std::optional<int> exitStatus;
    StartOptions options;
    // The program's name, then the toolkit's own options (-platform, -style, -name...) in the
    // form the application object reads ("-platform", "wayland"), whichever of the forms
    // "-platform wayland", "--platform wayland", "-platform=wayland" and "--platform=wayland"
    // they were given in.
    QStringList toolkitArguments;
    // -root or -window-id: the screensaver mode, drawn into another program's window.
    HostedWindowChoice hosted;
    // --wallpaper or --idle: the Wayland screen modes.
    LayerModeChoice layer;
};

// Reads the program's arguments (the first is the program's name); prints what --help,
// --version or a wrong option ask for. -root and -window-id (one dash or two) fill `hosted`;
// -window-id wins over -root.
CommandLine parseCommandLine(const QStringList &arguments);

} // namespace prismora
