// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QSize>

namespace prismora {

// A 32-bit RGB image of `size` for the picture, its pixels not yet set. A large one is laid out
// on huge pages where the system offers them: a steep line touches a new row, so a new page,
// with every pixel, and with small pages the address translations cost more than the drawing.
QImage newPictureImage(QSize size);

} // namespace prismora
