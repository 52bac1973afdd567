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

// Margin in whole pixels, rounded outwards.
constexpr long long WholeMargin = (long long)Margin + ((long long)Margin < Margin ? 1 : 0);
// Along one tile's stretch a line lies between the floors at the stretch's ends and one more;
// the tiles marked across it reach this far below the lower floor and above the higher.
constexpr long long BelowFloors = WholeMargin;
constexpr long long AboveFloors = 1 + WholeMargin;
static_assert(BelowFloors == 3 && AboveFloors == 4);

// First and last pixel along one axis.
struct PixelRange
{
    long long first, last;
};

// A line seen along its major axis a (the one it runs further along) with the minor axis b
// across it: the exact line is b = b0 + (a - a0) * db / da, with da > 0 and |db| <= da. (The
// products stay far inside 64 bits: coordinates are at most RasterLimit away from the picture.)
struct AxisLine
{
    bool steep;
    long long a0, b0, da, db;

    AxisLine(QPoint from, QPoint to)
        : steep(std::abs(to.y() - from.y()) > std::abs(to.x() - from.x())), a0(major(from)),
          b0(minor(from)), da(major(to) - a0), db(minor(to) - b0)
    {
        if (da < 0) {
            da = -da;
            db = -db;
        }
    }

    long long major(QPoint p) const { return steep ? p.y() : p.x(); }
    long long minor(QPoint p) const { return steep ? p.x() : p.y(); }
    PixelRange along(const QRect &area) const
    {
        return steep ? PixelRange{area.top(), area.bottom()}
                     : PixelRange{area.left(), area.right()};
    }
    PixelRange across(const QRect &area) const
    {
        return steep ? PixelRange{area.left(), area.right()}
                     : PixelRange{area.top(), area.bottom()};
    }
    // The line's floor at `a`.
    long long floorAt(long long a) const { return b0 + floorDiv((a - a0) * db, da); }
};

// The line's floor at each tile's edge along its major axis, from `firstEdge` on, stepped from
// one edge to the next by whole numbers, so no stretch needs a division.
class TileEdges
{
public:
    TileEdges(const AxisLine &line, long long firstEdge)
        : m_da(line.da), m_step(floorDiv(Picture::DirtyTile * line.db, line.da)),
          m_stepRest(Picture::DirtyTile * line.db - m_step * line.da), m_edge(firstEdge)
    {
        const long long numerator = (firstEdge - line.a0) * line.db;
        m_floor = floorDiv(numerator, line.da);
        m_rest = numerator - m_floor * line.da;
        m_floor += line.b0;
    }

    long long edge() const { return m_edge; }
    long long floor() const { return m_floor; }
    void next()
    {
        m_edge += Picture::DirtyTile;
        m_floor += m_step;
        m_rest += m_stepRest;
        if (m_rest >= m_da) {
            m_rest -= m_da;
            ++m_floor;
        }
    }

private:
    long long m_da, m_step, m_stepRest;
    long long m_edge, m_floor = 0, m_rest = 0;
};

// Marks the tiles from pixel `low` to pixel `high` across the major axis, in the stretch whose
// first tile is `stretch`; one tile across moves a tile's index by `acrossStride`.
void markAcross(unsigned char *stretch, std::size_t acrossStride, long long low, long long high)
{
    if (low > high)
        return;
    for (long long t = low / Picture::DirtyTile; t <= high / Picture::DirtyTile; ++t)
        stretch[std::size_t(t) * acrossStride] = 1;
}

} // namespace

void Picture::markLineTiles(const QRect &changed, QPoint from, QPoint to)
{
    const QRect area = changed & m_image.rect();
    if (area.isEmpty())
        return;
    const AxisLine line(from, to);
    const PixelRange along = line.along(area), across = line.across(area);
    if (from == to || along.last - along.first < DirtyTile) {
        markTilesWithin(area);
        return;
    }
    // A tile's index is its row times the columns plus its column; along the major axis and
    // across it, one tile on moves the index by these.
    const std::size_t columns = std::size_t(m_tileColumns);
    const std::size_t alongStride = line.steep ? columns : 1;
    const std::size_t acrossStride = line.steep ? 1 : columns;
    // One stretch of the major axis per tile. Between its ends the line stays between their
    // floors and one more, since it is straight; the range marked across it takes in Margin
    // either side of that, rounded outwards, and is cut to the area.
    TileEdges edges(line, (along.first / DirtyTile + 1) * DirtyTile); // where stretches start
    long long startFloor = line.floorAt(along.first);
    for (long long start = along.first; start <= along.last;) {
        const long long stop = std::min(along.last, edges.edge() - 1);
        const long long stopFloor =
            stop == edges.edge() - 1 ? edges.floor() : line.floorAt(stop + 1);
        const long long low = std::max(across.first, std::min(startFloor, stopFloor) - BelowFloors);
        const long long high = std::min(across.last, std::max(startFloor, stopFloor) + AboveFloors);
        markAcross(m_dirtyTiles.data() + std::size_t(start / DirtyTile) * alongStride, acrossStride,
                   low, high);
        start = edges.edge();
        startFloor = edges.floor();
        edges.next();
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
