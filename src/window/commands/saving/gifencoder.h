// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QString>

#include <optional>

class QIODevice;

namespace prismora {

// The least picture quality, as PSNR in dB against the full-colour picture, that a GIF keeps
// when dithering smooths its colour bands: dithering is reduced, down to none, as far as it
// takes to stay above it.
inline constexpr double GifDitherFloorDb = 29.0;

// Encodes the image as a GIF onto the device. A picture of at most 256 colours keeps them
// exactly; one of more gets a palette of 256 chosen for it. Returns the reason when it fails.
std::optional<QString> encodeGif(const QImage &image, QIODevice &device);

} // namespace prismora
