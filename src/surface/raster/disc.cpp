// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Filled discs, row by row: each row's span is worked out from the circle's equation in whole
// numbers, and only the part that changes colour is written.

#include "pixelbounds.h"
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace prismora {

namespace {

// The largest u >= 0 with u * u <= room (room >= 0).
long long wholeRoot(long long room)
{
    long long u = (long long)std::sqrt(double(room));
    while (u * u > room)
        --u;
    while ((u + 1) * (u + 1) <= room)
        ++u;
    return u;
}

// Fills the pixels from..to of a row that differ from the colour; the bounds grow by them.
void fillSpan(std::uint32_t *row, long long y, long long left, long long right, QRgb colour,
              Bounds &bounds)
{
    std::uint32_t *const from = row + left, *const to = row + right + 1;
    const auto firstChange =
        std::find_if(from, to, [colour](std::uint32_t p) { return p != colour; });
    if (firstChange == to)
        return; // already this colour
    const auto lastChange =
        std::find_if(std::reverse_iterator(to), std::reverse_iterator(firstChange),
                     [colour](std::uint32_t p) { return p != colour; });
    std::fill(firstChange, to, colour);
    bounds.add(int(firstChange - row), int(y));
    bounds.add(int(lastChange.base() - 1 - row), int(y));
}

} // namespace

QRect fillDisc(const Raster &raster, QPoint centre, int radius, QRgb colour, DiscEdge edge)
{
    const long long cx = clampCoordinate(centre.x()), cy = clampCoordinate(centre.y());
    const long long r = std::min<long long>(radius, RasterLimit);
    if (r <= 0)
        return {};
    // Pixel (cx + dx, cy + dy) is filled when dx^2 + dy^2 < r^2 (its centre inside the circle),
    // or dx^2 + dy^2 <= r^2 + r (less than half a pixel beyond it). Either depends on dx^2 and
    // dy^2 alone, so the disc is its own mirror image about its centre's row and column.
    const long long most = edge == DiscEdge::WithinOutline ? r * r - 1 : r * r + r;
    const long long top = std::max<long long>(cy - r, raster.rowsFrom());
    const long long bottom = std::min<long long>(cy + r, raster.rowsTo());
    Bounds bounds;
    for (long long y = top; y <= bottom; ++y) {
        const long long room = most - (y - cy) * (y - cy);
        if (room < 0)
            continue;
        const long long half = wholeRoot(room);
        const long long left = std::max(cx - half, 0LL);
        const long long right = std::min(cx + half, raster.width - 1LL);
        if (left <= right)
            fillSpan(raster.bits + y * raster.stride, y, left, right, colour, bounds);
    }
    return bounds.rect();
}

} // namespace prismora
