// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the rasteriser's files share; not for use elsewhere.

#include "raster.h"

#include <algorithm>

namespace prismora::raster_detail {

inline long long clampCoordinate(long long v)
{
    return std::clamp<long long>(v, -RasterLimit, RasterLimit);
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

inline bool inside(const Raster &raster, long long x, long long y)
{
    return x >= 0 && x < raster.width && y >= raster.rowsFrom() && y <= raster.rowsTo();
}

// Cuts the line to the box [left, right] x [top, bottom]; false when nothing of it is left.
inline bool cutToBox(double &x1, double &y1, double &x2, double &y2, double left, double right,
                     double top, double bottom, bool *endCut = nullptr)
{
    if (x1 < left) {
        if (x2 <= left)
            return false;
        y1 += (y2 - y1) / (x2 - x1) * (left - x1);
        x1 = left;
    } else if (x1 > right) {
        if (x2 >= right)
            return false;
        y1 += (y2 - y1) / (x2 - x1) * (right - x1);
        x1 = right;
    }
    if (endCut)
        *endCut = x2 < left || x2 > right;
    if (x2 < left) {
        y2 += (y2 - y1) / (x2 - x1) * (left - x2);
        x2 = left;
    } else if (x2 > right) {
        y2 += (y2 - y1) / (x2 - x1) * (right - x2);
        x2 = right;
    }
    if (y1 < top) {
        if (y2 <= top)
            return false;
        x1 += (x2 - x1) / (y2 - y1) * (top - y1);
        y1 = top;
    } else if (y1 > bottom) {
        if (y2 >= bottom)
            return false;
        x1 += (x2 - x1) / (y2 - y1) * (bottom - y1);
        y1 = bottom;
    }
    if (endCut && (y2 < top || y2 > bottom))
        *endCut = true;
    if (y2 < top) {
        x2 += (x2 - x1) / (y2 - y1) * (top - y2);
        y2 = top;
    } else if (y2 > bottom) {
        x2 += (x2 - x1) / (y2 - y1) * (bottom - y2);
        y2 = bottom;
    }
    return true;
}

// Steps a line along its major axis `a` (y when Steep), ends given in 1/64 pixel. The minor
// coordinate is 16.16 fixed point with a slope truncated towards zero, which is how the
// reference QPainter drawing rounds, so both draw the same pixels.

// Cuts to a pixel's margin round the raster; false when nothing is left.
inline bool cutToRaster(const Raster &raster, double &x1, double &y1, double &x2, double &y2,
                        bool *endCut = nullptr)
{
    return cutToBox(x1, y1, x2, y2, -1, raster.width + 1, -1, raster.height + 1, endCut);
}

// The pixels a line covers along its major axis `a`, from ends in 26.6 fixed point (minor axis
// `b`, a1 != a2): steps `first` up to but not including `end`, ordered so that `a` grows
// (`reversed` when the ends were swapped for that), with the minor coordinate in 16.16 fixed
// point at the first step and its change per step.
struct MajorSteps
{
    long long first, end, minor, slope;
    bool reversed;

    bool empty() const { return first == end; }
};

inline MajorSteps majorSteps(long long a1, long long b1, long long a2, long long b2)
{
    const bool reversed = a1 > a2;
    if (reversed) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const long long slope = (b2 - b1) * 65536 / (a2 - a1);
    const long long first = (a1 + 32) >> 6, end = (a2 + 32) >> 6;
    long long minor = b1 * 1024;
    if (first != end)
        minor += ((first * 64 + (slope > 0 ? 32 : 0) - a1) * slope) >> 6;
    return {first, end, minor, slope, reversed};
}

// A dashed circle as the reference QPainter drawing strokes one; see dashedcircle.cpp.
QRect dashedCircle(const Raster &raster, long long cx, long long cy, long long r, QRgb colour,
                   std::span<const int> dashes);

} // namespace prismora::raster_detail
