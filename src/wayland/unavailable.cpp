// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "layermode.h"

#include <cstdio>

namespace prismora {

// This build has no Wayland screen modes.
int runLayerMode(const LayerModeChoice &, const StartOptions &, const QStringList &)
{
    std::fprintf(stderr, "prismora: this build has no Wayland wallpaper or idle mode\n");
    return 2;
}

} // namespace prismora
