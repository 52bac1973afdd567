#pragma once

#include "figures.h"
#include "random.h"

#include <vector>

namespace prismora {

// The random draws of the costliest batch: 22 layers, a long reach growing every layer, the
// widest spin and the largest rings, in the given mode and draw style.
inline std::vector<float> worstCaseDraws(Mode mode, DrawStyle style)
{
    const int styleNumber = int(style);
    return {
        0.99f,                             // Layers: 22
        0.99f,                             // Spin: nearly pi / Segments
        (float(int(mode)) + 0.5f) / 3.0f,        // mode
        styleNumber == 6 ? 0.99f : float(styleNumber) / 6.0f, // draw style
        0.9f, 0.8f,                        // Angle1, Angle2
        0.99f, 0.05f,                      // Reach1, Reach2: chords reach across the figure
        0.2f, 0.5f, 0.8f,                  // r, g, b
        0.99f, 0.5f,                       // ReachGrowth1, ReachGrowth2
        0.5f, 0.3f,                        // AngleGrowth1, AngleGrowth2
        0.99f,                             // RingGrowth: rings stay large
        0.99f,                             // Ring: the largest start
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
