// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The picture's dirty tiles: which DirtyTile-sized squares changed since the last repaint, marked
// along a line or a circle's outline rather than over its whole bounding box.

#include "picture.h"
#include "wholenumbers.h"

#include <algorithm>
#include <cmath>

namespace prismora {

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

// How far the pixels of a drawn line or circle may lie from the exact geometry, with room to
// spare: a line's pixel less than a pixel and a half from the line between its ends' corners,
// an outline's within a pixel of its circle.
constexpr double Margin = 2.5;

} // namespace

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
    // A tile's index is its row times the columns plus its column; along the major axis and
    // across it, one tile on moves the index by these.
    const std::size_t columns = std::size_t(m_tileColumns);
    const std::size_t alongStride = steep ? columns : 1, acrossStride = steep ? 1 : columns;
    unsigned char *const tiles = m_dirtyTiles.data();
    // One stretch of the major axis per tile. Between its ends the line stays between their
    // floors and one more, since it is straight; the minor range marked takes in Margin either
    // side of that, rounded outwards, and is cut to the area.
    for (long long start = majorFirst; start <= majorLast;) {
        const long long stop = std::min<long long>(majorLast, edge - 1);
        const long long stopFloor = stop == edge - 1 ? edgeFloor : floorAt(stop + 1);
        const long long low = std::max<long long>(minorFirst, std::min(startFloor, stopFloor) - 3);
        const long long high = std::min<long long>(minorLast, std::max(startFloor, stopFloor) + 4);
        if (low <= high) {
            unsigned char *tile = tiles + std::size_t(start / DirtyTile) * alongStride;
            for (long long t = low / DirtyTile; t <= high / DirtyTile; ++t)
                tile[std::size_t(t) * acrossStride] = 1;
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
