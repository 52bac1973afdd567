// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "picture.h"
#include "raster.h"
#include "surface.h"

#include <memory>
#include <span>
#include <vector>

namespace prismora {

class BandPool;

// Draws on a Picture with the program's own rasteriser (raster.h), writing straight into the
// image's pixels: one-pixel aliased lines, dash patterns and circles within a pixel of what
// PainterSurface draws, at a fraction of the cost.
//
// Between beginBatch() and endBatch() the drawing is held back; a large batch is then drawn by
// several threads at once, each confined to its own band of rows and drawing the whole batch in
// its order there, which puts down the very same pixels. The calling thread takes part and
// endBatch() returns when the picture is complete.
class RasterSurface : public Surface
{
public:
    explicit RasterSurface(Picture &picture);
    ~RasterSurface() override;

    double scaleWidth() const override { return m_picture.scaleWidth(); }
    double scaleHeight() const override { return m_picture.scaleHeight(); }
    void clear() override;

    void setDrawStyle(DrawStyle style) override { m_drawStyle = style; }
    void setFillStyle(FillStyle style) override { m_fillStyle = style; }
    void setFillColour(Colour colour) override { m_fillColour = colour; }

    void line(double x1, double y1, double x2, double y2, Colour colour) override;
    void circle(double x, double y, double radius, Colour colour) override;

    void beginBatch() override;
    void endBatch() override;

    // Up to `threads` threads (the calling one among them) draw a batch whose pixels are
    // estimated at `minPixels` or more, in twice as many bands; smaller ones are drawn on the
    // calling thread alone, as every batch is with one thread. By default one thread per core,
    // up to four.
    void setBanding(int threads, long long minPixels);
    // How many bands drew the last batch.
    int lastBands() const { return m_lastBands; }

private:
    struct Shape
    {
        enum Kind { Line, Outline, Disc } kind;
        QPoint start{}, end{}; // Line: its ends
        QPoint centre{};       // Outline, Disc
        int radius = 0;        // Outline, Disc
        QRgb colour = 0;
        std::span<const int> dashes{};           // Line, Outline: the dash pattern; empty for solid
        DiscEdge edge = DiscEdge::WithinOutline; // Disc: how it meets its outline
    };

    int toPixels(double twips) const;
    void put(const Shape &shape);
    QRect draw(const Shape &shape, const Raster &raster) const;
    void markChanged(const Shape &shape, const QRect &changed);
    // Sets only the dirty tiles, as a band's thread may.
    void markTiles(const Shape &shape, const QRect &changed) const;
    long long estimatedPixels(const Shape &shape) const;

    Picture &m_picture;
    DrawStyle m_drawStyle = DrawStyle::Solid;
    FillStyle m_fillStyle = FillStyle::Transparent;
    Colour m_fillColour = Black;

    bool m_batchOpen = false;
    std::vector<Shape> m_queued;
    int m_threads; // drawing a large batch, the calling one among them
    long long m_minPixels;
    int m_lastBands = 0;
    std::unique_ptr<BandPool> m_pool;
};

} // namespace prismora
