// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "surface.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <vector>

namespace prismora {

QRgb toRgb(Colour colour);
Colour fromRgb(QRgb rgb);

// The persistent picture: an image in device pixels that keeps everything drawn until it is
// cleared. It grows with the visible area and never shrinks, so making the window smaller and
// larger again keeps the picture. It collects the area changed since the last repaint.
class Picture
{
public:
    // 1/15 device pixel per twip is 96 dpi at a device pixel ratio of 1.
    static constexpr double DefaultPixelsPerTwip = 1.0 / 15.0;

    explicit Picture(QSize visibleSize = QSize(1, 1), double pixelsPerTwip = DefaultPixelsPerTwip);

    // Sets the visible area in device pixels; grows the image to cover it, painting new parts
    // in the background colour. Returns false, changing nothing, when the memory for a larger
    // image is refused.
    bool resize(QSize visibleSize);
    // Sets the visible area and makes the image just that large: what lies inside it is kept,
    // and the memory of a larger image goes back to the system. For a view that starts a new
    // figure when its size changes, so that nothing beyond its size is worth keeping. Returns
    // false, changing nothing, when the memory for the new image is refused.
    bool fitTo(QSize visibleSize);
    QSize visibleSize() const { return m_visible; }

    void setPixelsPerTwip(double pixelsPerTwip);
    double pixelsPerTwip() const { return m_pixelsPerTwip; }

    // The visible area's size in twips.
    double scaleWidth() const { return m_visible.width() / m_pixelsPerTwip; }
    double scaleHeight() const { return m_visible.height() / m_pixelsPerTwip; }

    Colour backColour() const { return m_back; }
    // Sets the background colour and erases the whole picture to it, even when it is unchanged.
    void setBackColour(Colour colour);
    // Paints the whole picture in the background colour.
    void clear();

    // The pixels, wherever they live. The image is never to be copied while its pixels lie in
    // memory that is not the picture's own: a copy shares them, and the next drawing would then
    // detach the picture into memory nobody shows.
    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }

    // Moves the pixels into `pixels`, memory of the caller's (a buffer the display reads) as
    // large as the image and laid out as it is, with `bytesPerLine` bytes a row, which must
    // already hold the very pixels the picture has. The picture draws there until it is moved
    // again, or until resize() or fitTo() change its size, which take it back into memory of its
    // own. The caller keeps that memory for as long, and moves the picture only while nothing
    // draws on it.
    void moveInto(uchar *pixels, qsizetype bytesPerLine);
    // Copies the pixels into memory of the picture's own, where they stay until moved again.
    // Returns false, changing nothing, when that memory is refused.
    bool moveHome();
    // Whether the pixels lie in the picture's own memory.
    bool isHome() const { return !m_borrowed; }

    // A copy of the visible part of the picture, in 32-bit RGB.
    QImage snapshot() const;

    // The area changed since takeDirty() or takeDirtyRegion() was last called, in device
    // pixels: as one rectangle, or as the tiles of DirtyTile pixels it touched, which follow
    // a rosette's shape more closely.
    void markDirty(const QRect &rect);
    // markDirty() in two halves, for drawing shared out among threads. The ...Tiles()
    // functions set only the dirty tiles, and may run on several threads at once as long as
    // each keeps to its own rows of tiles (its `changed` areas lie in rows of its own, from
    // and to multiples of DirtyTile); growDirty() then grows dirty() by what they changed, on
    // one thread. Within `changed`, markLineTiles() marks only the tiles along a one-pixel line
    // from `from` to `to`, and markCircleTiles() those along the outline of a circle of
    // `radius` around `centre`: a long slanted line dirties a narrow band of tiles rather than
    // its whole bounding box.
    void markTiles(const QRect &changed);
    void markLineTiles(const QRect &changed, QPoint from, QPoint to);
    void markCircleTiles(const QRect &changed, QPoint centre, int radius);
    void growDirty(const QRect &changed);
    QRect dirty() const { return m_dirty; }
    QRect takeDirty();
    QRegion takeDirtyRegion();

    static constexpr int DirtyTile = 32;

private:
    bool replaceImage(QSize size);
    void markTilesWithin(const QRect &area);

    QImage m_image;
    // The pixels lie in memory given by moveInto().
    bool m_borrowed = false;
    QSize m_visible;
    double m_pixelsPerTwip;
    Colour m_back = White;
    QRect m_dirty;
    std::vector<unsigned char> m_dirtyTiles; // one per tile of the image, row by row
    int m_tileColumns = 0;
};

} // namespace prismora
