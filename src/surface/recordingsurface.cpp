// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recordingsurface.h"

#include <cstdio>

namespace prismora {

std::string SurfaceOp::toString() const
{
    // Very large coordinates can need more room; snprintf then cuts the text to 159 characters.
    char text[160];
    switch (kind) {
    case Clear:
        return "clear";
    case DrawStyle:
        std::snprintf(text, sizeof text, "drawstyle %lld", value);
        break;
    case FillStyle:
        std::snprintf(text, sizeof text, "fillstyle %lld", value);
        break;
    case FillColour:
        std::snprintf(text, sizeof text, "fillcolour %lld", value);
        break;
    case Line:
        std::snprintf(text, sizeof text, "line (%.3f, %.3f)-(%.3f, %.3f) %lld", a, b, c, d, value);
        break;
    case Circle:
        std::snprintf(text, sizeof text, "circle (%.3f, %.3f) r %.3f %lld", a, b, c, value);
        break;
    }
    return text;
}

} // namespace prismora
