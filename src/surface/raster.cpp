#include "raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace prismora {

namespace {

long long floorDiv(long long n, long long d) // d > 0
{
    const long long q = n / d;
    return (n % d < 0) ? q - 1 : q;
}

long long clampCoordinate(long long v)
{
    return std::clamp<long long>(v, -RasterLimit, RasterLimit);
}

// Walks a dash pattern one step at a time, from any offset into it.
class Dasher
{
public:
    Dasher(std::span<const int> runs, long long offset) : m_runs(runs)
    {
        long long period = 0;
        for (const int run : runs) {
            if (run <= 0) { // a pattern with an empty run is drawn solid
                m_runs = {};
                return;
            }
            period += run;
        }
        if (m_runs.empty())
            return;
        offset %= period;
        while (offset >= m_runs[m_run])
            offset -= m_runs[m_run++];
        m_left = m_runs[m_run] - offset;
    }

    // Whether the current step is drawn; moves on to the next step.
    bool step()
    {
        if (m_runs.empty())
            return true;
        const bool on = m_run % 2 == 0;
        if (--m_left == 0) {
            m_run = (m_run + 1) % m_runs.size();
            m_left = m_runs[m_run];
        }
        return on;
    }

private:
    std::span<const int> m_runs;
    std::size_t m_run = 0;
    long long m_left = 0;
};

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
    QRect rect() const { return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom)); }
};

// A line stepped along its major axis `a`, the minor axis being `b`; Steep means a is y.
// The minor coordinate at major pixel i is the line's value at the pixel's centre, rounded
// down; an exact tie goes to the side of the end with the smaller major coordinate.
template <bool Steep>
QRect drawMajor(const Raster &raster, long long a0, long long b0, long long a1, long long b1,
                QRgb colour, std::span<const int> dashes)
{
    const long long majorSize = Steep ? raster.height : raster.width;
    const long long minorSize = Steep ? raster.width : raster.height;
    const bool forward = a0 < a1;
    const long long la = forward ? a0 : a1, lb = forward ? b0 : b1;
    const long long da = forward ? a1 - a0 : a0 - a1;
    const long long db = forward ? b1 - b0 : b0 - b1;
    const long long first = forward ? a0 : a0 - 1;
    const long long last = forward ? a1 - 1 : a1;
    const long long lo = std::max(std::min(first, last), 0LL);
    const long long hi = std::min(std::max(first, last), majorSize - 1);
    if (lo > hi)
        return {};
    const long long start = forward ? lo : hi;
    const long long count = hi - lo + 1;
    Dasher dasher(dashes, forward ? lo - first : first - hi);

    const long long denominator = 2 * da;
    const long long numerator = 2 * lb * da + db * (2 * (start - la) + 1) - (db > 0 ? 1 : 0);
    long long minor = floorDiv(numerator, denominator);
    long long rest = numerator - minor * denominator;
    const long long restStep = forward ? 2 * db : -2 * db;
    const int majorStep = forward ? 1 : -1;

    Bounds bounds;
    long long major = start;
    for (long long k = 0; k < count; ++k, major += majorStep) {
        if (dasher.step() && minor >= 0 && minor < minorSize) {
            const int x = int(Steep ? minor : major), y = int(Steep ? major : minor);
            raster.bits[y * raster.stride + x] = colour;
            bounds.add(x, y);
        }
        rest += restStep;
        if (rest >= denominator) {
            rest -= denominator;
            ++minor;
        } else if (rest < 0) {
            rest += denominator;
            --minor;
        }
    }
    return bounds.rect();
}

bool inside(const Raster &raster, long long x, long long y)
{
    return x >= 0 && y >= 0 && x < raster.width && y < raster.height;
}

// The first octant of a circle from (radius, 0) on, as the classic midpoint walk gives it.
void octant(int radius, std::vector<QPoint> &points)
{
    points.clear();
    int x = radius, y = 0, decision = 1 - radius;
    while (y <= x) {
        points.emplace_back(x, y);
        ++y;
        if (decision < 0) {
            decision += 2 * y + 1;
        } else {
            --x;
            decision += 2 * (y - x) + 1;
        }
    }
}

// The whole outline as offsets from the centre, in clockwise order from the rightmost pixel,
// each pixel once.
void clockwiseOutline(const std::vector<QPoint> &octant, std::vector<QPoint> &outline)
{
    outline.clear();
    auto add = [&outline](int dx, int dy) {
        if (outline.empty() || outline.back() != QPoint(dx, dy))
            outline.emplace_back(dx, dy);
    };
    const auto n = std::ssize(octant);
    for (auto k = 0; k < n; ++k) add(octant[k].x(), octant[k].y());
    for (auto k = n - 1; k >= 0; --k) add(octant[k].y(), octant[k].x());
    for (auto k = 0; k < n; ++k) add(-octant[k].y(), octant[k].x());
    for (auto k = n - 1; k >= 0; --k) add(-octant[k].x(), octant[k].y());
    for (auto k = 0; k < n; ++k) add(-octant[k].x(), -octant[k].y());
    for (auto k = n - 1; k >= 0; --k) add(-octant[k].y(), -octant[k].x());
    for (auto k = 0; k < n; ++k) add(octant[k].y(), -octant[k].x());
    for (auto k = n - 1; k >= 0; --k) add(octant[k].x(), -octant[k].y());
    while (outline.size() > 1 && outline.back() == outline.front())
        outline.pop_back();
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
    const long long x0 = clampCoordinate(from.x()), y0 = clampCoordinate(from.y());
    const long long x1 = clampCoordinate(to.x()), y1 = clampCoordinate(to.y());
    if (x0 == x1 && y0 == y1) {
        if (!inside(raster, x0, y0))
            return {};
        raster.bits[y0 * raster.stride + x0] = colour;
        return QRect(int(x0), int(y0), 1, 1);
    }
    if (std::abs(y1 - y0) > std::abs(x1 - x0))
        return drawMajor<true>(raster, y0, x0, y1, x1, colour, dashes);
    return drawMajor<false>(raster, x0, y0, x1, y1, colour, dashes);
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

    thread_local std::vector<QPoint> points, outline;
    octant(int(r), points);
    Bounds bounds;
    auto plot = [&](long long x, long long y) {
        if (inside(raster, x, y)) {
            raster.bits[y * raster.stride + x] = colour;
            bounds.add(int(x), int(y));
        }
    };
    if (dashes.empty()) {
        for (const QPoint p : points) {
            const long long x = p.x(), y = p.y();
            plot(cx + x, cy + y), plot(cx - x, cy + y), plot(cx + x, cy - y), plot(cx - x, cy - y);
            plot(cx + y, cy + x), plot(cx - y, cy + x), plot(cx + y, cy - x), plot(cx - y, cy - x);
        }
        return bounds.rect();
    }
    clockwiseOutline(points, outline);
    Dasher dasher(dashes, 0);
    for (const QPoint p : outline) {
        if (dasher.step())
            plot(cx + p.x(), cy + p.y());
    }
    return bounds.rect();
}

QRect fillDisc(const Raster &raster, QPoint centre, int radius, QRgb colour)
{
    const long long cx = clampCoordinate(centre.x()), cy = clampCoordinate(centre.y());
    const long long r = std::min<long long>(radius, RasterLimit);
    if (r <= 0)
        return {};
    // Row y is sampled along its top edge and pixel x at its middle:
    // (2 (x - cx) + 1)^2 + 4 (y - cy)^2 < 4 r^2.
    const long long top = std::max(cy - r + 1, 0LL);
    const long long bottom = std::min(cy + r - 1, raster.height - 1LL);
    Bounds bounds;
    for (long long y = top; y <= bottom; ++y) {
        const long long room = 4 * r * r - 4 * (y - cy) * (y - cy); // > 0
        // The largest odd u with u * u < room.
        long long u = (long long)std::sqrt(double(room));
        while (u * u >= room)
            --u;
        while ((u + 1) * (u + 1) < room)
            ++u;
        if (u % 2 == 0)
            --u;
        if (u < 1)
            continue;
        // 2 (x - cx) + 1 in [-u, u]  <=>  x in [cx - (u + 1) / 2, cx + (u - 1) / 2]
        const long long left = std::max(cx - (u + 1) / 2, 0LL);
        const long long right = std::min(cx + (u - 1) / 2, raster.width - 1LL);
        if (left > right)
            continue;
        std::uint32_t *row = raster.bits + y * raster.stride;
        std::fill(row + left, row + right + 1, colour);
        bounds.add(int(left), int(y));
        bounds.add(int(right), int(y));
    }
    return bounds.rect();
}

} // namespace prismora
