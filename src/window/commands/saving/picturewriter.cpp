// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "picturewriter.h"

#include "atomicfile.h"
#include "bytepixels.h"
#include "gifencoder.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>

#include <turbojpeg.h>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace prismora {

namespace {

// Turns a picture into a file in three stages: the path and chosen type settle the name and
// format, an encoder writes the bytes to a device, and writePicture() makes that device an
// AtomicFile. GIF has its own encoder, JPEG goes through TurboJPEG, and the rest through Qt.
// Throughout, an empty optional from a writing step means success and a string is the reason it
// failed, so each step returns early with the first reason found.
constexpr int JpegQuality = 92;
constexpr int TiffLzwCompression = 1;

// JPEG in full colour resolution (4:4:4): thin coloured lines keep their colour.
std::optional<QString> encodeJpeg(const QImage &image, QIODevice &device)
{
    const QImage rgb = bytePixels(image, false);
    const std::unique_ptr<void, int (*)(tjhandle)> compressor(tjInitCompress(), tjDestroy);
    if (!compressor)
        return QString::fromUtf8(tjGetErrorStr2(nullptr));
    // Left null and zero so that TurboJPEG allocates the buffer itself and reports its length.
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    // The row length is passed explicitly because rows may end in padding, which would otherwise
    // be read as pixels and skew the picture.
    const int result = tjCompress2(compressor.get(), rgb.constBits(), rgb.width(),
                                   int(rgb.bytesPerLine()), rgb.height(), TJPF_RGB, &jpeg, &size,
                                   TJSAMP_444, JpegQuality, TJFLAG_ACCURATEDCT);
    // Owns the buffer before the result is checked, so it is released on the error paths too.
    const std::unique_ptr<unsigned char, void (*)(unsigned char *)> bytes(jpeg, tjFree);
    if (result != 0)
        return QString::fromUtf8(tjGetErrorStr2(compressor.get()));
    // A short write counts as a failure just as -1 does, since part of a JPEG is no picture.
    if (device.write(reinterpret_cast<const char *>(jpeg), qint64(size)) != qint64(size))
        return device.errorString();
    return std::nullopt;
}

std::optional<QString> encodeWithQt(const QImage &image, QIODevice &device, PictureFormat format,
                                    const PictureMetadata &metadata)
{
    static const QHash<PictureFormat, QByteArray> names = {
        {PictureFormat::Bmp, "bmp"}, {PictureFormat::Tiff, "tiff"}, {PictureFormat::Png, "png"}};
    QImageWriter writer(&device, names.value(format));
    if (format == PictureFormat::Tiff)
        writer.setCompression(TiffLzwCompression);
    if (format == PictureFormat::Png) {
        if (!metadata.software.isEmpty())
            writer.setText(QStringLiteral("Software"), metadata.software);
        // A symmetry of 5 is stored as "5-fold"; zero means unknown and leaves the entry out.
        if (metadata.symmetry > 0)
            writer.setText(QStringLiteral("Symmetry"),
                           QStringLiteral("%1-fold").arg(metadata.symmetry));
    }
    // Asked before encoding, so a format without an image plugin gets a message naming it.
    if (!writer.canWrite())
        return QStringLiteral("This system cannot write %1 files (%2).")
            .arg(QString::fromLatin1(names.value(format)).toUpper(), writer.errorString());
    if (!writer.write(bytePixels(image, false)))
        return writer.errorString();
    return std::nullopt;
}

// The file a save replaces: the one a link points to, so the link stays.
QString replacedFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // Empty when the link's target does not exist; the link's stated target is then used, so the
    // save creates that file and keeps the link.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

} // namespace

std::optional<PictureFormat> formatForSuffix(const QString &suffix)
{
    static const QHash<QString, PictureFormat> formats = {
        {"bmp", PictureFormat::Bmp},   {"gif", PictureFormat::Gif},  {"jpeg", PictureFormat::Jpeg},
        {"jpg", PictureFormat::Jpeg},  {"jpe", PictureFormat::Jpeg}, {"jfif", PictureFormat::Jpeg},
        {"tiff", PictureFormat::Tiff}, {"tif", PictureFormat::Tiff}, {"png", PictureFormat::Png}};
    // The keys are lower case, so "JPG" is looked up as "jpg".
    const auto found = formats.constFind(suffix.toLower());
    if (found == formats.constEnd())
        return std::nullopt;
    return *found;
}

PictureFormat formatForPath(const QString &path)
{
    // Only the part after the last dot counts: "a.png.bak" has the suffix "bak" and so falls back
    // to BMP.
    return formatForSuffix(QFileInfo(path).suffix()).value_or(PictureFormat::Bmp);
}

QString suffixFor(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Bmp:
        return QStringLiteral("bmp");
    case PictureFormat::Gif:
        return QStringLiteral("gif");
    case PictureFormat::Jpeg:
        return QStringLiteral("jpeg");
    case PictureFormat::Tiff:
        return QStringLiteral("tiff");
    case PictureFormat::Png:
        break;
    }
    // Stands after the switch so that every path returns a value; PNG reaches it by its break.
    return QStringLiteral("png");
}

std::optional<QString> specialFileKind(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info = {};
    // stat() follows links, so a link to a pipe counts as a pipe. A path that cannot be examined,
    // such as a new file's, gives nothing, and a real problem with it is left to surface when the
    // file is written.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("pipe");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("socket");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("device");
    return std::nullopt;
#else
    const QFileInfo file(path);
    if (file.exists() && !file.isFile() && !file.isDir())
        return QStringLiteral("device");
    return std::nullopt;
#endif
}

std::optional<QString> notAFileReason(const QString &path)
{
    const auto kind = specialFileKind(path);
    if (!kind)
        return std::nullopt;
    return QStringLiteral("This is a %1, not a file. Pictures are saved only to files: please "
                          "choose a file name.")
        .arg(*kind);
}

SaveTarget saveTarget(const QString &path, PictureFormat chosenType)
{
    const QFileInfo file(path);
    if (const auto named = formatForSuffix(file.suffix()))
        return {path, *named};
    // Checked before an extension is added, because a pipe named "out" would otherwise become
    // "out.png", a new file beside it, and escape the refusal in writePicture().
    if (specialFileKind(path))
        return {path, chosenType};
    const QString extension = suffixFor(chosenType);
    // With PNG chosen, "v1.5" becomes "v1.5.png", and "v1." becomes "v1.png" without a second dot.
    return {path.endsWith(u'.') ? path + extension : path + u'.' + extension, chosenType};
}

std::optional<QString> encodePicture(const QImage &image, QIODevice &device, PictureFormat format,
                                     const PictureMetadata &metadata)
{
    // Checked ahead of the choice of encoder, so none of them has to deal with an empty picture.
    if (image.isNull())
        return QStringLiteral("There is no picture to save.");
    if (format == PictureFormat::Gif)
        return encodeGif(image, device);
    if (format == PictureFormat::Jpeg)
        return encodeJpeg(image, device);
    return encodeWithQt(image, device, format, metadata);
}

std::optional<QString> writePicture(const QImage &image, const QString &path, PictureFormat format,
                                    const PictureMetadata &metadata, FileCalls &calls)
{
    // A pipe or a socket could take part of the picture and stop, or never take it and hold
    // the save (and the end of the program, which waits for it) for ever; a device is no
    // place for a picture file either. None of them is replaced by a file.
    if (const auto refused = notAFileReason(path))
        return refused;

    // Like the kind check above, this looks through a link, so the protection tested is that of
    // the file to be replaced.
    const QFileInfo target(path);
    // Replacing a file only needs a writable folder, which would pass over the file's own
    // protection: a file its owner made read-only is kept, whoever saves.
    if (target.isFile() && !(target.permissions() & QFileDevice::WriteOwner))
        return QStringLiteral("The file is read-only.");

    AtomicFile file(replacedFile(path), calls);
    if (const auto error = file.begin())
        return error;
    if (const auto error = encodePicture(image, file, format, metadata)) {
        // The file's own failure is preferred, since an encoder may know only that a write went
        // wrong, not why. It is read before the file is discarded.
        const QString why = file.failure().value_or(*error);
        file.discard();
        return why;
    }
    // Reached only with a complete picture; an error in this last step is returned like any other.
    return file.commit();
}

} // namespace prismora
