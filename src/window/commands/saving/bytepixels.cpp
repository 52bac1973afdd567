// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bytepixels.h"

namespace prismora {

// Copies the picture pixel by pixel from 32-bit words into separate bytes, so the channel order is
// the same on any machine byte order. The result is null when the input is empty or memory runs
// out.
QImage bytePixels(const QImage &image, bool withAlpha)
{
    // Pictures are 32-bit RGB already; anything else is brought to it first.
    const bool words =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const QImage source = words ? image : image.convertToFormat(QImage::Format_ARGB32);
    QImage bytes(source.size(), withAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (bytes.isNull())
        return bytes;
    // An RGB32 pixel has no alpha, so 255 is written instead of its unused top byte.
    const bool opaque = source.format() == QImage::Format_RGB32;
    for (int y = 0; y < source.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        // Fetched anew for each row because rows are padded to four bytes: five RGB pixels fill 15
        // bytes of 16.
        uchar *to = bytes.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            *to++ = uchar(qRed(from[x]));
            *to++ = uchar(qGreen(from[x]));
            *to++ = uchar(qBlue(from[x]));
            if (withAlpha)
                *to++ = opaque ? uchar(255) : uchar(qAlpha(from[x]));
        }
    }
    return bytes;
}

} // namespace prismora
