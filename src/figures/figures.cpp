// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "figures.h"

#include <cmath>
#include <vector>

namespace prismora {

namespace {

double wholePart(double value)
{
    return std::floor(value);
}

void startFigure(FigureState &figure, Surface &surface, RandomSource &random)
{
    figure.NewFigure = false;
    figure.Segments = wholePart(random.next() * 5.0) * 2 + 6;
    const double u = random.next();
    const double base = u > 0.5 ? surface.scaleWidth() : surface.scaleHeight();
    figure.Radius = 0.9 * base / 2;
    surface.clear();
}

// The random choices of one batch, in the order they are drawn from the random source.
struct BatchPicks
{
    int Layers = 0;
    double Spin = 0;
    Mode mode = Mode::Rings;
    DrawStyle drawStyle = DrawStyle::Solid;
    double Angle1 = 0, Angle2 = 0;
    double Reach1 = 0, Reach2 = 0;
    Colour BatchColour = 0;
    double ReachGrowth1 = 0, ReachGrowth2 = 0;
    double AngleGrowth1 = 0, AngleGrowth2 = 0;
    double RingGrowth = 0;
    double Ring = 0;
};

// Makes the choices of one batch of `figure`, one random number each (three for the colour).
BatchPicks pickBatch(const FigureState &figure, RandomSource &random)
{
    BatchPicks picks;
    picks.Layers = int(wholePart(random.next() * 20.0)) + 3;
    picks.Spin = (random.next() * RosettePi) / figure.Segments;
    picks.mode = Mode(int(wholePart(random.next() * 3.0)));
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    picks.drawStyle = DrawStyle(int(std::nearbyint(random.next() * 6.0)));
    picks.Angle1 = random.next() * picks.Spin;
    picks.Angle2 = picks.Angle1 - random.next() * picks.Spin;
    picks.Reach1 = wholePart(random.next() * figure.Radius);
    picks.Reach2 = wholePart(random.next() * figure.Radius);
    const double r = wholePart(random.next() * 256.0);
    const double g = wholePart(random.next() * 256.0);
    const double b = wholePart(random.next() * 256.0);
    picks.BatchColour = Colour(r + 256 * g + 65536 * b);
    picks.ReachGrowth1 = random.next() / 50.0 + 0.998;
    picks.ReachGrowth2 = random.next() / 50.0 + 0.998;
    picks.AngleGrowth1 = random.next() / 10.0 + 1;
    picks.AngleGrowth2 = random.next() / 10.0 + 1;
    picks.RingGrowth = random.next() / 10.0 + 0.9;
    picks.Ring = random.next() * 300.0 + 50;
    return picks;
}

// Each layer grows from the last by the picked growths.
void grow(BatchPicks &picks)
{
    picks.Ring *= picks.RingGrowth;
    picks.Angle1 *= picks.AngleGrowth1;
    picks.Angle2 *= picks.AngleGrowth2;
    picks.Reach1 *= picks.ReachGrowth1;
    picks.Reach2 *= picks.ReachGrowth2;
}

// The directions of a figure's spokes, the same in every layer: their sines and cosines are
// worked out once per batch, from the same angles as the chords start from.
struct Spokes
{
    std::vector<double> sin, cos;

    explicit Spokes(double Segments)
    {
        for (int j = 1; j <= int(Segments); ++j) {
            const double theta = 2 * RosettePi * j / Segments;
            sin.push_back(std::sin(theta));
            cos.push_back(std::cos(theta));
        }
    }
};

// Draws one layer: every segment's spoke, and its chord, ring or disc, turned one way and then
// the other.
void drawLayer(const FigureState &figure, const BatchPicks &picks, const Spokes &spokes,
               Surface &surface)
{
    const double Segments = figure.Segments;
    const double Radius = figure.Radius;
    for (const int m : {-1, 1}) {
        for (int j = 1; j <= int(Segments); ++j) {
            const double cx = surface.scaleWidth() / 2;
            const double cy = surface.scaleHeight() / 2;
            const double theta = 2 * RosettePi * j / Segments;
            const double x1 = cx + picks.Reach1 * std::sin(m * picks.Angle1 + theta);
            const double y1 = cy + picks.Reach1 * std::cos(m * picks.Angle1 + theta);
            const double x2 = cx + picks.Reach2 * std::sin(m * picks.Angle2 + theta);
            const double y2 = cy + picks.Reach2 * std::cos(m * picks.Angle2 + theta);
            const std::size_t spoke = std::size_t(j - 1);
            surface.line(cx, cy, cx + Radius * spokes.sin[spoke], cy + Radius * spokes.cos[spoke],
                         White);
            if (picks.mode == Mode::Chords)
                surface.line(x1, y1, x2, y2, picks.BatchColour);
            if (picks.mode == Mode::Discs) {
                surface.setFillColour(picks.BatchColour);
                surface.setFillStyle(FillStyle::Solid);
            }
            if (picks.mode != Mode::Chords)
                surface.circle(x1, y1, picks.Ring, picks.BatchColour);
        }
    }
}

// Draws the layers of one batch and returns how many were drawn.
int drawLayers(const FigureState &figure, BatchPicks picks, Surface &surface)
{
    const Spokes spokes(figure.Segments);
    int layersDrawn = 0;
    for (int layer = 1; layer <= picks.Layers; ++layer) {
        ++layersDrawn;
        grow(picks);
        drawLayer(figure, picks, spokes, surface);
        if (picks.mode == Mode::Discs)
            break; // a disc batch ends with its first layer
    }
    return layersDrawn;
}

} // namespace

Batch DrawFigures(FigureState &figure, Surface &surface, RandomSource &random)
{
    random.reseed();
    if (figure.NewFigure)
        startFigure(figure, surface, random);
    const BatchPicks picks = pickBatch(figure, random);
    surface.setFillStyle(FillStyle::Transparent);
    surface.setDrawStyle(picks.drawStyle);

    Batch batch;
    batch.Layers = picks.Layers;
    batch.mode = picks.mode;
    batch.drawStyle = picks.drawStyle;
    batch.BatchColour = picks.BatchColour;
    batch.layersDrawn = drawLayers(figure, picks, surface);
    return batch;
}

} // namespace prismora
