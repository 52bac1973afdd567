// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "wholenumbers.h"

#include <QPoint>

namespace prismora {

// The pixels of a one-pixel line, in the order a pen travels from its first end to its second.
//
// Pixel (x, y) is the unit square [x, x + 1) x [y, y + 1), and a line's ends are the points
// with whole coordinates at its two end pixels' top left corners. The line advances along its
// longer axis, the major axis (x when both are as long), taking one pixel in each column (row,
// when steep) from its low end's (the end with the smaller major coordinate) up to, but not
// including, its high end's. In the j-th of those columns, at the column's middle, the line has
// moved (j + 1/2) |slope| pixels along the minor axis from the low end; its pixel is the low
// end's, moved on by the whole pixels of that. So a line is as many pixels long as its ends are
// apart along the major axis, two lines meeting end to end there do not overlap, a line and its
// reverse cover the same pixels (only the order differs), and lines along an axis or a diagonal
// keep exactly to their ends' row, column or diagonal.
//
// Step k (0 <= k < count) lies at majorAt(k), minorAt(k). The minor coordinate is a whole
// part and a remainder: each step adds `rise` to the remainder, and when that reaches `run`
// the pixel moves one along the minor axis (the midpoint method, in whole numbers only).
struct LineSteps
{
    bool steep = false;   // y is the major axis
    long long count = 0;  // steps, |major length|
    long long major0 = 0; // major coordinate of step 0
    int majorDir = 1;     // +1 or -1 per step
    long long minor0 = 0; // the first end's minor coordinate
    int minorDir = 1;     // the way the minor coordinate moves, +1 or -1
    long long rise = 0;   // 2 |minor length|
    long long run = 0;    // 2 |major length|; rise <= run
    long long lead = 0;   // the remainder's numerator at step 0

    long long majorAt(long long k) const { return major0 + k * majorDir; }
    // The number of whole minor moves made by step k, and what is left over in [0, run).
    long long movesAt(long long k) const { return floorDiv(lead + k * rise, run); }
    long long restAt(long long k) const { return lead + k * rise - movesAt(k) * run; }
    long long minorAt(long long k) const { return minor0 + minorDir * movesAt(k); }
    QPoint pointAt(long long k) const
    {
        const int a = int(majorAt(k)), b = int(minorAt(k));
        return steep ? QPoint(b, a) : QPoint(a, b);
    }
};

// The steps of the line from `from` to `to`: two different points within +-RasterLimit.
LineSteps lineSteps(QPoint from, QPoint to);

} // namespace prismora
