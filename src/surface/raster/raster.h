// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "surface.h"

#include <QImage>
#include <QRect>

#include <climits>
#include <cstdint>
#include <span>

namespace prismora {

// A block of 32-bit pixels to draw on. Every drawing function below clips to it and returns the
// rectangle around the pixels it changed: empty when every pixel it drew had that colour already.
struct Raster
{
    std::uint32_t *bits = nullptr;
    qsizetype stride = 0; // pixels from one row to the next
    int width = 0;
    int height = 0;
    // The rows that may be written, firstRow to lastRow. Drawing confined to a band of rows puts
    // down exactly the pixels drawing on the whole raster puts in those rows (the geometry is
    // always that of the whole raster), and reads and writes no pixel outside them.
    int firstRow = 0;
    int lastRow = INT_MAX;

    // The pixels of a 32-bit image (RGB32 or ARGB32), which must outlive the raster.
    static Raster of(QImage &image);
    // The same pixels, confined to the rows top to bottom.
    Raster band(int top, int bottom) const;
    int rowsFrom() const { return firstRow < 0 ? 0 : firstRow; }
    int rowsTo() const { return lastRow < height - 1 ? lastRow : height - 1; }
};

// Device coordinates are pulled in to this range, so the arithmetic below never overflows.
inline constexpr int RasterLimit = 1 << 24;

// The pixel a twips coordinate falls on at the given scale: floor(twips * scale + 0.5), kept
// within +-RasterLimit (a coordinate that is not a number goes to 0).
int pixelFromTwips(double twips, double pixelsPerTwip);

// The radius in pixels a circle of `radius` twips is drawn with in a draw style: inside solid
// draws one pixel smaller, so that the whole outline lies within the radius.
int circleRadiusInPixels(double radius, double pixelsPerTwip, DrawStyle style);

// A one-pixel aliased line from the centre of the pixel `from` to the centre of the pixel `to`,
// stepped as linesteps.h sets out: one pixel per column (row, when steep) of the longer axis,
// both ends included, and a second pixel where the line's middle falls exactly between two; a
// line of length zero draws its one point. `dashes` are on/off run lengths counted in those
// steps from `from`, wherever it lies, starting with a drawn run, up to but not including the
// step at `to` (as the pattern of a pen that stops there); empty means solid.
QRect drawLine(const Raster &raster, QPoint from, QPoint to, QRgb colour,
               std::span<const int> dashes = {});

// The outline of a circle of `radius` pixels around the centre of the pixel `centre`, by the
// midpoint method; nothing for a radius of 0 or less. A dashed outline is counted in pixel
// steps from the top and the bottom pixel both ways round to the leftmost and rightmost, so
// that its dashes are mirror images about both its diameters.
QRect drawCircle(const Raster &raster, QPoint centre, int radius, QRgb colour,
                 std::span<const int> dashes = {});

// How far a filled disc around the centre of the pixel `centre` reaches: the pixels whose
// centres lie inside the circle of `radius` (the outline's own pixels lie on its edge), or
// those whose centres lie less than half a pixel beyond it (the disc takes in the outline's
// pixels). The surface fills within a solid outline or none, and up to a dashed one, whose
// gaps then show the disc's edge where the outline runs.
enum class DiscEdge { WithinOutline, UnderOutline };

// Fills the disc's pixels.
QRect fillDisc(const Raster &raster, QPoint centre, int radius, QRgb colour,
               DiscEdge edge = DiscEdge::WithinOutline);

} // namespace prismora
