// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "filecalls.h"

#include <QImage>
#include <QString>

#include <optional>

class QIODevice;

namespace prismora {

enum class PictureFormat {
    Bmp,
    Gif,
    Jpeg,
    Tiff,
    Png,
};

// The format a file extension names (without the dot, any case), if it is one of the five.
std::optional<PictureFormat> formatForSuffix(const QString &suffix);
// The format a file name asks for by its extension; BMP for a missing or unknown extension.
PictureFormat formatForPath(const QString &path);

// The extension a file of the format gets when its name has none of the five formats' ("jpeg").
QString suffixFor(PictureFormat format);

// Where a picture is saved and in which format.
struct SaveTarget
{
    QString path;
    PictureFormat format;
};
// The file a save writes when the user chose the path and a file type: a name whose extension
// is one of the five formats' (any case) keeps it and is written in that format; any other name
// (no extension, or one such as "v1.5" or ".xyz") gets the chosen type's extension and is
// written in that type. An existing pipe, socket or device keeps its name (and is refused when
// written).
SaveTarget saveTarget(const QString &path, PictureFormat chosenType);

// What the path names, a link followed, when it is neither a regular file nor a folder:
// "pipe", "socket" or "device"; nothing when it is a file, a folder or nothing yet.
std::optional<QString> specialFileKind(const QString &path);
// Why a picture cannot be saved to the path, in words for the user, when it names a pipe, a
// socket or a device; nothing otherwise. Never opens the path, so it cannot block.
std::optional<QString> notAFileReason(const QString &path);

// Text that goes with a saved picture where the format can carry it (PNG).
struct PictureMetadata
{
    // The program and its version.
    QString software;
    // The rotational symmetry of the figure; 0 when unknown.
    int symmetry = 0;
};

// Encodes the image onto the device in full colour (24-bit where the format allows; JPEG keeps
// the full colour resolution, 4:4:4; GIF gets a palette of at most 256 colours, exact when the
// picture has no more). Returns the reason when it fails. Uses no widgets, so it can run on any
// thread.
std::optional<QString> encodePicture(const QImage &image, QIODevice &device, PictureFormat format,
                                     const PictureMetadata &metadata = {});

// Writes the image to the file at path. An existing file is replaced only once the whole
// picture has been written and synced to the disk, so a failure at any step (a full disk, a
// failing sync or rename, an encoder's error) leaves it as it was and leaves no partial file.
// A link is followed and kept. A pipe, a socket or a device is refused before anything is
// written (see notAFileReason), and nothing is created beside it. A read-only file is left as it
// is, even where the folder would allow replacing it. Returns nothing on success, or the reason of
// the failure in the system's words
// ("No space left on device"). Uses no widgets. The file calls are the system's unless a test
// injects faults.
std::optional<QString> writePicture(const QImage &image, const QString &path, PictureFormat format,
                                    const PictureMetadata &metadata = {},
                                    FileCalls &calls = FileCalls::system());

} // namespace prismora
