// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linesteps.h"

#include <cstdlib>

namespace prismora {

LineHalves lineSteps(QPoint from, QPoint to)
{
    const long long dx = (long long)to.x() - from.x(), dy = (long long)to.y() - from.y();
    LineSteps steps;
    steps.steep = std::llabs(dy) > std::llabs(dx);
    const long long da = steps.steep ? dy : dx, db = steps.steep ? dx : dy;
    const long long length = std::llabs(da);
    steps.majorDir = da > 0 ? 1 : -1;
    steps.major0 = steps.steep ? from.y() : from.x();
    steps.minor0 = steps.steep ? from.x() : from.y();
    steps.minorDir = db < 0 ? -1 : 1;
    steps.rise = 2 * std::llabs(db);
    steps.run = 2 * length;
    // The first half, up to the middle: ties round up, towards the middle.
    LineHalves halves{steps, steps};
    halves.near.first = 0;
    halves.near.last = length / 2;
    halves.near.lead = length;
    // The second half, after the middle: ties round down, back towards the middle.
    halves.far.first = length / 2 + 1;
    halves.far.last = length;
    halves.far.lead = length - 1;
    // A tie at the middle itself: an even length, and an odd number of minor moves in all.
    if (length % 2 == 0 && steps.rise % 4 == 2)
        halves.tieAtMiddle = length / 2;
    return halves;
}

} // namespace prismora
