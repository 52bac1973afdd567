#include "raster.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace prismora {

namespace {

long long floorDiv(long long n, long long d) // d > 0
{
    const long long q = n / d;
    return (n % d < 0) ? q - 1 : q;
}

long long ceilDiv(long long n, long long d) // d > 0
{
    return -floorDiv(-n, d);
}

long long clampCoordinate(long long v)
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

// The on/off mask of a dash pattern, one entry per step of one period; solid when empty.
class DashMask
{
public:
    explicit DashMask(std::span<const int> runs)
    {
        int period = 0;
        for (const int run : runs) {
            if (run <= 0 || period + run > int(m_on.size()))
                return; // drawn solid
            period += run;
        }
        int step = 0;
        for (std::size_t k = 0; k < runs.size(); ++k)
            for (int i = 0; i < runs[k]; ++i) {
                m_on[std::size_t(step)] = k % 2 == 0;
                m_runLeft[std::size_t(step++)] = runs[k] - i;
            }
        m_period = period;
    }
    bool solid() const { return m_period == 0; }
    int period() const { return m_period; }
    bool on(int phase) const { return m_on[std::size_t(phase)]; }
    // The steps from this one to the end of its run.
    int runLeft(int phase) const { return m_runLeft[std::size_t(phase)]; }

private:
    std::array<bool, 256> m_on{};
    std::array<int, 256> m_runLeft{};
    int m_period = 0;
};

// Cuts the line to the box [left, right] x [top, bottom]; false when nothing of it is left.
bool cutToBox(double &x1, double &y1, double &x2, double &y2, double left, double right, double top,
              double bottom, bool *endCut = nullptr)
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
constexpr long long PrefetchSteps = 24;

template <bool Steep, bool Dashed>
QRect stepMajor(const Raster &raster, long long a1, long long b1, long long a2, long long b2,
                QRgb colour, const DashMask &mask)
{
    const bool reversed = a1 > a2;
    if (reversed) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const long long slope = (b2 - b1) * 65536 / (a2 - a1);
    long long minor = b1 * 1024;
    const long long first = (a1 + 32) >> 6, end = (a2 + 32) >> 6;
    if (first == end)
        return {};
    minor += ((first * 64 + (slope > 0 ? 32 : 0) - a1) * slope) >> 6;
    const long long count = end - first;

    const long long majorSize = Steep ? raster.height : raster.width;
    const unsigned long long minorSize = Steep ? raster.width : raster.height;
    // The pattern starts at the end the line was drawn from; steps before kFrom and from kTo on
    // lie off the raster along the major axis.
    const long long major0 = reversed ? end - 1 : first;
    const long long majorStep = reversed ? -1 : 1;
    const long long kFrom = std::max(0LL, reversed ? major0 - (majorSize - 1) : -major0);
    const long long kTo = std::min(count, reversed ? major0 + 1 : majorSize - major0);
    if (kFrom >= kTo)
        return {};
    const long long valueStep = reversed ? -slope : slope;
    const long long valueAt0 = reversed ? minor + (count - 1) * slope : minor;
    // The steps whose minor coordinate, value >> 16, is on the raster too.
    const long long valueMax = (long long)(minorSize << 16) - 1;
    long long kStart = kFrom, kEnd = kTo - 1;
    if (valueStep > 0) {
        kStart = std::max(kStart, ceilDiv(-valueAt0, valueStep));
        kEnd = std::min(kEnd, floorDiv(valueMax - valueAt0, valueStep));
    } else if (valueStep < 0) {
        kStart = std::max(kStart, ceilDiv(valueAt0 - valueMax, -valueStep));
        kEnd = std::min(kEnd, floorDiv(valueAt0, -valueStep));
    } else if (valueAt0 < 0 || valueAt0 > valueMax) {
        return {};
    }
    if (kStart > kEnd)
        return {};

    long long value = valueAt0 + kStart * valueStep;
    const qsizetype stride = raster.stride;
    const qsizetype majorInc = (Steep ? stride : 1) * majorStep;
    std::uint32_t *line = raster.bits + (major0 + kStart * majorStep) * (Steep ? stride : 1);
    // A line drawn again over itself (a spoke, say) leaves little to show, so when its middle
    // pixel has its colour already, only the pixels that change count towards the area
    // reported. Otherwise every pixel counts, which spares reading each one before writing it.
    const long long middle = (kStart + kEnd) / 2;
    const long long middleMinor = (valueAt0 + middle * valueStep) >> 16;
    const long long middleMajor = major0 + middle * majorStep;
    const bool careful = raster.bits[Steep ? middleMajor * stride + middleMinor
                                           : middleMinor * stride + middleMajor] == colour;
    long long firstChanged = -1, lastChanged = -1;
    // Draws the steps k .. k + n - 1.
    auto drawRun = [&](long long k, long long n) {
        for (const long long stop = k + n; k < stop; ++k, value += valueStep, line += majorInc) {
            std::uint32_t *pixel;
            if constexpr (Steep) {
                // Each step of a steep line lands on another row, so on another cache line:
                // ask for the one a few rows ahead early, so that the misses overlap. (An
                // address past the picture is only a hint, and is worked out without pointer
                // arithmetic that would leave the image.)
                const long long ahead = (value + PrefetchSteps * valueStep) >> 16;
                const auto address = reinterpret_cast<std::uintptr_t>(line) +
                                     std::uintptr_t((PrefetchSteps * majorInc + ahead) * 4);
                __builtin_prefetch(reinterpret_cast<const void *>(address), 1);
                pixel = line + (value >> 16);
            } else {
                pixel = line + (value >> 16) * stride;
            }
            if (!careful || *pixel != colour) {
                *pixel = colour;
                if (firstChanged < 0)
                    firstChanged = k;
                lastChanged = k;
            }
        }
    };
    if constexpr (Dashed) {
        // Run by run: the drawn runs step pixel by pixel, the gaps are jumped over.
        int phase = int(kStart % mask.period());
        for (long long k = kStart; k <= kEnd;) {
            const long long n = std::min<long long>(mask.runLeft(phase), kEnd - k + 1);
            if (mask.on(phase)) {
                drawRun(k, n);
            } else {
                value += n * valueStep;
                line += n * majorInc;
            }
            k += n;
            phase += int(n); // never past the end of the run, so at most one period
            if (phase >= mask.period())
                phase -= mask.period();
        }
    } else {
        drawRun(kStart, kEnd - kStart + 1);
    }
    if (firstChanged < 0)
        return {};
    auto pointAt = [&](long long k) {
        const long long major = major0 + k * majorStep, b = (valueAt0 + k * valueStep) >> 16;
        return Steep ? QPoint(int(b), int(major)) : QPoint(int(major), int(b));
    };
    const QPoint p = pointAt(firstChanged), q = pointAt(lastChanged);
    return QRect(QPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                 QPoint(std::max(p.x(), q.x()), std::max(p.y(), q.y())));
}

bool inside(const Raster &raster, long long x, long long y);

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

// Cuts to a pixel's margin round the raster; false when nothing is left.
bool cutToRaster(const Raster &raster, double &x1, double &y1, double &x2, double &y2,
                 bool *endCut = nullptr);

void DashedOutline::closeWith(double x1, double y1, double x2, double y2)
{
    m_lastPixel = {-1, -1};
    if (!cutToRaster(m_raster, x1, y1, x2, y2))
        return;
    const long long fx1 = (long long)(x1 * 64), fy1 = (long long)(y1 * 64);
    const long long fx2 = (long long)(x2 * 64), fy2 = (long long)(y2 * 64);
    const bool steep = std::abs(fx2 - fx1) < std::abs(fy2 - fy1);
    long long a1 = steep ? fy1 : fx1, b1 = steep ? fx1 : fy1;
    long long a2 = steep ? fy2 : fx2, b2 = steep ? fx2 : fy2;
    if (!steep && a1 == a2)
        return;
    const bool swapped = a1 > a2;
    if (swapped) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const long long inc = (b2 - b1) * 65536 / (a2 - a1);
    long long b = b1 * 1024;
    const long long a = (a1 + 32) >> 6, as = (a2 + 32) >> 6;
    if (a == as)
        return;
    b += ((a * 64 + (inc > 0 ? 32 : 0) - a1) * inc) >> 6;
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

bool cutToRaster(const Raster &raster, double &x1, double &y1, double &x2, double &y2, bool *endCut)
{
    return cutToBox(x1, y1, x2, y2, -1, raster.width + 1, -1, raster.height + 1, endCut);
}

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

bool inside(const Raster &raster, long long x, long long y)
{
    return x >= 0 && y >= 0 && x < raster.width && y < raster.height;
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

Raster Raster::of(QImage &image)
{
    return Raster{reinterpret_cast<std::uint32_t *>(image.bits()), image.bytesPerLine() / 4,
                  image.width(), image.height()};
}

int pixelFromTwips(double twips, double pixelsPerTwip)
{
    const double pixels = std::floor(twips * pixelsPerTwip + 0.5);
    if (std::isnan(pixels))
        return 0;
    return int(std::clamp(pixels, double(-RasterLimit), double(RasterLimit)));
}

QRect drawLine(const Raster &raster, QPoint from, QPoint to, QRgb colour,
               std::span<const int> dashes)
{
    if (from == to) {
        if (!inside(raster, from.x(), from.y()))
            return {};
        std::uint32_t &pixel = raster.bits[from.y() * raster.stride + from.x()];
        if (pixel == colour)
            return {};
        pixel = colour;
        return QRect(from, QSize(1, 1));
    }
    double x1 = double(clampCoordinate(from.x())), y1 = double(clampCoordinate(from.y()));
    double x2 = double(clampCoordinate(to.x())), y2 = double(clampCoordinate(to.y()));
    // A pixel's margin round the raster, so the cut ends never land on a drawn pixel.
    if (!cutToBox(x1, y1, x2, y2, -1, raster.width + 1, -1, raster.height + 1))
        return {};
    const auto fixed = [](double v) { return (long long)(v * 64); };
    const long long fx1 = fixed(x1), fy1 = fixed(y1), fx2 = fixed(x2), fy2 = fixed(y2);
    const DashMask mask(dashes);
    if (std::abs(fx2 - fx1) < std::abs(fy2 - fy1)) {
        return mask.solid() ? stepMajor<true, false>(raster, fy1, fx1, fy2, fx2, colour, mask)
                            : stepMajor<true, true>(raster, fy1, fx1, fy2, fx2, colour, mask);
    }
    if (fx1 == fx2)
        return {};
    return mask.solid() ? stepMajor<false, false>(raster, fx1, fy1, fx2, fy2, colour, mask)
                        : stepMajor<false, true>(raster, fx1, fy1, fx2, fy2, colour, mask);
}

QRect drawCircle(const Raster &raster, QPoint centre, int radius, QRgb colour,
                 std::span<const int> dashes)
{
    const long long cx = clampCoordinate(centre.x()), cy = clampCoordinate(centre.y());
    const long long r = std::min<long long>(radius, RasterLimit);
    if (r <= 0)
        return {};
    const QRect box = boxAround(raster, cx, cy, r);
    if (box.isEmpty())
        return {};
    // A circle that passes outside every corner of the raster leaves no mark on it.
    const long long farX = std::max(cx, raster.width - 1 - cx) + 1;
    const long long farY = std::max(cy, raster.height - 1 - cy) + 1;
    if (r > 2 && farX * farX + farY * farY < (r - 2) * (r - 2))
        return {};

    if (!dashes.empty())
        return dashedCircle(raster, cx, cy, r, colour, dashes);
    Bounds bounds;
    auto plot = [&](long long x, long long y) {
        if (inside(raster, x, y)) {
            std::uint32_t &pixel = raster.bits[y * raster.stride + x];
            if (pixel != colour) {
                pixel = colour;
                bounds.add(int(x), int(y));
            }
        }
    };
    // The classic midpoint walk over one octant, from (r, 0) on, mirrored eight ways.
    long long x = r, y = 0, decision = 1 - r;
    while (y <= x) {
        plot(cx + x, cy + y), plot(cx - x, cy + y), plot(cx + x, cy - y), plot(cx - x, cy - y);
        plot(cx + y, cy + x), plot(cx - y, cy + x), plot(cx + y, cy - x), plot(cx - y, cy - x);
        ++y;
        if (decision < 0) {
            decision += 2 * y + 1;
        } else {
            --x;
            decision += 2 * (y - x) + 1;
        }
    }
    return bounds.rect();
}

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
    const long long top = std::max(cy - r, 0LL);
    const long long bottom = std::min(cy + r, raster.height - 1LL);
    Bounds bounds;
    for (long long y = top; y <= bottom; ++y) {
        const long long v = 2 * (y - cy) + rowShift;
        const long long room = 4 * r * r - v * v;
        if (room <= 1)
            continue;
        // The largest odd u with u * u < room.
        long long u = (long long)std::sqrt(double(room));
        while (u * u >= room)
            --u;
        while ((u + 1) * (u + 1) < room)
            ++u;
        if (u % 2 == 0)
            --u;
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
