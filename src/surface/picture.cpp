// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "picture.h"

#include "wholenumbers.h"

#include <algorithm>
#include <cmath>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace prismora {

QRgb toRgb(Colour colour)
{
    return qRgb(int(colour & 0xff), int((colour >> 8) & 0xff), int((colour >> 16) & 0xff));
}

Colour fromRgb(QRgb rgb)
{
    return Colour(qRed(rgb)) | Colour(qGreen(rgb)) << 8 | Colour(qBlue(rgb)) << 16;
}

namespace {

#ifdef __linux__
constexpr std::size_t HugePage = 2 << 20;

struct Mapping
{
    void *start;
    std::size_t length;
};

void unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}
#endif

// A 32-bit image of the given size. A large one is laid out on huge pages where the system
// offers them: a steep line touches a new row, so a new page, with every pixel, and with small
// pages the address translations cost more than the drawing.
QImage newImage(QSize size)
{
#ifdef __linux__
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    if (bytes >= HugePage) {
        const std::size_t length = bytes + HugePage;
        void *start =
            mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (start != MAP_FAILED) {
            const auto address = reinterpret_cast<std::uintptr_t>(start);
            auto *aligned = reinterpret_cast<uchar *>((address + HugePage - 1) & ~(HugePage - 1));
            madvise(aligned, bytes, MADV_HUGEPAGE);
            auto *mapping = new Mapping{start, length};
            QImage image(aligned, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32,
                         unmap, mapping);
            if (image.isNull())
                delete mapping;
            if (!image.isNull())
                return image;
            munmap(start, length);
        }
    }
#endif
    return QImage(size, QImage::Format_RGB32);
}

} // namespace

Picture::Picture(QSize visibleSize, double pixelsPerTwip) : m_pixelsPerTwip(pixelsPerTwip)
{
    resize(visibleSize);
}

void Picture::resize(QSize visibleSize)
{
    m_visible = visibleSize.expandedTo(QSize(1, 1));
    const QSize grown = m_image.size().expandedTo(m_visible);
    if (grown == m_image.size())
        return;
    QImage larger = newImage(grown);
    larger.fill(toRgb(m_back));
    if (!m_image.isNull()) {
        const int stride = int(m_image.bytesPerLine());
        for (int y = 0; y < m_image.height(); ++y)
            std::copy_n(m_image.constScanLine(y), stride, larger.scanLine(y));
    }
    m_image = std::move(larger);
    m_tileColumns = (m_image.width() + DirtyTile - 1) / DirtyTile;
    m_dirtyTiles.assign(std::size_t(m_tileColumns) *
                            std::size_t((m_image.height() + DirtyTile - 1) / DirtyTile),
                        0);
    markDirty(m_image.rect());
}

void Picture::setPixelsPerTwip(double pixelsPerTwip)
{
    if (pixelsPerTwip > 0)
        m_pixelsPerTwip = pixelsPerTwip;
}

void Picture::setBackColour(Colour colour)
{
    m_back = colour & 0xffffff;
    clear();
}

void Picture::clear()
{
    m_image.fill(toRgb(m_back));
    markDirty(m_image.rect());
}

QImage Picture::snapshot() const
{
    return m_image.copy(QRect(QPoint(0, 0), m_visible));
}

void Picture::markDirty(const QRect &rect)
{
    growDirty(rect);
    markTiles(rect);
}

void Picture::growDirty(const QRect &changed)
{
    const QRect area = changed & m_image.rect();
    if (!area.isEmpty())
        m_dirty |= area;
}

void Picture::markTiles(const QRect &changed)
{
    const QRect area = changed & m_image.rect();
    if (!area.isEmpty())
        markTilesWithin(area);
}

void Picture::markTilesWithin(const QRect &area)
{
    const int left = area.left() / DirtyTile, right = area.right() / DirtyTile;
    for (int row = area.top() / DirtyTile; row <= area.bottom() / DirtyTile; ++row) {
        auto *tiles = m_dirtyTiles.data() + std::size_t(row) * std::size_t(m_tileColumns);
        std::fill(tiles + left, tiles + right + 1, 1);
    }
}

namespace {

// How far the pixels of a drawn line or circle may lie from the exact geometry: the rounding
// of their ends and slope, and a dashed circle's curves, with room to spare.
constexpr double Margin = 2.5;

} // namespace

void Picture::markDirtyLine(const QRect &changed, QPoint from, QPoint to)
{
    growDirty(changed);
    markLineTiles(changed, from, to);
}

void Picture::markLineTiles(const QRect &changed, QPoint from, QPoint to)
{
    const QRect area = changed & m_image.rect();
    if (area.isEmpty())
        return;
    const bool steep = std::abs(to.y() - from.y()) > std::abs(to.x() - from.x());
    const auto major = [steep](QPoint p) { return (long long)(steep ? p.y() : p.x()); };
    const auto minor = [steep](QPoint p) { return (long long)(steep ? p.x() : p.y()); };
    const int majorFirst = steep ? area.top() : area.left();
    const int majorLast = steep ? area.bottom() : area.right();
    const int minorFirst = steep ? area.left() : area.top();
    const int minorLast = steep ? area.right() : area.bottom();
    if (from == to || majorLast - majorFirst < DirtyTile) {
        markTilesWithin(area);
        return;
    }
    // The exact line: b = b0 + (a - a0) * db / da along the major axis a, with da > 0 and
    // |db| <= da. Its floor at a is b0 + floor((a - a0) * db / da), stepped from one tile's
    // edge to the next by whole numbers, so no stretch needs a division. (The products stay
    // far inside 64 bits: coordinates are at most RasterLimit away from the picture.)
    long long da = major(to) - major(from), db = minor(to) - minor(from);
    if (da < 0) {
        da = -da;
        db = -db;
    }
    const long long a0 = major(from), b0 = minor(from);
    const auto floorAt = [&](long long a) { return b0 + floorDiv((a - a0) * db, da); };
    const long long tileStep = floorDiv(DirtyTile * db, da);
    const long long tileRest = DirtyTile * db - tileStep * da;
    long long edge = (majorFirst / DirtyTile + 1) * DirtyTile; // where the next stretch starts
    long long edgeNumerator = (edge - a0) * db;
    long long edgeFloor = floorDiv(edgeNumerator, da);
    long long edgeRest = edgeNumerator - edgeFloor * da;
    edgeFloor += b0;
    long long startFloor = floorAt(majorFirst);
    // One stretch of the major axis per tile. Between its ends the line stays between their
    // floors and one more, since it is straight; the minor range marked takes in Margin either
    // side of that, rounded outwards, and is cut to the area.
    for (long long start = majorFirst; start <= majorLast;) {
        const long long stop = std::min<long long>(majorLast, edge - 1);
        const long long stopFloor = stop == edge - 1 ? edgeFloor : floorAt(stop + 1);
        const long long low = std::max<long long>(minorFirst, std::min(startFloor, stopFloor) - 3);
        const long long high = std::min<long long>(minorLast, std::max(startFloor, stopFloor) + 4);
        if (low <= high) {
            const std::size_t along = std::size_t(start / DirtyTile);
            const std::size_t lowTile = std::size_t(low / DirtyTile);
            const std::size_t highTile = std::size_t(high / DirtyTile);
            const std::size_t columns = std::size_t(m_tileColumns);
            if (steep) {
                unsigned char *tiles = m_dirtyTiles.data() + along * columns;
                for (std::size_t tile = lowTile; tile <= highTile; ++tile)
                    tiles[tile] = 1;
            } else {
                for (std::size_t tile = lowTile; tile <= highTile; ++tile)
                    m_dirtyTiles[tile * columns + along] = 1;
            }
        }
        start = edge;
        startFloor = edgeFloor;
        edge += DirtyTile;
        edgeFloor += tileStep;
        edgeRest += tileRest;
        if (edgeRest >= da) {
            edgeRest -= da;
            ++edgeFloor;
        }
    }
}

void Picture::markDirtyCircle(const QRect &changed, QPoint centre, int radius)
{
    growDirty(changed);
    markCircleTiles(changed, centre, radius);
}

void Picture::markCircleTiles(const QRect &changed, QPoint centre, int radius)
{
    const QRect area = changed & m_image.rect();
    if (area.isEmpty())
        return;
    const double slack = Margin + radius / 1024.0;
    const double outer = radius + slack, inner = std::max(0.0, radius - slack);
    const double cx = centre.x();
    // Row of tiles by row of tiles: the outline crosses it in at most two spans.
    for (int top = area.top(); top <= area.bottom();) {
        const int bottom = std::min(area.bottom(), (top / DirtyTile + 1) * DirtyTile - 1);
        const double dy1 = std::abs(double(top) - centre.y());
        const double dy2 = std::abs(double(bottom) - centre.y());
        const double nearest = top <= centre.y() && centre.y() <= bottom ? 0 : std::min(dy1, dy2);
        const double farthest = std::max(dy1, dy2);
        if (nearest <= outer) {
            const double reachOut = std::sqrt(outer * outer - nearest * nearest);
            const double reachIn =
                farthest >= inner ? 0 : std::sqrt(inner * inner - farthest * farthest);
            const auto span = [&](double from, double to) {
                const int low = std::max(area.left(), int(std::floor(from)));
                const int high = std::min(area.right(), int(std::ceil(to)));
                if (low <= high)
                    markTilesWithin(QRect(QPoint(low, top), QPoint(high, bottom)));
            };
            span(cx - reachOut, cx - reachIn);
            span(cx + reachIn, cx + reachOut);
        }
        top = bottom + 1;
    }
}

QRect Picture::takeDirty()
{
    std::fill(m_dirtyTiles.begin(), m_dirtyTiles.end(), 0);
    return std::exchange(m_dirty, QRect());
}

QRegion Picture::takeDirtyRegion()
{
    QRegion region;
    if (m_dirty.isEmpty())
        return region;
    // Runs of dirty tiles along each row of tiles within the dirty rectangle.
    const int left = m_dirty.left() / DirtyTile, right = m_dirty.right() / DirtyTile;
    for (int row = m_dirty.top() / DirtyTile; row <= m_dirty.bottom() / DirtyTile; ++row) {
        const auto *tiles = m_dirtyTiles.data() + std::size_t(row) * std::size_t(m_tileColumns);
        for (int column = left; column <= right;) {
            if (!tiles[column]) {
                ++column;
                continue;
            }
            const int start = column;
            while (column <= right && tiles[column])
                ++column;
            region +=
                QRect(start * DirtyTile, row * DirtyTile, (column - start) * DirtyTile, DirtyTile) &
                m_dirty;
        }
    }
    takeDirty();
    return region;
}

} // namespace prismora
