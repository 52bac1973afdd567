// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "regionjoin.h"

#include "picture.h"

#include <vector>

namespace prismora {

namespace {

constexpr int JoinGap = Picture::DirtyTile;

} // namespace

QRegion joinedAcrossGaps(const QRegion &region)
{
    std::vector<QRect> rects;
    rects.reserve(std::size_t(region.rectCount()));
    // A region yields its rectangles top to bottom and left to right within a band, so only the
    // last one kept can be a neighbour.
    for (const QRect &rect : region) {
        if (!rects.empty()) {
            QRect &last = rects.back();
            // QRect::right() is the last column inside: a rectangle ending at 9 and one starting
            // at 12 leave 12 - 9 - 1 = 2 columns between them.
            if (last.top() == rect.top() && last.height() == rect.height() &&
                rect.left() - last.right() - 1 <= JoinGap) {
                last.setRight(rect.right());
                continue;
            }
        }
        rects.push_back(rect);
    }
    QRegion joined;
    joined.setRects(rects.data(), int(rects.size()));
    return joined;
}

} // namespace prismora
