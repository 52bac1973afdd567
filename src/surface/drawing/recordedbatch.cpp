// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recordedbatch.h"

namespace prismora {

void SurfaceRecorder::setDrawStyle(prismora::DrawStyle style)
{
    m_ops.push_back({SurfaceOp::DrawStyle, 0, 0, 0, 0, int(style)});
}

void SurfaceRecorder::setFillStyle(prismora::FillStyle style)
{
    m_ops.push_back({SurfaceOp::FillStyle, 0, 0, 0, 0, int(style)});
}

void SurfaceRecorder::setFillColour(Colour colour)
{
    m_ops.push_back({SurfaceOp::FillColour, 0, 0, 0, 0, colour});
}

void SurfaceRecorder::line(double x1, double y1, double x2, double y2, Colour colour)
{
    m_ops.push_back({SurfaceOp::Line, x1, y1, x2, y2, colour});
}

void SurfaceRecorder::circle(double x, double y, double radius, Colour colour)
{
    m_ops.push_back({SurfaceOp::Circle, x, y, radius, 0, colour});
}

void replay(const std::vector<SurfaceOp> &ops, Surface &target)
{
    for (const SurfaceOp &op : ops) {
        switch (op.kind) {
        case SurfaceOp::Clear:
            target.clear();
            break;
        case SurfaceOp::DrawStyle:
            target.setDrawStyle(DrawStyle(op.value));
            break;
        case SurfaceOp::FillStyle:
            target.setFillStyle(FillStyle(op.value));
            break;
        case SurfaceOp::FillColour:
            target.setFillColour(Colour(op.value));
            break;
        case SurfaceOp::Line:
            target.line(op.a, op.b, op.c, op.d, Colour(op.value));
            break;
        case SurfaceOp::Circle:
            target.circle(op.a, op.b, op.c, Colour(op.value));
            break;
        }
    }
}

} // namespace prismora
