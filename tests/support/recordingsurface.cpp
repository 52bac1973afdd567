// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recordingsurface.h"

#include <cstdio>

namespace prismora {

// Turns one recorded call into text according to its kind, printing just the fields that kind
// uses. Styles and colours come out as decimal numbers, so colour 0x123456 reads 1193046.
std::string describe(const SurfaceOp &op)
{
    char text[160];
    switch (op.kind) {
    case SurfaceOp::Clear:
        return "clear";
    case SurfaceOp::DrawStyle:
        std::snprintf(text, sizeof text, "drawstyle %d", op.style);
        break;
    case SurfaceOp::FillStyle:
        std::snprintf(text, sizeof text, "fillstyle %d", op.style);
        break;
    case SurfaceOp::FillColour:
        std::snprintf(text, sizeof text, "fillcolour %u", op.colour);
        break;
    case SurfaceOp::Line:
        // Coordinates are rounded to three decimals, so two lines that differ by less than that
        // can give the same text.
        std::snprintf(text, sizeof text, "line (%.3f, %.3f)-(%.3f, %.3f) %u", op.x, op.y, op.endX,
                      op.endY, op.colour);
        break;
    case SurfaceOp::Circle:
        std::snprintf(text, sizeof text, "circle (%.3f, %.3f) r %.3f %u", op.x, op.y, op.radius,
                      op.colour);
        break;
    }
    return text;
}

} // namespace prismora
