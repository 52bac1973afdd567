// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRegion>

namespace prismora {

// The rectangles of `region` with those of one band less than a dirty tile apart joined into
// one: copying a short stretch of unchanged pixels costs less than another rectangle's copy and
// its transfer to the display. The result covers `region` and a little more.
QRegion joinedAcrossGaps(const QRegion &region);

} // namespace prismora
