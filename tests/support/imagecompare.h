// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QList>
#include <QPoint>

#include <algorithm>
#include <cmath>

// How far apart two drawings of the same thing on the same background are. A pixel is drawn
// when it differs from the background.
struct Agreement
{
    qint64 drawnA = 0, drawnB = 0;
    // Drawn pixels of one with no drawn pixel of the other within one pixel of them. A pixel on
    // the picture's edge has one near it in any case: the other's may lie just beyond the edge.
    qint64 farA = 0, farB = 0;
    QPoint firstFar{-1, -1};

    bool near() const { return farA == 0 && farB == 0; }
    QString describe() const
    {
        return QString("drawn %1 / %2, far %3 / %4, first far pixel %5,%6")
            .arg(drawnA)
            .arg(drawnB)
            .arg(farA)
            .arg(farB)
            .arg(firstFar.x())
            .arg(firstFar.y());
    }
};

inline bool drawnNear(const QImage &image, int x, int y, QRgb background)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height() ||
                image.pixel(nx, ny) != background)
                return true;
        }
    return false;
}

// Compares two images of the same size drawn on the same background.
inline Agreement compareDrawings(const QImage &a, const QImage &b, QRgb background)
{
    Agreement result;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool inA = a.pixel(x, y) != background, inB = b.pixel(x, y) != background;
            result.drawnA += inA;
            result.drawnB += inB;
            const bool farA = inA && !inB && !drawnNear(b, x, y, background);
            const bool farB = inB && !inA && !drawnNear(a, x, y, background);
            result.farA += farA;
            result.farB += farB;
            if ((farA || farB) && result.firstFar.x() < 0)
                result.firstFar = QPoint(x, y);
        }
    return result;
}

// The drawn pixels of an image, in no particular order.
inline QList<QPoint> drawnPixels(const QImage &image, QRgb background)
{
    QList<QPoint> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                pixels << QPoint(x, y);
    return pixels;
}

// The on/off runs, starting with an on run, of the pixels of colour `drawn` on the line of
// `length` pixels from `from` in steps of `step`.
inline QList<int> runsOnLine(const QImage &image, QPoint from, QPoint step, int length, QRgb drawn)
{
    QList<int> runs;
    bool on = true;
    int run = 0;
    for (int k = 0; k < length; ++k) {
        const bool isDrawn = image.pixel(from + k * step) == drawn;
        if (isDrawn != on) {
            runs << run;
            on = isDrawn;
            run = 0;
        }
        ++run;
    }
    runs << run;
    return runs;
}

// The on/off runs of a dashed outline whose drawn pixels are given in the order a pen travels,
// starting with an on run: pixels next to each other (within one pixel) belong to one run, and
// a jump of n pixels (the larger of its two distances) is a gap of n - 1.
inline QList<int> runsAlong(const QList<QPoint> &path)
{
    QList<int> runs;
    if (path.isEmpty())
        return runs;
    int on = 1;
    for (qsizetype i = 1; i < path.size(); ++i) {
        const QPoint d = path[i] - path[i - 1];
        const int jump = std::max(std::abs(d.x()), std::abs(d.y()));
        if (jump <= 1) {
            ++on;
            continue;
        }
        runs << on << jump - 1;
        on = 1;
    }
    runs << on;
    return runs;
}

// The drawn pixels of a circle outline around `centre`, clockwise on the screen from the
// rightmost.
inline QList<QPoint> clockwiseFromRight(const QImage &image, QPoint centre, QRgb background)
{
    QList<QPoint> pixels = drawnPixels(image, background);
    const auto angle = [centre](QPoint p) {
        const double a = std::atan2(double(p.y() - centre.y()), double(p.x() - centre.x()));
        return a < 0 ? a + 2 * M_PI : a;
    };
    std::sort(pixels.begin(), pixels.end(),
              [&](QPoint p, QPoint q) { return angle(p) < angle(q); });
    return pixels;
}
