// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

namespace prismora {

// A colour as red + 256 * green + 65536 * blue.
using Colour = std::uint32_t;

inline constexpr Colour White = 16777215;
inline constexpr Colour Black = 0;

enum class DrawStyle : int {
    Solid = 0,
    Dash = 1,
    Dot = 2,
    DashDot = 3,
    DashDotDot = 4,
    Invisible = 5,
    InsideSolid = 6,
};

enum class FillStyle : int {
    Solid = 0,
    Transparent = 1,
};

// What the figure generator draws on. Coordinates are twips (1/1440 inch), origin at the top
// left, y downwards. Lines are one pixel wide and drawn in the current draw style; circles are
// outlined in the draw style and filled with the fill colour when the fill style is solid.
class Surface
{
public:
    virtual ~Surface() = default;

    // The current inner size of the visible area, in twips.
    virtual double scaleWidth() const = 0;
    virtual double scaleHeight() const = 0;

    // Paints the whole picture in the background colour.
    virtual void clear() = 0;

    virtual void setDrawStyle(DrawStyle style) = 0;
    virtual void setFillStyle(FillStyle style) = 0;
    virtual void setFillColour(Colour colour) = 0;

    virtual void line(double x1, double y1, double x2, double y2, Colour colour) = 0;
    virtual void circle(double x, double y, double radius, Colour colour) = 0;

    // The drawing between these two may be held back until endBatch(), which puts it all down
    // in its order. A surface that draws at once ignores them.
    virtual void beginBatch() {}
    virtual void endBatch() {}
};

} // namespace prismora
