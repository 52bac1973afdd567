// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "layerchoice.h"
#include "startoptions.h"

#include <QStringList>

namespace prismora {

// Shows the animated picture on the outputs of a Wayland compositor that offers the layer-shell
// protocol: behind every window as the wallpaper, or over everything once the seat has been idle
// (see LayerModeChoice), on every output or the one options.screen names. Returns the program's
// exit status: 0 when a signal or the compositor ends it, 2 (after one line on stderr) when it
// cannot start.
int runLayerMode(const LayerModeChoice &choice, const StartOptions &options,
                 const QStringList &toolkitArguments);

} // namespace prismora
