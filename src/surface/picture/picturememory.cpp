// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "picturememory.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace prismora {

namespace {

#ifdef __linux__
// Images of at least this size, 2 MiB, get their own anonymous mapping on Linux, which QImage
// hands to unmap() when its last user is gone. Smaller images, and those whose mapping fails, use
// QImage's own allocation.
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

} // namespace

QImage newPictureImage(QSize size)
{
#ifdef __linux__
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    if (bytes >= HugePage) {
        // The extra page is room for rounding the start up: an address 4 KiB past a boundary moves
        // on by 2 MiB - 4 KiB, and `bytes` still fit behind it.
        const std::size_t length = bytes + HugePage;
        void *start =
            mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (start != MAP_FAILED) {
            const auto address = reinterpret_cast<std::uintptr_t>(start);
            auto *aligned = reinterpret_cast<uchar *>((address + HugePage - 1) & ~(HugePage - 1));
            madvise(aligned, bytes, MADV_HUGEPAGE);
            // Keeps the start before rounding, as the whole mapping has to be released, not just
            // the aligned part.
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

} // namespace prismora
