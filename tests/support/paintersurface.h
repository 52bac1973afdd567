// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "picture.h"
#include "surface.h"

#include <QPen>

namespace prismora {

// Draws on a Picture with QPainter, one painter call per primitive, aliased, one pixel wide.
class PainterSurface : public Surface
{
public:
    explicit PainterSurface(Picture &picture) : m_picture(picture) {}

    double scaleWidth() const override { return m_picture.scaleWidth(); }
    double scaleHeight() const override { return m_picture.scaleHeight(); }
    void clear() override { m_picture.clear(); }

    void setDrawStyle(DrawStyle style) override { m_drawStyle = style; }
    void setFillStyle(FillStyle style) override { m_fillStyle = style; }
    void setFillColour(Colour colour) override { m_fillColour = colour; }
    DrawStyle drawStyle() const { return m_drawStyle; }
    FillStyle fillStyle() const { return m_fillStyle; }
    Colour fillColour() const { return m_fillColour; }

    void line(double x1, double y1, double x2, double y2, Colour colour) override;
    void circle(double x, double y, double radius, Colour colour) override;

    // The pen of a draw style: the dash pattern lengths are device pixels.
    static QPen penFor(DrawStyle style, Colour colour);

private:
    int toPixels(double twips) const;

    Picture &m_picture;
    DrawStyle m_drawStyle = DrawStyle::Solid;
    FillStyle m_fillStyle = FillStyle::Transparent;
    Colour m_fillColour = Black;
};

} // namespace prismora
