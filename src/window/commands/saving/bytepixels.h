// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>

namespace prismora {

// The picture's pixels as bytes in the order red, green, blue (Format_RGB888), or red, green,
// blue, alpha (Format_RGBA8888) when `withAlpha`, converted on the calling thread alone. Qt's
// own conversion shares a large picture out over every core, where it would compete with the
// window's thread, which goes on animating while a picture is saved.
QImage bytePixels(const QImage &image, bool withAlpha);

} // namespace prismora
