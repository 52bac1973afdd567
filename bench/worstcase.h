// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "figures.h"
#include "random.h"

#include <vector>

namespace prismora {

// How far a worst-case batch reaches out.
enum class Reach {
    Longest, // one moving point starts at the rim and grows every layer, the other at the centre
    Middle,  // every draw after the layers, mode and style at one half
};

// The random draws of a batch of 22 layers in the given mode and draw style. With the longest
// reach it is the costliest batch there is: the widest spin, chords across the whole figure,
// the largest rings.
inline std::vector<float> worstCaseDraws(Mode mode, DrawStyle style, Reach reach = Reach::Longest)
{
    const int styleNumber = int(style);
    if (reach == Reach::Middle) {
        std::vector<float> draws(17, 0.5f);
        draws[0] = 0.99f; // Layers: 22
        draws[2] = (float(int(mode)) + 0.5f) / 3.0f;
        draws[3] = styleNumber == 6 ? 0.99f : float(styleNumber) / 6.0f;
        return draws;
    }
    return {
        0.99f,                                                // Layers: 22
        0.99f,                                                // Spin: nearly pi / Segments
        (float(int(mode)) + 0.5f) / 3.0f,                     // mode
        styleNumber == 6 ? 0.99f : float(styleNumber) / 6.0f, // draw style
        0.9f,
        0.8f, // Angle1, Angle2
        0.99f,
        0.05f, // Reach1, Reach2: chords reach across the figure
        0.2f,
        0.5f,
        0.8f, // r, g, b
        0.99f,
        0.5f, // ReachGrowth1, ReachGrowth2
        0.5f,
        0.3f,  // AngleGrowth1, AngleGrowth2
        0.99f, // RingGrowth: rings stay large
        0.99f, // Ring: the largest start
    };
}

// A figure of 14 segments whose spokes reach 0.9 of the half width, as a figure picked with the
// width as its base has.
inline FigureState worstCaseFigure(double scaleWidth)
{
    FigureState figure;
    figure.NewFigure = false;
    figure.Segments = 14;
    figure.Radius = 0.9 * scaleWidth / 2;
    return figure;
}

} // namespace prismora
