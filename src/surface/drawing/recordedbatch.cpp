// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recordedbatch.h"

namespace prismora {

// Each call becomes one SurfaceOp at the end of a single list, and replay() walks such a list to
// make the same calls on another surface, so a style still comes before the shapes it applies to.
void SurfaceRecorder::setDrawStyle(prismora::DrawStyle style)
{
    // The style is narrowed to a byte here and cast back in replay(), so its number must fit in 0
    // to 255.
    m_ops.push_back({.kind = SurfaceOp::DrawStyle, .style = std::uint8_t(style)});
}

void SurfaceRecorder::setFillStyle(prismora::FillStyle style)
{
    m_ops.push_back({.kind = SurfaceOp::FillStyle, .style = std::uint8_t(style)});
}

void SurfaceRecorder::setFillColour(Colour colour)
{
    m_ops.push_back({.kind = SurfaceOp::FillColour, .colour = colour});
}

void SurfaceRecorder::line(double x1, double y1, double x2, double y2, Colour colour)
{
    // Recorded whatever the current style, with coordinates unrounded; skipping or converting is
    // left to the target.
    m_ops.push_back(
        {.kind = SurfaceOp::Line, .colour = colour, .x = x1, .y = y1, .endX = x2, .endY = y2});
}

void SurfaceRecorder::circle(double x, double y, double radius, Colour colour)
{
    m_ops.push_back(
        {.kind = SurfaceOp::Circle, .colour = colour, .x = x, .y = y, .radius = radius});
}

// Nothing resets the target first, so styles left by an earlier batch still apply until an op
// changes them. `ops` must not be the target's own list, since appending while iterating would
// invalidate the loop.
void replay(const std::vector<SurfaceOp> &ops, Surface &target)
{
    for (const SurfaceOp &op : ops) {
        switch (op.kind) {
        case SurfaceOp::Clear:
            target.clear();
            break;
        case SurfaceOp::DrawStyle:
            target.setDrawStyle(DrawStyle(op.style));
            break;
        case SurfaceOp::FillStyle:
            target.setFillStyle(FillStyle(op.style));
            break;
        case SurfaceOp::FillColour:
            target.setFillColour(op.colour);
            break;
        case SurfaceOp::Line:
            target.line(op.x, op.y, op.endX, op.endY, op.colour);
            break;
        case SurfaceOp::Circle:
            target.circle(op.x, op.y, op.radius, op.colour);
            break;
        }
    }
}

} // namespace prismora
