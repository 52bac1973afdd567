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

// The largest odd u with u * u < room (room > 1).
long long largestOddBelowRoot(long long room)
{
    long long u = (long long)std::sqrt(double(room));
    while (u * u >= room)
        --u;
    while ((u + 1) * (u + 1) < room)
        ++u;
    return u % 2 == 0 ? u - 1 : u;
}

} // namespace

QRect fillDisc(const Raster &raster, QPoint centre, int radius, QRgb colour, DiscSampling sampling)
{
    const long long cx = clampCoordinate(centre.x()), cy = clampCoordinate(centre.y());
    const long long r = std::min<long long>(radius, RasterLimit);
    if (r <= 0)
        return {};
    // Pixel x is sampled at its middle, 2 (x - cx) + 1 in half pixels, and row y at its top
    // edge, 2 (y - cy), or at its middle, 2 (y - cy) + 1. The pixel is filled when
    // u^2 + v^2 < 4 r^2, which never ties since u is odd.
    const long long rowShift = sampling == DiscSampling::PixelCentres ? 1 : 0;
    const long long top = std::max<long long>(cy - r, raster.rowsFrom());
    const long long bottom = std::min<long long>(cy + r, raster.rowsTo());
    Bounds bounds;
    for (long long y = top; y <= bottom; ++y) {
        const long long v = 2 * (y - cy) + rowShift;
        const long long room = 4 * r * r - v * v;
        if (room <= 1)
            continue;
        const long long u = largestOddBelowRoot(room);
        // 2 (x - cx) + 1 in [-u, u]  <=>  x in [cx - (u + 1) / 2, cx + (u - 1) / 2]
        const long long left = std::max(cx - (u + 1) / 2, 0LL);
        const long long right = std::min(cx + (u - 1) / 2, raster.width - 1LL);
        if (left > right)
            continue;
        std::uint32_t *row = raster.bits + y * raster.stride;
        std::uint32_t *const from = row + left, *const to = row + right + 1;
        const auto firstChange =
            std::find_if(from, to, [colour](std::uint32_t p) { return p != colour; });
        if (firstChange == to)
            continue; // already this colour
        const auto lastChange =
            std::find_if(std::reverse_iterator(to), std::reverse_iterator(firstChange),
                         [colour](std::uint32_t p) { return p != colour; });
        std::fill(firstChange, to, colour);
        bounds.add(int(firstChange - row), int(y));
        bounds.add(int(lastChange.base() - 1 - row), int(y));
    }
    return bounds.rect();
}

} // namespace prismora
