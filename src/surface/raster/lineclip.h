// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "linesteps.h"
#include "raster.h"

namespace prismora {

// The steps first to last (inclusive) of a line.
struct StepRange
{
    long long first = 0, last = -1;

    bool empty() const { return first > last; }
};

// The steps of `steps` (within its first to last) whose pixels the raster may be written at:
// every column, and the rows of its band. They are a single range, since the line is straight;
// worked out exactly from the stepping itself, so the pixels kept are the very ones the whole line
// draws there.
StepRange writableSteps(const LineSteps &steps, const Raster &raster);

} // namespace prismora
