// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "picture.h"

#include "picturememory.h"

#include <algorithm>

namespace prismora {

// Keeps the drawing in one image, which is replaced whole when its size or the memory behind it
// changes. Both size setters go through replaceImage(), which carries the old pixels over and lays
// out a matching grid of dirty tiles. Changes are recorded twice, as a bounding rectangle and as
// tiles. Both follow the current image's size, so the new image must be in place before anything
// is marked.
QRgb toRgb(Colour colour)
{
    return qRgb(int(colour & 0xff), int((colour >> 8) & 0xff), int((colour >> 16) & 0xff));
}

Colour fromRgb(QRgb rgb)
{
    return Colour(qRed(rgb)) | Colour(qGreen(rgb)) << 8 | Colour(qBlue(rgb)) << 16;
}

Picture::Picture(QSize visibleSize, double pixelsPerTwip) : m_pixelsPerTwip(pixelsPerTwip)
{
    resize(visibleSize);
}

bool Picture::resize(QSize visibleSize)
{
    const QSize visible = visibleSize.expandedTo(QSize(1, 1));
    // Each axis grows by itself: a 100 x 80 image asked to show 60 x 120 becomes 100 x 120. The
    // constructor's call finds a null image, so it always allocates one.
    const QSize grown = m_image.size().expandedTo(visible);
    if (grown != m_image.size() && !replaceImage(grown))
        return false;
    m_visible = visible;
    return true;
}

bool Picture::fitTo(QSize visibleSize)
{
    const QSize visible = visibleSize.expandedTo(QSize(1, 1));
    if (visible != m_image.size() && !replaceImage(visible))
        return false;
    m_visible = visible;
    return true;
}

// A new image of `size` in the background colour, holding what of the old one fits in it; false,
// with the old image kept, when the memory for it is refused.
bool Picture::replaceImage(QSize size)
{
    QImage replacement = newPictureImage(size);
    if (replacement.isNull())
        return false;
    replacement.fill(toRgb(m_back));
    if (!m_image.isNull()) {
        const int rows = std::min(m_image.height(), size.height());
        const int rowBytes = std::min(m_image.width(), size.width()) * (m_image.depth() / 8);
        // Row by row, since the old image may lie in memory from moveInto() with another row
        // length.
        for (int y = 0; y < rows; ++y)
            std::copy_n(m_image.constScanLine(y), rowBytes, replacement.scanLine(y));
    }
    m_image = QImage();
    m_image = std::move(replacement);
    m_borrowed = false;
    // Rounded up, so a partial tile at the edge has its entry too: 100 pixels make (100 + 31) / 32
    // = 4 columns.
    m_tileColumns = (m_image.width() + DirtyTile - 1) / DirtyTile;
    m_dirtyTiles.assign(std::size_t(m_tileColumns) *
                            std::size_t((m_image.height() + DirtyTile - 1) / DirtyTile),
                        0);
    markDirty(m_image.rect());
    return true;
}

void Picture::moveInto(uchar *pixels, qsizetype bytesPerLine)
{
    // An image of its own over that memory, so that nothing else shares the image's data and
    // drawing never detaches it.
    m_image = QImage(pixels, m_image.width(), m_image.height(), bytesPerLine, m_image.format());
    m_borrowed = true;
}

bool Picture::moveHome()
{
    if (!m_borrowed)
        return true;
    QImage own = newPictureImage(m_image.size());
    if (own.isNull())
        return false;
    const qsizetype rowBytes = qsizetype(m_image.width()) * (m_image.depth() / 8);
    for (int y = 0; y < m_image.height(); ++y)
        std::copy_n(m_image.constScanLine(y), rowBytes, own.scanLine(y));
    m_image = std::move(own);
    m_borrowed = false;
    return true;
}

void Picture::setPixelsPerTwip(double pixelsPerTwip)
{
    // NaN fails this test as well, and zero would make scaleWidth() and scaleHeight() divide by
    // it.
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
    // copy() gives the snapshot pixels of its own, so holding one never makes the picture detach
    // when it is drawn on.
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

} // namespace prismora
