#pragma once

#include "picture.h"
#include "surface.h"

namespace prismora {

// Draws on a Picture with the program's own rasteriser, writing straight into the image's
// pixels: the same one-pixel aliased lines, dash patterns and circles as PainterSurface, at a
// fraction of the cost.
class RasterSurface : public Surface
{
public:
    explicit RasterSurface(Picture &picture) : m_picture(picture) {}

    double scaleWidth() const override { return m_picture.scaleWidth(); }
    double scaleHeight() const override { return m_picture.scaleHeight(); }
    void clear() override { m_picture.clear(); }

    void setDrawStyle(DrawStyle style) override { m_drawStyle = style; }
    void setFillStyle(FillStyle style) override { m_fillStyle = style; }
    void setFillColour(Colour colour) override { m_fillColour = colour; }

    void line(double x1, double y1, double x2, double y2, Colour colour) override;
    void circle(double x, double y, double radius, Colour colour) override;

private:
    int toPixels(double twips) const;

    Picture &m_picture;
    DrawStyle m_drawStyle = DrawStyle::Solid;
    FillStyle m_fillStyle = FillStyle::Transparent;
    Colour m_fillColour = Black;
};

} // namespace prismora
