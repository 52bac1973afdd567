// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>

// How closely two renderings of the same drawing agree. A pixel is drawn when it differs from
// the background.
struct Agreement
{
    qint64 drawnA = 0, drawnB = 0;
    qint64 drawnEither = 0; // pixels drawn in at least one of the two
    qint64 exact = 0;       // of those, the pixels with the same colour in both
    // Drawn pixels of one with no pixel of the same colour within one pixel in the other.
    qint64 strayA = 0, strayB = 0;

    double exactShare() const { return drawnEither ? double(exact) / double(drawnEither) : 1.0; }
    QString describe() const
    {
        return QString("drawn %1 / %2, exact %3 of %4 (%5%), stray %6 / %7")
            .arg(drawnA)
            .arg(drawnB)
            .arg(exact)
            .arg(drawnEither)
            .arg(100.0 * exactShare(), 0, 'f', 2)
            .arg(strayA)
            .arg(strayB);
    }
};

inline bool hasColourNear(const QImage &image, int x, int y, QRgb colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < image.width() && ny < image.height() &&
                image.pixel(nx, ny) == colour)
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
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            const bool inA = pa != background, inB = pb != background;
            result.drawnA += inA;
            result.drawnB += inB;
            if (!inA && !inB)
                continue;
            ++result.drawnEither;
            result.exact += pa == pb;
            if (inA && pa != pb && !hasColourNear(b, x, y, pa))
                ++result.strayA;
            if (inB && pa != pb && !hasColourNear(a, x, y, pb))
                ++result.strayB;
        }
    return result;
}
