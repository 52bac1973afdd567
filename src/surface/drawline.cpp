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
    void skip(long long steps)
    {
        rest += steps * rise;
        const long long moves = rest / run;
        rest -= moves * run;
        index += qsizetype(steps) * majorInc + qsizetype(moves) * minorInc;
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

// A dashed line, run by run: the drawn runs step pixel by pixel, the gaps are jumped over.
template <bool Steep>
void writeDashesCarefully(Pen<Steep> &pen, StepRange range, const DashMask &mask, QRgb colour,
                          ChangedSteps &changed)
{
    int phase = int(range.first % mask.period());
    for (long long k = range.first; k <= range.last;) {
        const long long n = std::min<long long>(mask.runLeft(phase), range.last - k + 1);
        if (mask.on(phase))
            writeRun<true>(pen, k, n, colour, changed);
        else
            pen.skip(n);
        k += n;
        phase += int(n); // never past the end of the run, so at most one period on
        if (phase >= mask.period())
            phase -= mask.period();
    }
}

// A dashed line, step by step: every step writes the colour, a drawn step to its pixel and a
// gap's step to a scratch word, the address chosen with the mask's bits rather than a branch, so
// a pattern of short runs costs no mispredicted branch at each run's end; span by span, so the
// phase is the inner loop's count. Every drawn step counts as changed.
template <bool Steep>
void writeDashesBlindly(Pen<Steep> &pen, StepRange range, const DashMask &mask, QRgb colour,
                        ChangedSteps &changed)
{
    const int span = mask.span();
    std::uint32_t scratch;
    int phase = int(range.first % span);
    for (long long k = range.first; k <= range.last;) {
        const int stop = int(std::min<long long>(span, phase + (range.last - k + 1)));
        for (int p = phase; p < stop; ++p, pen.step()) {
            const std::uintptr_t gap = mask.gapBits(p);
            const std::uintptr_t target = (reinterpret_cast<std::uintptr_t>(&pen.pixel()) & ~gap) |
                                          (reinterpret_cast<std::uintptr_t>(&scratch) & gap);
            *reinterpret_cast<std::uint32_t *>(target) = colour;
        }
        k += stop - phase;
        phase = 0;
    }
    const int firstPhase = int(range.first % mask.period());
    const long long from = range.first + mask.toNextOn(firstPhase);
    if (from <= range.last) {
        const int lastPhase = int((firstPhase + (range.last - range.first)) % mask.period());
        changed.add(from, range.last - mask.sinceLastOn(lastPhase));
    }
}

template <bool Steep>
ChangedSteps writeSteps(const LineSteps &steps, const Raster &raster, StepRange range,
                        const DashMask &mask, QRgb colour)
{
    // A line drawn again over itself (a spoke, say) changes little, so when its middle pixel
    // has its colour already, only the pixels that change count towards the area reported.
    const QPoint middle = steps.pointAt((range.first + range.last) / 2);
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
    const LineSteps steps = lineSteps(a, b);
    const StepRange range = writableSteps(steps, raster);
    if (range.empty())
        return {};
    const DashMask &mask = dashMask(dashes);
    const ChangedSteps changed = steps.steep
                                     ? writeSteps<true>(steps, raster, range, mask, colour)
                                     : writeSteps<false>(steps, raster, range, mask, colour);
    if (changed.first < 0)
        return {};
    const QPoint p = steps.pointAt(changed.first), q = steps.pointAt(changed.last);
    return QRect(QPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                 QPoint(std::max(p.x(), q.x()), std::max(p.y(), q.y())));
}

} // namespace prismora
