// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "random.h"
#include "surface.h"

namespace prismora {

// What a figure keeps from one batch to the next.
struct FigureState
{
    // When true, the next batch starts a new figure: it clears the surface and picks a new
    // symmetry and spoke length.
    bool NewFigure = true;
    // The rotational symmetry of the current figure: 6, 8, 10, 12 or 14.
    double Segments = 6;
    // The length of the figure's white spokes, in twips.
    double Radius = 0;
};

enum class Mode { Rings = 0, Chords = 1, Discs = 2 };

// The values one batch picked, for whoever wants to know what was drawn.
struct Batch
{
    int Layers = 0;
    Mode mode = Mode::Rings;
    DrawStyle drawStyle = DrawStyle::Solid;
    Colour BatchColour = 0;
    int layersDrawn = 0;
};

// The rosette's pi: the figures are drawn with this value rather than the library's.
inline constexpr double RosettePi = 3.1415926538;

// Draws one batch of the current figure on the surface, starting a new figure first when
// NewFigure is set. Every random number comes from `random`, which is reseeded from the clock at
// the start of the batch. The caller arms the timer for the next batch.
Batch DrawFigures(FigureState &figure, Surface &surface, RandomSource &random);

} // namespace prismora
