// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "surface.h"

#include <span>

namespace prismora {

// The on/off run lengths in pixels of a dashed draw style, starting with a run that is drawn;
// empty for the continuous styles (solid, inside solid) and for invisible.
std::span<const int> dashPattern(DrawStyle style);

} // namespace prismora
