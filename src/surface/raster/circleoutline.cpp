// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Circle outlines by the midpoint method: one eighth of the circle is walked, from the
// rightmost point down to the diagonal, and each of its pixels stands for eight, mirrored about
// the axes and the diagonals.

#include "dashmask.h"
#include "pixelbounds.h"
#include "raster.h"

#include <algorithm>

namespace prismora {

namespace {

// Walks the eighth of the outline of radius r from (r, 0) to the diagonal, below and right of
// the centre: visit(x, y) for y = 0, 1, ... with x >= y, x the column whose pixel lies nearest
// the circle in row y (the midpoint test: the decision tracks the sign of
// x^2 + y^2 - r^2 at the point between the two candidate columns).
template <class Visit> void walkEighth(long long r, Visit visit)
{
    long long x = r, y = 0, decision = 1 - r;
    while (y <= x) {
        visit(x, y);
        ++y;
        if (decision < 0) {
            decision += 2 * y + 1;
        } else {
            --x;
            decision += 2 * (y - x) + 1;
        }
    }
}

// The eighth's last row, and whether its last pixel lies on the diagonal itself (then the next
// eighth, its mirror image, shares it).
struct EighthEnd
{
    long long lastRow = 0;
    bool onDiagonal = false;
};

EighthEnd eighthEnd(long long r)
{
    EighthEnd end;
    walkEighth(r, [&](long long x, long long y) { end = {y, x == y}; });
    return end;
}

QRect solidCircle(const Raster &raster, long long cx, long long cy, long long r, QRgb colour)
{
    Bounds bounds;
    auto put = [&](long long x, long long y) { putPixel(raster, x, y, colour, bounds); };
    walkEighth(r, [&](long long x, long long y) {
        put(cx + x, cy + y), put(cx - x, cy + y), put(cx + x, cy - y), put(cx - x, cy - y);
        put(cx + y, cy + x), put(cx - y, cy + x), put(cx + y, cy - x), put(cx - y, cy - x);
    });
    return bounds.rect();
}

// A dash phase that runs forwards or backwards through the pattern's period.
struct Phase
{
    int value, direction, period;

    void step()
    {
        value += direction;
        value = value == period ? 0 : value < 0 ? period - 1 : value;
    }
};

// The dashed outline, laid out so that it is its own mirror image about both its diameters:
// each quarter is counted in pixel steps from its end on the vertical diameter (the top or the
// bottom pixel, step 0) round to its end on the horizontal one (the leftmost or rightmost
// pixel), so the four quarters are mirror images of one another and a mirrored circle carries
// mirrored dashes. A quarter is two eighths: the one next to the vertical diameter, pixels
// (+-y, +-x) at steps y = 0 ... lastRow, then the one next to the horizontal diameter, walked
// back from the diagonal, pixels (+-x, +-y) at steps Q - y with Q = lastRow + lastShared; that
// eighth leaves out the diagonal pixel when the first has it.
QRect dashedCircle(const Raster &raster, long long cx, long long cy, long long r, QRgb colour,
                   const DashMask &mask)
{
    const EighthEnd end = eighthEnd(r);
    const long long lastShared = end.onDiagonal ? end.lastRow : end.lastRow + 1;
    const long long quarter = end.lastRow + lastShared;
    const int period = mask.period();
    Phase fromTop{0, 1, period};
    Phase fromSide{int(quarter % period), -1, period};
    Bounds bounds;
    auto put = [&](long long x, long long y) { putPixel(raster, x, y, colour, bounds); };
    walkEighth(r, [&](long long x, long long y) {
        if (mask.on(fromTop.value)) {
            put(cx + y, cy - x), put(cx - y, cy - x);
            put(cx + y, cy + x), put(cx - y, cy + x);
        }
        if (y < lastShared && mask.on(fromSide.value)) {
            put(cx + x, cy - y), put(cx - x, cy - y);
            put(cx + x, cy + y), put(cx - x, cy + y);
        }
        fromTop.step();
        fromSide.step();
    });
    return bounds.rect();
}

QRect boxAround(const Raster &raster, long long cx, long long cy, long long radius)
{
    const long long left = std::max(cx - radius, 0LL), top = std::max(cy - radius, 0LL);
    const long long right = std::min(cx + radius, raster.width - 1LL);
    const long long bottom = std::min(cy + radius, raster.height - 1LL);
    if (left > right || top > bottom)
        return {};
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

} // namespace

QRect drawCircle(const Raster &raster, QPoint centre, int radius, QRgb colour,
                 std::span<const int> dashes)
{
    const long long cx = clampCoordinate(centre.x()), cy = clampCoordinate(centre.y());
    const long long r = std::min<long long>(radius, RasterLimit);
    if (r <= 0 || boxAround(raster, cx, cy, r).isEmpty())
        return {};
    // A circle that passes outside every corner of the raster leaves no mark on it.
    const long long farX = std::max(cx, raster.width - 1 - cx) + 1;
    const long long farY = std::max(cy, raster.height - 1 - cy) + 1;
    if (r > 2 && farX * farX + farY * farY < (r - 2) * (r - 2))
        return {};
    const DashMask &mask = dashMask(dashes);
    return mask.solid() ? solidCircle(raster, cx, cy, r, colour)
                        : dashedCircle(raster, cx, cy, r, colour, mask);
}

} // namespace prismora
