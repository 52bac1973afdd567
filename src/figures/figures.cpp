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

} // namespace

Batch DrawFigures(FigureState &figure, Surface &surface, RandomSource &random)
{
    random.reseed();
    if (figure.NewFigure)
        startFigure(figure, surface, random);
    const double Segments = figure.Segments;
    const double Radius = figure.Radius;

    Batch batch;
    batch.Layers = int(wholePart(random.next() * 20.0)) + 3;
    const double Spin = (random.next() * RosettePi) / Segments;
    batch.mode = Mode(int(wholePart(random.next() * 3.0)));
    surface.setFillStyle(FillStyle::Transparent);
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    batch.drawStyle = DrawStyle(int(std::nearbyint(random.next() * 6.0)));
    surface.setDrawStyle(batch.drawStyle);
    double Angle1 = random.next() * Spin;
    double Angle2 = Angle1 - random.next() * Spin;
    double Reach1 = wholePart(random.next() * Radius);
    double Reach2 = wholePart(random.next() * Radius);
    const double r = wholePart(random.next() * 256.0);
    const double g = wholePart(random.next() * 256.0);
    const double b = wholePart(random.next() * 256.0);
    const Colour BatchColour = Colour(r + 256 * g + 65536 * b);
    batch.BatchColour = BatchColour;
    const double ReachGrowth1 = random.next() / 50.0 + 0.998;
    const double ReachGrowth2 = random.next() / 50.0 + 0.998;
    const double AngleGrowth1 = random.next() / 10.0 + 1;
    const double AngleGrowth2 = random.next() / 10.0 + 1;
    const double RingGrowth = random.next() / 10.0 + 0.9;
    double Ring = random.next() * 300.0 + 50;

    const int segmentCount = int(Segments);
    // The spokes point the same way in every layer: their sines and cosines are worked out
    // once per batch, from the same angles as the chords start from.
    std::vector<double> spokeSin, spokeCos;
    for (int j = 1; j <= segmentCount; ++j) {
        const double theta = 2 * RosettePi * j / Segments;
        spokeSin.push_back(std::sin(theta));
        spokeCos.push_back(std::cos(theta));
    }
    for (int layer = 1; layer <= batch.Layers; ++layer) {
        ++batch.layersDrawn;
        Ring *= RingGrowth;
        Angle1 *= AngleGrowth1;
        Angle2 *= AngleGrowth2;
        Reach1 *= ReachGrowth1;
        Reach2 *= ReachGrowth2;
        for (const int m : {-1, 1}) {
            for (int j = 1; j <= segmentCount; ++j) {
                const double cx = surface.scaleWidth() / 2;
                const double cy = surface.scaleHeight() / 2;
                const double theta = 2 * RosettePi * j / Segments;
                const double x1 = cx + Reach1 * std::sin(m * Angle1 + theta);
                const double y1 = cy + Reach1 * std::cos(m * Angle1 + theta);
                const double x2 = cx + Reach2 * std::sin(m * Angle2 + theta);
                const double y2 = cy + Reach2 * std::cos(m * Angle2 + theta);
                const std::size_t spoke = std::size_t(j - 1);
                surface.line(cx, cy, cx + Radius * spokeSin[spoke], cy + Radius * spokeCos[spoke],
                             White);
                if (batch.mode == Mode::Chords)
                    surface.line(x1, y1, x2, y2, BatchColour);
                if (batch.mode == Mode::Discs) {
                    surface.setFillColour(BatchColour);
                    surface.setFillStyle(FillStyle::Solid);
                    // A disc batch ends with this layer; its remaining segments still draw.
                    layer = batch.Layers;
                }
                if (batch.mode != Mode::Chords)
                    surface.circle(x1, y1, Ring, BatchColour);
            }
        }
    }
    return batch;
}

} // namespace prismora
