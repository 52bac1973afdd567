// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

namespace prismora {

class BandPool;

// How many helper threads a view's pool for copying frames takes besides the view's own
// thread: past four threads in all, the memory's speed is the limit.
int frameCopyHelpers();

// Whether pixels of `from` can be copied into `to` byte for byte and look the same there: both
// hold 32 bits per pixel in the same order, and what `from` holds is opaque.
bool copiesAsBytes(const QImage &from, const QImage &to);

// Copies the pixels of `from` in `region` to `to`, the pixel at p landing at p + offset; what
// falls outside either image is left out. The rows are shared between the calling thread and
// the pool's helpers. The images must be ones that copiesAsBytes() allows.
void copyRegion(const QImage &from, QImage &to, QPoint offset, const QRegion &region,
                BandPool &pool);

} // namespace prismora
