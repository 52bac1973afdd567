// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rastersurface.h"

#include "bandpool.h"
#include "dashes.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace prismora {

namespace {

// Below this many pixels a batch costs less than waking the helpers and waiting for them.
constexpr long long DefaultMinPixels = 150'000;
constexpr int MaxThreads = 4;
// Bands per thread: the threads share them out as they go, so one that starts late or is held
// up leaves its bands to the others.
constexpr int BandsPerThread = 2;
// Bands thinner than this would leave each thread stepping through every shape for little.
constexpr int MinBandRows = 64;
// Bands start on rows of dirty tiles, each at least one row of tiles after the last.
static_assert(MinBandRows >= 2 * Picture::DirtyTile);

int defaultThreads()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 1, MaxThreads);
}

} // namespace

RasterSurface::RasterSurface(Picture &picture)
    : m_picture(picture), m_threads(defaultThreads()), m_minPixels(DefaultMinPixels)
{
}

RasterSurface::~RasterSurface() = default;

int RasterSurface::toPixels(double twips) const
{
    return pixelFromTwips(twips, m_picture.pixelsPerTwip());
}

void RasterSurface::clear()
{
    m_queued.clear(); // painted over anyway
    m_picture.clear();
}

void RasterSurface::line(double x1, double y1, double x2, double y2, Colour colour)
{
    if (m_drawStyle == DrawStyle::Invisible)
        return;
    put({.kind = Shape::Line,
         .start = QPoint(toPixels(x1), toPixels(y1)),
         .end = QPoint(toPixels(x2), toPixels(y2)),
         .colour = toRgb(colour),
         .dashes = dashPattern(m_drawStyle)});
}

void RasterSurface::circle(double x, double y, double radius, Colour colour)
{
    const bool filled = m_fillStyle == FillStyle::Solid;
    if (m_drawStyle == DrawStyle::Invisible && !filled)
        return;
    const QPoint centre(toPixels(x), toPixels(y));
    const int r = circleRadiusInPixels(radius, m_picture.pixelsPerTwip(), m_drawStyle);
    const std::span<const int> dashes = dashPattern(m_drawStyle);
    const DiscEdge edge = dashes.empty() ? DiscEdge::WithinOutline : DiscEdge::UnderOutline;
    if (filled)
        put({.kind = Shape::Disc,
             .centre = centre,
             .radius = r,
             .colour = toRgb(m_fillColour),
             .edge = edge});
    if (m_drawStyle != DrawStyle::Invisible)
        put({.kind = Shape::Outline,
             .centre = centre,
             .radius = r,
             .colour = toRgb(colour),
             .dashes = dashes});
}

void RasterSurface::put(const Shape &shape)
{
    if (m_batchOpen)
        m_queued.push_back(shape);
    else
        markChanged(shape, draw(shape, Raster::of(m_picture.image())));
}

QRect RasterSurface::draw(const Shape &shape, const Raster &raster) const
{
    switch (shape.kind) {
    case Shape::Line:
        return drawLine(raster, shape.start, shape.end, shape.colour, shape.dashes);
    case Shape::Outline:
        return drawCircle(raster, shape.centre, shape.radius, shape.colour, shape.dashes);
    case Shape::Disc:
        return fillDisc(raster, shape.centre, shape.radius, shape.colour, shape.edge);
    }
    return {};
}

void RasterSurface::markChanged(const Shape &shape, const QRect &changed)
{
    if (changed.isEmpty())
        return;
    m_picture.growDirty(changed);
    markTiles(shape, changed);
}

void RasterSurface::markTiles(const Shape &shape, const QRect &changed) const
{
    if (changed.isEmpty())
        return;
    switch (shape.kind) {
    case Shape::Line:
        m_picture.markLineTiles(changed, shape.start, shape.end);
        break;
    case Shape::Outline:
        m_picture.markCircleTiles(changed, shape.centre, shape.radius);
        break;
    case Shape::Disc:
        m_picture.markTiles(changed);
        break;
    }
}

long long RasterSurface::estimatedPixels(const Shape &shape) const
{
    const QSize size = m_picture.visibleSize();
    const long long across = size.width() + size.height();
    const long long r = shape.radius;
    switch (shape.kind) {
    case Shape::Line:
        return std::min<long long>(std::max(std::abs(qint64(shape.end.x()) - shape.start.x()),
                                            std::abs(qint64(shape.end.y()) - shape.start.y())),
                                   across);
    case Shape::Outline:
        return std::min(7 * r, 2 * across);
    case Shape::Disc:
        return std::min(3 * r * r, (long long)size.width() * size.height()) / 8;
    }
    return 0;
}

void RasterSurface::beginBatch()
{
    m_batchOpen = true;
}

void RasterSurface::endBatch()
{
    m_batchOpen = false;
    std::vector<Shape> shapes;
    shapes.swap(m_queued);
    // Handed back empty afterwards, so the next batch reuses its room.
    const auto handBack = qScopeGuard([&] {
        shapes.clear();
        m_queued.swap(shapes);
    });
    const Raster raster = Raster::of(m_picture.image());
    long long pixels = 0;
    for (const Shape &shape : shapes)
        pixels += estimatedPixels(shape);
    const int rows = m_picture.visibleSize().height();
    const int bands = pixels < m_minPixels || m_threads <= 1
                          ? 1
                          : std::min(m_threads * BandsPerThread, std::max(1, rows / MinBandRows));
    m_lastBands = shapes.empty() ? 0 : bands;
    if (bands <= 1) {
        for (const Shape &shape : shapes)
            markChanged(shape, draw(shape, raster));
        return;
    }
    if (!m_pool || m_pool->helpers() != m_threads - 1)
        m_pool = std::make_unique<BandPool>(m_threads - 1);
    // Each band marks the dirty tiles of what it changed itself: the bands begin and end on
    // the rows of tiles, so no two mark the same tile. The dirty area grows by what each band
    // changed on the calling thread, once every band is done.
    std::vector<QRect> changed(static_cast<std::size_t>(bands));
    const auto bandTop = [&](int band) {
        const int top = int(qint64(rows) * band / bands);
        return top / Picture::DirtyTile * Picture::DirtyTile;
    };
    m_pool->run(bands, [&](int band) {
        const int top = bandTop(band);
        const int bottom = band == bands - 1 ? raster.height - 1 : bandTop(band + 1) - 1;
        const Raster part = raster.band(top, bottom);
        QRect inBand;
        for (const Shape &shape : shapes) {
            const QRect area = draw(shape, part);
            markTiles(shape, area);
            inBand |= area;
        }
        changed[std::size_t(band)] = inBand;
    });
    for (const QRect &area : changed)
        m_picture.growDirty(area);
}

void RasterSurface::setBanding(int threads, long long minPixels)
{
    m_threads = std::clamp(threads, 1, 16);
    m_minPixels = std::max(0LL, minPixels);
}

} // namespace prismora
