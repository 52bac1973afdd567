/*
 * Converts each call's twips to pixels, draws straight into the picture's image and hands the
 * rectangle that changed to markDirty(). Styles and fill colour are read from the members at the
 * time of the call, so a setter affects only later drawing.
 */
#include "rastersurface.h"

#include "dashes.h"
#include "raster.h"

#include <algorithm>

namespace prismora {

int RasterSurface::toPixels(double twips) const
{
    return pixelFromTwips(twips, m_picture.pixelsPerTwip());
}

void RasterSurface::line(double x1, double y1, double x2, double y2, Colour colour)
{
    if (m_drawStyle == DrawStyle::Invisible)
        return;
    const QPoint from(toPixels(x1), toPixels(y1));
    const QPoint to(toPixels(x2), toPixels(y2));
    m_picture.markDirty(
        drawLine(Raster::of(m_picture.image()), from, to, toRgb(colour), dashPattern(m_drawStyle)));
}

void RasterSurface::circle(double x, double y, double radius, Colour colour)
{
    // A disc without an outline is still drawn; only an invisible outline and no fill together
    // leave nothing to do.
    const bool filled = m_fillStyle == FillStyle::Solid;
    if (m_drawStyle == DrawStyle::Invisible && !filled)
        return;
    const QPoint centre(toPixels(x), toPixels(y));
    int r = toPixels(radius);
    // Inside solid keeps the whole outline within the radius.
    if (m_drawStyle == DrawStyle::InsideSolid)
        r = std::max(0, r - 1);
    const Raster raster = Raster::of(m_picture.image());
    if (filled)
        m_picture.markDirty(fillDisc(
            raster, centre, r, toRgb(m_fillColour),
            dashPattern(m_drawStyle).empty() ? DiscSampling::RowTops : DiscSampling::PixelCentres));
    // Comes after the fill, so that the outline stays on top where the two meet.
    if (m_drawStyle != DrawStyle::Invisible)
        m_picture.markDirty(drawCircle(raster, centre, r, toRgb(colour), dashPattern(m_drawStyle)));
}

} // namespace prismora
