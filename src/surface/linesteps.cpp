// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linesteps.h"

#include <cstdlib>

namespace prismora {

// With D = |major length| and B = |minor length|, column j from the low end is where the line
// has moved floor((2j + 1) B / 2D) pixels along the minor axis. Travelling up the major axis,
// step k is column j = k; travelling down, it is column D - 1 - k, which lies
// ceil((2k + 1) B / 2D) pixels from the first (high) end. In whole numbers both are
// floor((lead + k rise) / run) with rise = 2B, run = 2D and lead = B, or B + 2D - 1 for the
// rounding up.
LineSteps lineSteps(QPoint from, QPoint to)
{
    const long long dx = (long long)to.x() - from.x(), dy = (long long)to.y() - from.y();
    LineSteps steps;
    steps.steep = std::llabs(dy) > std::llabs(dx);
    const long long da = steps.steep ? dy : dx, db = steps.steep ? dx : dy;
    const long long a1 = steps.steep ? from.y() : from.x();
    steps.count = std::llabs(da);
    steps.majorDir = da > 0 ? 1 : -1;
    steps.major0 = da > 0 ? a1 : a1 - 1; // the column after the first end, or the one before
    steps.minor0 = steps.steep ? from.x() : from.y();
    steps.minorDir = db < 0 ? -1 : 1;
    steps.rise = 2 * std::llabs(db);
    steps.run = 2 * steps.count;
    steps.lead = std::llabs(db) + (da < 0 ? steps.run - 1 : 0);
    return steps;
}

} // namespace prismora
