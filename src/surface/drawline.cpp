// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing a line's pixels: the steps of linesteps.h, cut to the raster by lineclip.h, solid or
// with a dash pattern counted in steps from the line's first end.

#include "dashmask.h"
#include "lineclip.h"
#include "pixelbounds.h"
#include "prefetch.h"
#include "raster.h"

#include <algorithm>
#include <array>
#include <span>
#include <type_traits>

namespace prismora {

namespace {

// How many steps ahead a steep line asks for the row it will write.
constexpr long long PrefetchSteps = 24;

// Where a line's pen is: the index of its pixel in the raster and the remainder of its minor
// coordinate (see LineSteps).
template <bool Steep> struct Pen
{
    std::uint32_t *bits;
    qsizetype index;
    long long rest;
    long long rise, run;
    qsizetype majorInc, minorInc;
    qsizetype ahead; // from this pixel to the one about PrefetchSteps on

    Pen(const LineSteps &s, const Raster &raster, long long k)
        : bits(raster.bits), rest(s.restAt(k)), rise(s.rise), run(s.run),
          majorInc((Steep ? raster.stride : 1) * s.majorDir),
          minorInc((Steep ? 1 : raster.stride) * s.minorDir),
          ahead(PrefetchSteps * majorInc + (PrefetchSteps * rise + run / 2) / run * minorInc)
    {
        const QPoint p = s.pointAt(k);
        index = p.y() * raster.stride + p.x();
    }
    // The pixel under the pen. Each step of a steep line lands on another row, so on another
    // cache line: the one a few rows on is asked for early, so that the misses overlap.
    std::uint32_t &pixel() const
    {
        if constexpr (Steep)
            prefetchForWrite(reinterpret_cast<std::uintptr_t>(bits) +
                             std::uintptr_t(index + ahead) * sizeof(std::uint32_t));
        return bits[index];
    }
    void step()
    {
        rest += rise;
        const bool move = rest >= run;
        rest -= move ? run : 0;
        index += majorInc + (move ? minorInc : 0);
    }
    // A move by a fixed number of steps, worked out once so that it costs a step's work.
    struct Jump
    {
        qsizetype index;
        long long rest;
    };
    Jump jumpOf(long long steps) const
    {
        const long long along = steps * rise;
        return {qsizetype(steps) * majorInc + qsizetype(along / run) * minorInc, along % run};
    }
    void jump(const Jump &by)
    {
        rest += by.rest;
        const bool move = rest >= run;
        rest -= move ? run : 0;
        index += by.index + (move ? minorInc : 0);
    }
};

// The first and last step that changed a pixel; none while first < 0.
struct ChangedSteps
{
    long long first = -1, last = -1;

    void add(long long from, long long to)
    {
        if (first < 0)
            first = from;
        last = to;
    }
};

// Writes steps k to k + n - 1. Careful writers read each pixel and count only those that
// change; the others count every step, which spares reading before writing.
template <bool Careful, bool Steep>
void writeRun(Pen<Steep> &pen, long long k, long long n, QRgb colour, ChangedSteps &changed)
{
    if (!Careful && n > 0)
        changed.add(k, k + n - 1);
    for (const long long stop = k + n; k < stop; ++k, pen.step()) {
        std::uint32_t &pixel = pen.pixel();
        if constexpr (Careful) {
            if (pixel != colour) {
                pixel = colour;
                changed.add(k, k);
            }
        } else {
            pixel = colour;
        }
    }
}

// A dashed line over pixels that mostly have its colour already (a spoke drawn again, say),
// step by step: each step reads its pixel, and only a drawn step whose pixel differs writes and
// counts as changed. The test combines the two conditions without a branch between them, so
// the one branch left is the rarely taken write, and short runs cost no mispredicted branch.
template <bool Steep>
void writeDashesCarefully(Pen<Steep> &pen, StepRange range, const DashMask &mask, QRgb colour,
                          ChangedSteps &changed)
{
    const int span = mask.span();
    int phase = int(range.first % span);
    for (long long k = range.first; k <= range.last;) {
        const int stop = int(std::min<long long>(span, phase + (range.last - k + 1)));
        for (int p = phase; p < stop; ++p, ++k, pen.step()) {
            std::uint32_t &pixel = pen.pixel();
            if ((pixel != colour) & mask.on(p)) {
                pixel = colour;
                changed.add(k, k);
            }
        }
        phase = 0;
    }
}

// Steps from `phase` up to `stop` (within the mask's span), writing the colour at every step: a
// drawn step to its pixel and a gap's to a scratch word, the address chosen with the mask's bits
// rather than a branch, which a pattern of short runs would mispredict.
template <bool Steep>
void writeMasked(Pen<Steep> &pen, int phase, int stop, const DashMask &mask, QRgb colour)
{
    std::uint32_t scratch;
    for (int p = phase; p < stop; ++p, pen.step()) {
        const std::uintptr_t gap = mask.gapBits(p);
        const std::uintptr_t target = (reinterpret_cast<std::uintptr_t>(&pen.pixel()) & ~gap) |
                                      (reinterpret_cast<std::uintptr_t>(&scratch) & gap);
        *reinterpret_cast<std::uint32_t *>(target) = colour;
    }
}

// Whole periods of a dash pattern, run by run: a drawn run steps pixel by pixel, a gap is
// jumped over at the cost of one step, so a pattern with long gaps (dots) costs about its drawn
// steps only. The runs' lengths repeat every period, so their loops' ends are foreseeable.
template <bool Steep>
void writePeriods(Pen<Steep> &pen, long long periods, std::span<const int> runs, QRgb colour)
{
    std::array<typename Pen<Steep>::Jump, 16> gaps;
    for (std::size_t i = 1; i < runs.size(); i += 2)
        gaps[i] = pen.jumpOf(runs[i]);
    for (long long m = 0; m < periods; ++m) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (i % 2 == 1) {
                pen.jump(gaps[i]);
                continue;
            }
            for (int n = runs[i]; n > 0; --n, pen.step())
                pen.pixel() = colour;
        }
    }
}

// A dashed line over pixels that do not have its colour yet: the steps before the first whole
// period and after the last are written step by step, the periods between run by run. Every
// drawn step counts as changed.
template <bool Steep>
void writeDashesBlindly(Pen<Steep> &pen, StepRange range, const DashMask &mask, QRgb colour,
                        ChangedSteps &changed)
{
    const int period = mask.period();
    const int firstPhase = int(range.first % period);
    const long long steps = range.last - range.first + 1;
    const long long head = std::min<long long>(steps, firstPhase == 0 ? 0 : period - firstPhase);
    writeMasked(pen, firstPhase, firstPhase + int(head), mask, colour);
    long long periods = (steps - head) / period;
    if (mask.runs().empty()) {
        for (; periods > 0; --periods)
            writeMasked(pen, 0, period, mask, colour);
    } else {
        writePeriods(pen, periods, mask.runs(), colour);
    }
    writeMasked(pen, 0, int((steps - head) % period), mask, colour);
    const long long from = range.first + mask.toNextOn(firstPhase);
    if (from <= range.last) {
        const int lastPhase = int((firstPhase + (range.last - range.first)) % period);
        changed.add(from, range.last - mask.sinceLastOn(lastPhase));
    }
}

template <bool Steep>
ChangedSteps writeSteps(const LineSteps &steps, const Raster &raster, StepRange range,
                        const DashMask &mask, QRgb colour)
{
    // A line drawn again over itself (a spoke, say) changes little, so when its middle pixel
    // has its colour already, only the pixels that change count towards the area reported.
    const QPoint middle = steps.pointAt(range.first + (range.last - range.first) / 2);
    const bool careful = raster.bits[middle.y() * raster.stride + middle.x()] == colour;
    Pen<Steep> pen(steps, raster, range.first);
    ChangedSteps changed;
    const long long n = range.last - range.first + 1;
    if (mask.solid() && careful)
        writeRun<true>(pen, range.first, n, colour, changed);
    else if (mask.solid())
        writeRun<false>(pen, range.first, n, colour, changed);
    else if (careful)
        writeDashesCarefully(pen, range, mask, colour, changed);
    else
        writeDashesBlindly(pen, range, mask, colour, changed);
    return changed;
}

QRect drawPoint(const Raster &raster, QPoint point, QRgb colour)
{
    Bounds bounds;
    putPixel(raster, point.x(), point.y(), colour, bounds);
    return bounds.rect();
}

// Writes the steps of one half of a line that the raster may be written at; returns the box
// around the pixels it changed.
QRect drawHalf(const Raster &raster, const LineSteps &steps, const DashMask &mask, QRgb colour)
{
    const StepRange range = writableSteps(steps, raster);
    if (range.empty())
        return {};
    const ChangedSteps changed = steps.steep
                                     ? writeSteps<true>(steps, raster, range, mask, colour)
                                     : writeSteps<false>(steps, raster, range, mask, colour);
    if (changed.first < 0)
        return {};
    const QPoint p = steps.pointAt(changed.first), q = steps.pointAt(changed.last);
    return QRect(QPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                 QPoint(std::max(p.x(), q.x()), std::max(p.y(), q.y())));
}

} // namespace

QRect drawLine(const Raster &raster, QPoint from, QPoint to, QRgb colour,
               std::span<const int> dashes)
{
    const QPoint a(int(clampCoordinate(from.x())), int(clampCoordinate(from.y())));
    const QPoint b(int(clampCoordinate(to.x())), int(clampCoordinate(to.y())));
    if (a == b)
        return drawPoint(raster, a, colour);
    // A line's pixels lie within the rows and columns of its ends: one wholly above, below or
    // beside the raster (or the band being drawn) needs no stepping set up.
    if (std::max(a.y(), b.y()) < raster.rowsFrom() || std::min(a.y(), b.y()) > raster.rowsTo() ||
        std::max(a.x(), b.x()) < 0 || std::min(a.x(), b.x()) >= raster.width)
        return {};
    LineHalves halves = lineSteps(a, b);
    const DashMask &mask = dashMask(dashes);
    // A dashed line's pattern runs up to its second end, which it leaves to what follows.
    if (!mask.solid())
        halves.far.last -= 1;
    return drawHalf(raster, halves.near, mask, colour) | drawHalf(raster, halves.far, mask, colour);
}

} // namespace prismora
