// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Renders the program's icon with its own figure generator: a multicoloured rosette on a black
// square, drawn afresh at each size so its lines stay one pixel wide.
//
//   make-icons OUTPUT_DIR [SIZE...]   writes OUTPUT_DIR/prismora-SIZE.png for each size

#include "figures.h"
#include "paintersurface.h"
#include "scriptedrandom.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>

using namespace prismora;

static QImage renderIcon(int size)
{
    // The icon shows a figure 3000 twips across, whatever its size in pixels.
    Picture picture(QSize(size, size), size / 3000.0);
    picture.setBackColour(Black);
    PainterSurface surface(picture);
    // A fixed script: 12 segments, a full-width radius, then rings, chords and discs batches.
    ScriptedRandom random({0.45f, 0.9f});
    // Seventeen draws a batch: layers, spin, mode, style, two angles, two reaches, red, green,
    // blue, two reach growths, two angle growths, ring growth and ring.
    const std::vector<std::vector<float>> batches = {
        {0.9f, 0.8f, 0.1f, 0.01f, 0.5f, 0.6f, 0.9f, 0.3f, 0.95f, 0.1f, 0.6f, 0.5f, 0.5f, 0.5f, 0.5f,
         0.2f, 0.3f},
        {0.95f, 0.9f, 0.5f, 0.01f, 0.7f, 0.9f, 0.95f, 0.4f, 0.99f, 0.8f, 0.1f, 0.1f, 0.1f, 0.2f,
         0.1f, 0.3f, 0.2f},
        {0.5f, 0.6f, 0.8f, 0.01f, 0.5f, 0.4f, 0.55f, 0.7f, 0.1f, 0.9f, 0.9f, 0.5f, 0.5f, 0.5f, 0.5f,
         0.5f, 0.25f},
        {0.7f, 0.5f, 0.2f, 0.01f, 0.3f, 0.2f, 0.35f, 0.2f, 0.2f, 0.95f, 0.2f, 0.5f, 0.5f, 0.5f,
         0.5f, 0.5f, 0.1f},
    };
    FigureState figure;
    for (const auto &batch : batches) {
        random.append(batch);
        DrawFigures(figure, surface, random);
    }
    return picture.snapshot().convertToFormat(QImage::Format_ARGB32);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-icons OUTPUT_DIR [SIZE...]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QList<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {16, 22, 24, 32, 48, 64, 128, 256};
    for (const int size : sizes) {
        const QString name = out.filePath(QString("prismora-%1.png").arg(size));
        if (size < 8 || !renderIcon(size).save(name)) {
            std::fprintf(stderr, "make-icons: could not write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
