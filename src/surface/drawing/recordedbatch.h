// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "surface.h"

#include <cstdint>
#include <vector>

namespace prismora {

// One call made on a surface, with its arguments: a batch is a list of these, recorded where the
// figures are made and replayed where they are drawn. Further on, the batch takes the forms its
// steps need: each line or circle with the styles it is drawn in (BatchingSurface::Primitive, to
// find the repeats) and in whole pixels (RasterSurface's shapes, to draw in bands).
struct SurfaceOp
{
    enum Kind : std::uint8_t { Clear, DrawStyle, FillStyle, FillColour, Line, Circle };
    Kind kind;
    std::uint8_t style = 0;    // DrawStyle, FillStyle: the style's number
    Colour colour = 0;         // Line, Circle: what it is drawn in; FillColour: the fill colour
    double x = 0, y = 0;       // Line: its first end; Circle: its centre
    double endX = 0, endY = 0; // Line: its other end
    double radius = 0;         // Circle
};

// A surface that draws nothing and keeps the calls made on it, in their order. What size it
// reports is the realisation's.
class SurfaceRecorder : public Surface
{
public:
    void clear() override { m_ops.push_back({SurfaceOp::Clear}); }
    void setDrawStyle(prismora::DrawStyle style) override;
    void setFillStyle(prismora::FillStyle style) override;
    void setFillColour(Colour colour) override;
    void line(double x1, double y1, double x2, double y2, Colour colour) override;
    void circle(double x, double y, double radius, Colour colour) override;

    std::vector<SurfaceOp> &ops() { return m_ops; }
    const std::vector<SurfaceOp> &ops() const { return m_ops; }

private:
    std::vector<SurfaceOp> m_ops;
};

// Makes the calls of `ops` on `target`, in their order.
void replay(const std::vector<SurfaceOp> &ops, Surface &target);

} // namespace prismora
