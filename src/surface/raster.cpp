// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "raster.h"

#include "rasterdetail.h"
#include "wholenumbers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <type_traits>
#include <vector>

namespace prismora {

using namespace raster_detail;

namespace {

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
        if (period == 0)
            return;
        int step = 0;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            std::fill_n(m_on.begin() + step, runs[k], k % 2 == 0);
            step += runs[k];
        }
        m_period = period;
        // The on/off entries go on for whole periods more, up to a span of at least MinSpan
        // steps where there is room: stepping a span at a time, a short pattern costs no
        // loop start every few steps.
        m_span = period;
        while (m_span < MinSpan && m_span + period <= int(m_on.size())) {
            std::copy_n(m_on.begin(), period, m_on.begin() + m_span);
            m_span += period;
        }
    }
    bool solid() const { return m_period == 0; }
    int period() const { return m_period; }
    // A whole number of periods.
    int span() const { return m_span; }
    // Whether the step at `phase` (below span()) is drawn.
    bool on(int phase) const { return m_on[std::size_t(phase)]; }
    // The steps from this one (below period()) to the end of its run, or of the period.
    int runLeft(int phase) const
    {
        int steps = 1;
        while (phase + steps < m_period && on(phase + steps) == on(phase))
            ++steps;
        return steps;
    }
    // The steps from this one (below period()) on to the first that is drawn.
    int toNextOn(int phase) const
    {
        int steps = 0;
        for (; !on(phase); ++steps)
            phase = phase + 1 == m_period ? 0 : phase + 1;
        return steps;
    }
    // The steps from this one (below period()) back to the last that was drawn.
    int sinceLastOn(int phase) const
    {
        int steps = 0;
        for (; !on(phase); ++steps)
            phase = phase == 0 ? m_period - 1 : phase - 1;
        return steps;
    }

private:
    static constexpr int MinSpan = 64;
    // Only the entries of the span are set and read. A mask is built once per pattern and
    // thread (see dashMask), so clearing the rest costs next to nothing.
    std::array<bool, 256> m_on{};
    int m_period = 0;
    int m_span = 0;
};

// The mask of the pattern this thread drew a line with last: a batch's lines mostly share one,
// and every band draws each line again.
const DashMask &dashMask(std::span<const int> runs)
{
    struct Last
    {
        std::array<int, 16> runs{};
        std::size_t count = 0;
        bool kept = false; // a longer pattern is built every time
        DashMask mask{{}};
    };
    thread_local Last last;
    if (!last.kept || !std::ranges::equal(runs, std::span(last.runs.data(), last.count))) {
        last.mask = DashMask(runs);
        last.kept = runs.size() <= last.runs.size();
        if (last.kept) {
            last.count = runs.size();
            std::ranges::copy(runs, last.runs.begin());
        }
    }
    return last.mask;
}

constexpr long long PrefetchSteps = 24;

template <bool Steep, bool Dashed>
QRect stepMajor(const Raster &raster, long long a1, long long b1, long long a2, long long b2,
                QRgb colour, const DashMask &mask)
{
    const MajorSteps steps = majorSteps(a1, b1, a2, b2);
    if (steps.empty())
        return {};
    const bool reversed = steps.reversed;
    const long long slope = steps.slope, first = steps.first, end = steps.end;
    long long minor = steps.minor;
    const long long count = end - first;

    // The writable range of each axis: every column, and the raster's band of rows.
    const long long majorLow = Steep ? raster.rowsFrom() : 0;
    const long long majorHigh = Steep ? raster.rowsTo() : raster.width - 1;
    const long long minorLow = Steep ? 0 : raster.rowsFrom();
    const long long minorHigh = Steep ? raster.width - 1 : raster.rowsTo();
    if (majorLow > majorHigh || minorLow > minorHigh)
        return {};
    // The pattern starts at the end the line was drawn from; steps before kFrom and from kTo on
    // lie outside that range along the major axis.
    const long long major0 = reversed ? end - 1 : first;
    const long long majorStep = reversed ? -1 : 1;
    const long long kFrom = std::max(0LL, reversed ? major0 - majorHigh : majorLow - major0);
    const long long kTo =
        std::min(count, reversed ? major0 - majorLow + 1 : majorHigh - major0 + 1);
    if (kFrom >= kTo)
        return {};
    const long long valueStep = reversed ? -slope : slope;
    const long long valueAt0 = reversed ? minor + (count - 1) * slope : minor;
    // The steps whose minor coordinate, value >> 16, is within its range too.
    const long long valueMin = minorLow << 16;
    const long long valueMax = ((minorHigh + 1) << 16) - 1;
    long long kStart = kFrom, kEnd = kTo - 1;
    if (valueStep > 0) {
        kStart = std::max(kStart, ceilDiv(valueMin - valueAt0, valueStep));
        kEnd = std::min(kEnd, floorDiv(valueMax - valueAt0, valueStep));
    } else if (valueStep < 0) {
        kStart = std::max(kStart, ceilDiv(valueAt0 - valueMax, -valueStep));
        kEnd = std::min(kEnd, floorDiv(valueAt0 - valueMin, -valueStep));
    } else if (valueAt0 < valueMin || valueAt0 > valueMax) {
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
    // The pixel of the step at `value` and `line`.
    auto pixelAt = [&]() {
        if constexpr (Steep) {
            // Each step of a steep line lands on another row, so on another cache line: ask
            // for the one a few rows ahead early, so that the misses overlap. (An address past
            // the picture is only a hint, and is worked out without pointer arithmetic that
            // would leave the image.)
            const long long ahead = (value + PrefetchSteps * valueStep) >> 16;
            const auto address = reinterpret_cast<std::uintptr_t>(line) +
                                 std::uintptr_t((PrefetchSteps * majorInc + ahead) * 4);
            __builtin_prefetch(reinterpret_cast<const void *>(address), 1);
            return line + (value >> 16);
        } else {
            return line + (value >> 16) * stride;
        }
    };
    // Draws the steps k .. k + n - 1. Unless careful, every pixel counts as changed, so the
    // steps need no bookkeeping of their own.
    auto drawRun = [&](auto carefulness, long long k, long long n) {
        constexpr bool Careful = decltype(carefulness)::value;
        if constexpr (!Careful) {
            if (firstChanged < 0)
                firstChanged = k;
            lastChanged = k + n - 1;
        }
        for (const long long stop = k + n; k < stop; ++k, value += valueStep, line += majorInc) {
            std::uint32_t *const pixel = pixelAt();
            if constexpr (Careful) {
                if (*pixel != colour) {
                    *pixel = colour;
                    if (firstChanged < 0)
                        firstChanged = k;
                    lastChanged = k;
                }
            } else {
                *pixel = colour;
            }
        }
    };
    if constexpr (Dashed) {
        const int period = mask.period();
        if (careful) {
            // Run by run: the drawn runs step pixel by pixel, the gaps are jumped over.
            int phase = int(kStart % period);
            for (long long k = kStart; k <= kEnd;) {
                const long long n = std::min<long long>(mask.runLeft(phase), kEnd - k + 1);
                if (mask.on(phase)) {
                    drawRun(std::true_type(), k, n);
                } else {
                    value += n * valueStep;
                    line += n * majorInc;
                }
                k += n;
                phase += int(n); // never past the end of the run, so at most one period
                if (phase >= period)
                    phase -= period;
            }
        } else {
            // Step by step, the pattern choosing between the pixel and a scratch word, so the
            // short runs of dots cost no branch at each of their ends; span by span, so the
            // phase is the inner loop's count.
            const int span = mask.span();
            std::uint32_t scratch;
            int phase = int(kStart % span);
            for (long long k = kStart; k <= kEnd;) {
                const int stop = int(std::min<long long>(span, phase + (kEnd - k + 1)));
                for (int p = phase; p < stop; ++p, value += valueStep, line += majorInc) {
                    std::uint32_t *const pixel = pixelAt();
                    *(mask.on(p) ? pixel : &scratch) = colour;
                }
                k += stop - phase;
                phase = 0;
            }
            // Every drawn pixel counts as changed: the range runs from the first step that
            // is on to the last, if any is.
            const int firstPhase = int(kStart % period);
            const long long from = kStart + mask.toNextOn(firstPhase);
            if (from <= kEnd) {
                firstChanged = from;
                lastChanged = kEnd - mask.sinceLastOn(int((firstPhase + (kEnd - kStart)) % period));
            }
        }
    } else if (careful) {
        drawRun(std::true_type(), kStart, kEnd - kStart + 1);
    } else {
        drawRun(std::false_type(), kStart, kEnd - kStart + 1);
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

Raster Raster::band(int top, int bottom) const
{
    Raster confined = *this;
    confined.firstRow = std::max(firstRow, top);
    confined.lastRow = std::min(lastRow, bottom);
    return confined;
}

int pixelFromTwips(double twips, double pixelsPerTwip)
{
    const double pixels = std::floor(twips * pixelsPerTwip + 0.5);
    if (std::isnan(pixels))
        return 0;
    return int(std::clamp(pixels, double(-RasterLimit), double(RasterLimit)));
}

int circleRadiusInPixels(double radius, double pixelsPerTwip, DrawStyle style)
{
    const int pixels = pixelFromTwips(radius, pixelsPerTwip);
    return style == DrawStyle::InsideSolid ? std::max(0, pixels - 1) : pixels;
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
    const DashMask &mask = dashMask(dashes);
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

    // A pattern with an empty run is drawn solid, as a line draws it.
    if (!dashes.empty() && std::ranges::all_of(dashes, [](int run) { return run > 0; }))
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
    const long long top = std::max<long long>(cy - r, raster.rowsFrom());
    const long long bottom = std::min<long long>(cy + r, raster.rowsTo());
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
