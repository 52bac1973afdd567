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
    // Goes on as the stepping of the same line with a lead lower by one.
    void lowerLead()
    {
        const bool back = rest == 0;
        rest += back ? run - 1 : -1;
        index -= back ? minorInc : 0;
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

// Writes the steps of `range` from where the pen stands, leaving it on the step after them.
template <bool Steep>
ChangedSteps writeSteps(Pen<Steep> &pen, StepRange range, const DashMask &mask, QRgb colour,
                        bool careful)
{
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

// The writable steps of a line's half: all of them when the whole line is.
StepRange stepsToWrite(const LineSteps &steps, const Raster &raster, bool whole)
{
    return whole ? StepRange{steps.first, steps.last} : writableSteps(steps, raster);
}

// A line drawn again over itself (a spoke, say) changes little, so when the pixel in the middle
// of its writable steps has its colour already, only the pixels that change count towards the
// area reported.
bool drawnOver(const LineHalves &halves, StepRange nearRange, StepRange farRange,
               const Raster &raster, QRgb colour)
{
    const long long first = nearRange.empty() ? farRange.first : nearRange.first;
    const long long last = farRange.empty() ? nearRange.last : farRange.last;
    const long long middle = first + (last - first) / 2;
    const QPoint p = nearRange.empty() || middle > nearRange.last ? halves.far.pointAt(middle)
                                                                  : halves.near.pointAt(middle);
    return raster.bits[p.y() * raster.stride + p.x()] == colour;
}

// Writes both halves of a line, and the second pixel of a tie at its middle. Where the first
// half is written up to its end and the second from its start, the pen goes on from one to the
// other, its remainder lowered by the one the second half's lead is lower. (One loop over the
// halves keeps a single call of the writers, which the compiler then builds into this one.)
template <bool Steep>
QRect drawHalves(const Raster &raster, const LineHalves &halves, bool whole, const DashMask &mask,
                 QRgb colour)
{
    const LineSteps *const steps[2] = {&halves.near, &halves.far};
    const StepRange ranges[2] = {stepsToWrite(halves.near, raster, whole),
                                 stepsToWrite(halves.far, raster, whole)};
    if (ranges[0].empty() && ranges[1].empty())
        return {};
    const bool careful = drawnOver(halves, ranges[0], ranges[1], raster, colour);
    const int firstHalf = ranges[0].empty() ? 1 : 0;
    Pen<Steep> pen(*steps[firstHalf], raster, ranges[firstHalf].first);
    // The first and last changed steps, and the halves they lie in: the line being straight,
    // their pixels span the box around everything it changed.
    ChangedSteps changed[2];
    for (int half = firstHalf; half < 2; ++half) {
        if (ranges[half].empty())
            continue;
        if (half == 1 && firstHalf == 0) {
            if (ranges[0].last == halves.near.last && ranges[1].first == halves.far.first)
                pen.lowerLead();
            else
                pen = Pen<Steep>(halves.far, raster, ranges[1].first);
        }
        changed[half] = writeSteps(pen, ranges[half], mask, colour, careful);
    }
    QRect box;
    const int from = changed[0].first >= 0 ? 0 : 1, to = changed[1].first >= 0 ? 1 : 0;
    if (changed[from].first >= 0) {
        const QPoint p = steps[from]->pointAt(changed[from].first);
        const QPoint q = steps[to]->pointAt(changed[to].last);
        box = QRect(QPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                    QPoint(std::max(p.x(), q.x()), std::max(p.y(), q.y())));
    }
    const long long tie = halves.tieAtMiddle;
    if (tie >= 0 && (mask.solid() || mask.on(int(tie % mask.period())))) {
        Bounds bounds;
        const QPoint p = halves.far.pointAt(tie);
        putPixel(raster, p.x(), p.y(), colour, bounds);
        box |= bounds.rect();
    }
    return box;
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
    // beside the raster (or the band being drawn) needs no stepping set up, and one with both
    // ends inside needs no clipping.
    if (std::max(a.y(), b.y()) < raster.rowsFrom() || std::min(a.y(), b.y()) > raster.rowsTo() ||
        std::max(a.x(), b.x()) < 0 || std::min(a.x(), b.x()) >= raster.width)
        return {};
    const bool whole = writable(raster, a.x(), a.y()) && writable(raster, b.x(), b.y());
    LineHalves halves = lineSteps(a, b);
    const DashMask &mask = dashMask(dashes);
    // A dashed line's pattern runs up to its second end, which it leaves to what follows.
    if (!mask.solid())
        halves.far.last -= 1;
    return halves.near.steep ? drawHalves<true>(raster, halves, whole, mask, colour)
                             : drawHalves<false>(raster, halves, whole, mask, colour);
}

} // namespace prismora
