// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the rasteriser's files share: where a raster may be written, and the box around the
// pixels a drawing changed.

#include "raster.h"

#include <algorithm>

namespace prismora {

// Pulls a device coordinate in to +-RasterLimit.
inline long long clampCoordinate(long long v)
{
    return std::clamp<long long>(v, -RasterLimit, RasterLimit);
}

// Whether (x, y) is a pixel of the raster that may be written.
inline bool writable(const Raster &raster, long long x, long long y)
{
    return x >= 0 && x < raster.width && y >= raster.rowsFrom() && y <= raster.rowsTo();
}

// Collects the bounding box of the pixels written.
struct Bounds
{
    int left = 0, top = 0, right = -1, bottom = -1;

    void add(int x, int y)
    {
        if (right < left) {
            left = right = x;
            top = bottom = y;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    QRect rect() const
    {
        return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }
};

// Writes one pixel if the raster may be written there and it has another colour; the bounds
// grow by it then.
inline void putPixel(const Raster &raster, long long x, long long y, QRgb colour, Bounds &bounds)
{
    if (!writable(raster, x, y))
        return;
    std::uint32_t &pixel = raster.bits[y * raster.stride + x];
    if (pixel != colour) {
        pixel = colour;
        bounds.add(int(x), int(y));
    }
}

} // namespace prismora
