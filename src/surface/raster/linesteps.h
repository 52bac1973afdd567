// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "wholenumbers.h"

#include <QPoint>

namespace prismora {

// The pixels of a one-pixel line, in the order a pen travels from its first end to its second.
//
// Pixel (x, y) is the unit square [x, x + 1) x [y, y + 1), and a line's ends are its two end
// pixels' centres. The line advances along its longer axis, the major axis (x when both are as
// long), taking one pixel in each column (row, when steep) from its first end's to its second's,
// both included. In each column the line's pixel is the one whose middle lies nearest the line
// there, along the minor axis. Where the line passes exactly between two pixels the tie goes
// to the one nearer the line's middle, and a tie at the middle itself takes both pixels.
//
// The rule is the line's own geometry and nothing else, so it maps onto itself under every
// reflection about a row or column of pixel edges or pixel centres and every half turn about a
// pixel's corner or centre: the reflected line's pixels are the reflected pixels. A line and
// its reverse cover the same pixels, and lines along an axis or a diagonal keep exactly to
// their ends' row, column or diagonal.
//
// In whole numbers: step k (0 <= k <= D, with D = |major length| and B = |minor length|) has
// moved round(k B / D) pixels along the minor axis from the first end, a half rounded up
// (towards the middle) while 2k < D and down (again towards the middle) once 2k > D. With
// rise = 2B and run = 2D that is floor((lead + k rise) / run), lead = D in the first half and
// D - 1 in the second; at 2k = D both are drawn. So a line is stepped as two halves, each an
// exact midpoint stepper of its own lead, the first up to step D / 2 (rounded down) and the
// second from the step after it; a tie at the middle step adds the second half's pixel there.
struct LineSteps
{
    bool steep = false;   // y is the major axis
    long long first = 0;  // this half's first step
    long long last = -1;  // and its last
    long long major0 = 0; // major coordinate of step 0, the first end's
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

// The two halves of the line from the pixel `from` to the pixel `to`: two different points
// within +-RasterLimit. Both count their steps from `from`.
struct LineHalves
{
    LineSteps near, far;
    long long tieAtMiddle = -1; // the middle step, when it has a second pixel: far's there
};
LineHalves lineSteps(QPoint from, QPoint to);

} // namespace prismora
