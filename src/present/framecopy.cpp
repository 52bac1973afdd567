// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "framecopy.h"

#include "bandpool.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace prismora {

namespace {

// Rows go to the threads in strips of this many, dealt out in turn: a changed area spreads
// over all of them about evenly without counting its pixels row by row first.
constexpr int StripRows = 16;
// Below this many pixels one thread copies them sooner than it could wake another.
constexpr qint64 SharedPixels = 256 * 1024;

// The top row of the first strip at or after row `y` that falls to `part` of `parts`.
int firstStripTop(int y, int part, int parts)
{
    const int strip = y / StripRows;
    return (strip + ((part - strip % parts) % parts + parts) % parts) * StripRows;
}

// Threads that copy a frame together: past a few, the memory's speed is the limit.
constexpr int MaxCopyThreads = 4;

} // namespace

int frameCopyHelpers()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 1, MaxCopyThreads) - 1;
}

bool copiesAsBytes(const QImage &from, const QImage &to)
{
    // 0xffRRGGBB: the same bits whether read as opaque, straight or premultiplied colour.
    const QImage::Format target = to.format();
    return from.format() == QImage::Format_RGB32 &&
           (target == QImage::Format_RGB32 || target == QImage::Format_ARGB32 ||
            target == QImage::Format_ARGB32_Premultiplied);
}

void copyRegion(const QImage &from, QImage &to, QPoint offset, const QRegion &region,
                BandPool &pool)
{
    const QRect within = from.rect() & to.rect().translated(-offset);
    std::vector<QRect> rects;
    rects.reserve(std::size_t(region.rectCount()));
    qint64 pixels = 0;
    for (const QRect &rect : region) {
        const QRect clipped = rect & within;
        if (clipped.isEmpty())
            continue;
        rects.push_back(clipped);
        pixels += qint64(clipped.width()) * clipped.height();
    }
    if (rects.empty())
        return;
    const uchar *source = from.constBits();
    uchar *target = to.bits();
    const qsizetype sourceStride = from.bytesPerLine(), targetStride = to.bytesPerLine();
    const int parts = pixels >= SharedPixels ? pool.helpers() + 1 : 1;
    pool.run(parts, [&](int part) {
        for (const QRect &rect : rects) {
            const std::size_t bytes = std::size_t(rect.width()) * 4;
            const uchar *sourceLeft = source + qsizetype(rect.left()) * 4;
            uchar *targetLeft = target + qsizetype(rect.left() + offset.x()) * 4;
            for (int top = firstStripTop(rect.top(), part, parts); top <= rect.bottom();
                 top += parts * StripRows) {
                const int last = std::min(top + StripRows - 1, rect.bottom());
                for (int y = std::max(top, rect.top()); y <= last; ++y)
                    std::memcpy(targetLeft + (y + offset.y()) * targetStride,
                                sourceLeft + y * sourceStride, bytes);
            }
        }
    });
}

} // namespace prismora
