#include "picture.h"

#include <algorithm>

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
    const QRect area = rect & m_image.rect();
    if (area.isEmpty())
        return;
    m_dirty |= area;
    const int left = area.left() / DirtyTile, right = area.right() / DirtyTile;
    for (int row = area.top() / DirtyTile; row <= area.bottom() / DirtyTile; ++row) {
        auto *tiles = m_dirtyTiles.data() + std::size_t(row) * std::size_t(m_tileColumns);
        std::fill(tiles + left, tiles + right + 1, 1);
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
