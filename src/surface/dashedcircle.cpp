// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rasterdetail.h"

#include <climits>
#include <cmath>
#include <vector>

namespace prismora::raster_detail {

namespace {

// Walks a closed outline made of short straight pieces with a dash pattern, the way the
// reference QPainter drawing strokes a dashed curve: each piece is stepped like a line, the
// pattern runs on from piece to piece (in 1/64 pixel), and where two pieces meet a pixel is
// neither drawn twice nor left out.
class DashedOutline
{
public:
    DashedOutline(const Raster &raster, QRgb colour, std::span<const int> runs)
        : m_raster(raster), m_colour(colour)
    {
        int sum = 0;
        for (const int run : runs) {
            sum += run * 64;
            m_forward.push_back(sum);
        }
        sum = 0;
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            sum += *run * 64;
            m_reverse.push_back(sum);
        }
        m_length = sum;
    }

    // Where the outline was before it starts: the end of its closing piece.
    void closeWith(double x1, double y1, double x2, double y2);
    void piece(double x1, double y1, double x2, double y2);
    // A cubic curve, cut into pieces until each is nearly straight.
    void cubic(QPointF p1, QPointF p2, QPointF p3, QPointF p4);

    QRect bounds() const { return m_bounds.rect(); }

private:
    enum Direction { None = 0, TopToBottom = 1, BottomToTop = 2, LeftToRight = 4, RightToLeft = 8 };
    static constexpr int VerticalMask = 3, HorizontalMask = 12;
    enum Caps { NoCaps = 0, CapBegin = 1, CapEnd = 2 };

    struct Point
    {
        long long x = -1, y = -1;
    };

    template <bool Steep>
    void stepPiece(long long a1, long long b1, long long a2, long long b2, Point &last);
    void plot(long long x, long long y);
    void subdivide(QPointF *points, int level);

    const Raster &m_raster;
    QRgb m_colour;
    std::vector<int> m_forward, m_reverse; // cumulative run ends, 1/64 pixel
    int m_length = 0;
    int m_offset = 0;
    Point m_lastPixel{LLONG_MIN, LLONG_MIN};
    int m_lastDir = None;
    bool m_lastAxisAligned = false;
    Bounds m_bounds;
};

void DashedOutline::plot(long long x, long long y)
{
    if (inside(m_raster, x, y)) {
        std::uint32_t &pixel = m_raster.bits[y * m_raster.stride + x];
        if (pixel != m_colour) {
            pixel = m_colour;
            m_bounds.add(int(x), int(y));
        }
    }
}

void DashedOutline::closeWith(double x1, double y1, double x2, double y2)
{
    m_lastPixel = {-1, -1};
    if (!cutToRaster(m_raster, x1, y1, x2, y2))
        return;
    const long long fx1 = (long long)(x1 * 64), fy1 = (long long)(y1 * 64);
    const long long fx2 = (long long)(x2 * 64), fy2 = (long long)(y2 * 64);
    const bool steep = std::abs(fx2 - fx1) < std::abs(fy2 - fy1);
    const long long a1 = steep ? fy1 : fx1, b1 = steep ? fx1 : fy1;
    const long long a2 = steep ? fy2 : fx2, b2 = steep ? fx2 : fy2;
    if (!steep && a1 == a2)
        return;
    const MajorSteps steps = majorSteps(a1, b1, a2, b2);
    if (steps.empty())
        return;
    const bool swapped = steps.reversed;
    const long long inc = steps.slope, b = steps.minor, a = steps.first, as = steps.end;
    const Point first = steep ? Point{b >> 16, a} : Point{a, b >> 16};
    const long long lastB = (b + (as - a - 1) * inc) >> 16;
    const Point last = steep ? Point{lastB, as - 1} : Point{as - 1, lastB};
    m_lastPixel = swapped ? first : last;
    m_lastDir =
        steep ? (swapped ? BottomToTop : TopToBottom) : (swapped ? RightToLeft : LeftToRight);
    m_lastAxisAligned = std::abs(inc) < (1 << 14);
}

void DashedOutline::piece(double x1, double y1, double x2, double y2)
{
    bool endCut = false;
    if (!cutToRaster(m_raster, x1, y1, x2, y2, &endCut)) {
        m_lastPixel.x = -1;
        return;
    }
    // Once the outline has left the raster there is no joint pixel to look after.
    if (endCut)
        m_lastPixel.x = -1;
    Point last = m_lastPixel;
    const long long fx1 = (long long)(x1 * 64), fy1 = (long long)(y1 * 64);
    const long long fx2 = (long long)(x2 * 64), fy2 = (long long)(y2 * 64);
    if (std::abs(fx2 - fx1) < std::abs(fy2 - fy1)) {
        stepPiece<true>(fy1, fx1, fy2, fx2, last);
    } else {
        if (fx1 == fx2)
            return;
        stepPiece<false>(fx1, fy1, fx2, fy2, last);
    }
    m_lastPixel = last;
}

template <bool Steep>
void DashedOutline::stepPiece(long long a1, long long b1, long long a2, long long b2, Point &last)
{
    int dir = Steep ? TopToBottom : LeftToRight;
    int caps = NoCaps;
    const bool swapped = a1 > a2;
    if (swapped) {
        std::swap(a1, a2);
        std::swap(b1, b2);
        dir = Steep ? BottomToTop : RightToLeft;
    }
    const long long inc = (b2 - b1) * 65536 / (a2 - a1);
    long long b = b1 * 1024;
    // A turn back along the same axis gets half a pixel more at that end.
    if ((m_lastDir ^ (Steep ? VerticalMask : HorizontalMask)) == dir)
        caps |= swapped ? CapEnd : CapBegin;
    if (caps & CapBegin) {
        a1 -= 32;
        b -= inc >> 1;
    }
    if (caps & CapEnd)
        a2 += 32;
    long long a = (a1 + 32) >> 6, as = (a2 + 32) >> 6;
    if (a == as)
        return;
    b += ((a * 64 + (inc > 0 ? 32 : 0) - a1) * inc) >> 6;

    auto at = [](long long major, long long minor) {
        return Steep ? Point{minor, major} : Point{major, minor};
    };
    Point first = at(a, b >> 16);
    last = at(as - 1, (b + (as - a - 1) * inc) >> 16);
    if (swapped)
        std::swap(first, last);
    const bool axisAligned = std::abs(inc) < (1 << 14);
    if (m_lastPixel.x >= 0) {
        if (first.x == m_lastPixel.x && first.y == m_lastPixel.y) {
            // the joint pixel is drawn already
            if (swapped) {
                --as;
            } else {
                ++a;
                b += inc;
            }
        } else if (m_lastDir != dir && (((axisAligned && m_lastAxisAligned) &&
                                         m_lastPixel.x != first.x && m_lastPixel.y != first.y) ||
                                        std::abs(m_lastPixel.x - first.x) > 1 ||
                                        std::abs(m_lastPixel.y - first.y) > 1)) {
            // a pixel would be missing at the joint
            if (swapped) {
                ++as;
            } else {
                --a;
                b -= inc;
            }
        }
    }
    m_lastDir = dir;
    m_lastAxisAligned = axisAligned;

    const long long delta = (as - a) * 64;
    const std::vector<int> &pattern = swapped ? m_reverse : m_forward;
    long long offset = swapped ? m_length - m_offset - delta + 32 : m_offset + 32;
    offset %= m_length;
    if (offset < 0)
        offset += m_length;
    std::size_t index = 0;
    while (offset >= pattern[index])
        ++index;
    m_offset = int((m_offset + delta) % m_length);
    const std::size_t onParity = swapped ? 1 : 0;

    while (a < as) {
        if (index % 2 == onParity)
            Steep ? plot(b >> 16, a) : plot(a, b >> 16);
        offset += 64;
        if (offset >= pattern[index])
            index = (index + 1) % pattern.size();
        offset %= m_length;
        b += inc;
        ++a;
    }
}

void DashedOutline::cubic(QPointF p1, QPointF p2, QPointF p3, QPointF p4)
{
    // Room for six halvings, kept from the end backwards as the subdivision expects.
    QPointF points[3 * 6 + 4];
    points[3] = p1;
    points[2] = p2;
    points[1] = p3;
    points[0] = p4;
    subdivide(points, 6);
}

void DashedOutline::subdivide(QPointF *points, int level)
{
    if (level) {
        const double dx = points[3].x() - points[0].x();
        const double dy = points[3].y() - points[0].y();
        const double len = 0.25 * (std::abs(dx) + std::abs(dy));
        if (std::abs(dx * (points[0].y() - points[2].y()) - dy * (points[0].x() - points[2].x())) >=
                len ||
            std::abs(dx * (points[0].y() - points[1].y()) - dy * (points[0].x() - points[1].x())) >=
                len) {
            // de Casteljau halving; the far half ends up in points[0..3], the near one in [3..6]
            double a, b, c, d;
            points[6].rx() = points[3].x();
            c = points[1].x();
            d = points[2].x();
            points[1].rx() = a = (points[0].x() + c) * 0.5;
            points[5].rx() = b = (points[3].x() + d) * 0.5;
            c = (c + d) * 0.5;
            points[2].rx() = a = (a + c) * 0.5;
            points[4].rx() = b = (b + c) * 0.5;
            points[3].rx() = (a + b) * 0.5;

            points[6].ry() = points[3].y();
            c = points[1].y();
            d = points[2].y();
            points[1].ry() = a = (points[0].y() + c) * 0.5;
            points[5].ry() = b = (points[3].y() + d) * 0.5;
            c = (c + d) * 0.5;
            points[2].ry() = a = (a + c) * 0.5;
            points[4].ry() = b = (b + c) * 0.5;
            points[3].ry() = (a + b) * 0.5;

            subdivide(points + 3, level - 1);
            subdivide(points, level - 1);
            return;
        }
    }
    piece(points[3].x(), points[3].y(), points[0].x(), points[0].y());
}

} // namespace

// A dashed circle as the reference QPainter drawing strokes one: four cubic curves round the
// box (cx - r, cy - r, 2r, 2r), clockwise on screen from the rightmost point.
QRect dashedCircle(const Raster &raster, long long cx, long long cy, long long r, QRgb colour,
                   std::span<const int> dashes)
{
    constexpr double Kappa = 0.5522847498;
    const double x = double(cx - r), y = double(cy - r), w = double(2 * r), h = w;
    const double w2 = w / 2, w2k = w2 * Kappa, h2 = h / 2, h2k = h2 * Kappa;
    const QPointF start(x + w, y + h2);
    const QPointF curves[12] = {
        {x + w, y + h2 + h2k}, {x + w2 + w2k, y + h}, {x + w2, y + h},       {x + w2 - w2k, y + h},
        {x, y + h2 + h2k},     {x, y + h2},           {x, y + h2 - h2k},     {x + w2 - w2k, y},
        {x + w2, y},           {x + w2 + w2k, y},     {x + w, y + h2 - h2k}, {x + w, y + h2},
    };
    DashedOutline outline(raster, colour, dashes);
    outline.closeWith(curves[10].x(), curves[10].y(), curves[11].x(), curves[11].y());
    QPointF from = start;
    for (int k = 0; k < 12; k += 3) {
        outline.cubic(from, curves[k], curves[k + 1], curves[k + 2]);
        from = curves[k + 2];
    }
    return outline.bounds();
}

} // namespace prismora::raster_detail
