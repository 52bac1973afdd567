// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "raster.h"

#include <algorithm>
#include <cmath>

namespace prismora {

// Prepares what the drawing functions work on: a view of an image's pixels, which owns none of
// them, and twips rounded to whole pixels.
Raster Raster::of(QImage &image)
{
    return Raster{reinterpret_cast<std::uint32_t *>(image.bits()), image.bytesPerLine() / 4,
                  image.width(), image.height()};
}

Raster Raster::band(int top, int bottom) const
{
    Raster confined = *this;
    // The limits can only narrow: rows 20 to 80 confined to 10 to 50 become 20 to 50.
    confined.firstRow = std::max(firstRow, top);
    confined.lastRow = std::min(lastRow, bottom);
    return confined;
}

int pixelFromTwips(double twips, double pixelsPerTwip)
{
    const double pixels = std::floor(twips * pixelsPerTwip + 0.5);
    // Has to come before the cast to int, which is undefined for NaN; clamp would let it through.
    if (std::isnan(pixels))
        return 0;
    return int(std::clamp(pixels, double(-RasterLimit), double(RasterLimit)));
}

int circleRadiusInPixels(double radius, double pixelsPerTwip, DrawStyle style)
{
    const int pixels = pixelFromTwips(radius, pixelsPerTwip);
    return style == DrawStyle::InsideSolid ? std::max(0, pixels - 1) : pixels;
}

} // namespace prismora
