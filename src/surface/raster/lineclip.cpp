// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lineclip.h"

#include <algorithm>

namespace prismora {

namespace {

// The steps whose major coordinate lies in [low, high].
StepRange majorWithin(const LineSteps &s, long long low, long long high)
{
    if (s.majorDir > 0)
        return {low - s.major0, high - s.major0};
    return {s.major0 - high, s.major0 - low};
}

// The steps whose number of minor moves lies in [low, high]. The moves never fall as k
// grows: movesAt(k) >= low  <=>  lead + k rise >= low run, and
//       movesAt(k) <= high <=>  lead + k rise <= (high + 1) run - 1.
StepRange movesWithin(const LineSteps &s, long long low, long long high)
{
    if (s.rise == 0) {
        const long long moves = s.movesAt(0);
        return moves >= low && moves <= high ? StepRange{s.first, s.last} : StepRange{};
    }
    return {ceilDiv(low * s.run - s.lead, s.rise),
            floorDiv((high + 1) * s.run - 1 - s.lead, s.rise)};
}

} // namespace

StepRange writableSteps(const LineSteps &s, const Raster &raster)
{
    const long long columnsTo = raster.width - 1LL;
    const long long rowsFrom = raster.rowsFrom(), rowsTo = raster.rowsTo();
    const long long majorLow = s.steep ? rowsFrom : 0, majorHigh = s.steep ? rowsTo : columnsTo;
    const long long minorLow = s.steep ? 0 : rowsFrom, minorHigh = s.steep ? columnsTo : rowsTo;
    if (majorLow > majorHigh || minorLow > minorHigh)
        return {};
    const StepRange major = majorWithin(s, majorLow, majorHigh);
    const StepRange minor = s.minorDir > 0
                                ? movesWithin(s, minorLow - s.minor0, minorHigh - s.minor0)
                                : movesWithin(s, s.minor0 - minorHigh, s.minor0 - minorLow);
    return {std::max({s.first, major.first, minor.first}),
            std::min({s.last, major.last, minor.last})};
}

} // namespace prismora
