// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "surface.h"

#include <string>
#include <vector>

namespace prismora {

// One call made on a RecordingSurface, with its arguments.
struct SurfaceOp
{
    enum Kind { Clear, DrawStyle, FillStyle, FillColour, Line, Circle };
    Kind kind;
    double a = 0, b = 0, c = 0, d = 0; // line: x1 y1 x2 y2; circle: x y radius
    long long value = 0;               // style number or colour

    std::string toString() const;
};

// A surface that draws nothing and keeps the list of calls made on it.
class RecordingSurface : public Surface
{
public:
    RecordingSurface(double scaleWidth, double scaleHeight)
        : m_width(scaleWidth), m_height(scaleHeight)
    {
    }

    void resize(double scaleWidth, double scaleHeight)
    {
        m_width = scaleWidth;
        m_height = scaleHeight;
    }

    double scaleWidth() const override { return m_width; }
    double scaleHeight() const override { return m_height; }
    void clear() override { m_ops.push_back({SurfaceOp::Clear}); }
    void setDrawStyle(prismora::DrawStyle style) override
    {
        m_ops.push_back({SurfaceOp::DrawStyle, 0, 0, 0, 0, int(style)});
    }
    void setFillStyle(prismora::FillStyle style) override
    {
        m_ops.push_back({SurfaceOp::FillStyle, 0, 0, 0, 0, int(style)});
    }
    void setFillColour(Colour colour) override
    {
        m_ops.push_back({SurfaceOp::FillColour, 0, 0, 0, 0, colour});
    }
    void line(double x1, double y1, double x2, double y2, Colour colour) override
    {
        m_ops.push_back({SurfaceOp::Line, x1, y1, x2, y2, colour});
    }
    void circle(double x, double y, double radius, Colour colour) override
    {
        m_ops.push_back({SurfaceOp::Circle, x, y, radius, 0, colour});
    }

    const std::vector<SurfaceOp> &ops() const { return m_ops; }
    void reset() { m_ops.clear(); }

private:
    double m_width;
    double m_height;
    std::vector<SurfaceOp> m_ops;
};

} // namespace prismora
