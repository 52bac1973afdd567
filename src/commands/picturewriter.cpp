// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "picturewriter.h"

#include "atomicfile.h"
#include "gifencoder.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>

#include <turbojpeg.h>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace prismora {

namespace {

// On the JPEG scale of 1 to 100, where higher keeps more detail and makes larger files.
constexpr int JpegQuality = 92;
// The number Qt's TIFF writer takes for LZW, which shrinks the file without changing a pixel.
constexpr int TiffLzwCompression = 1;

// JPEG in full colour resolution (4:4:4): thin coloured lines keep their colour.
std::optional<QString> encodeJpeg(const QImage &image, QIODevice &device)
{
    // Gives the three bytes per pixel in the order that TJPF_RGB announces below; an alpha channel
    // is dropped.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const std::unique_ptr<void, int (*)(tjhandle)> compressor(tjInitCompress(), tjDestroy);
    if (!compressor)
        return QString::fromUtf8(tjGetErrorStr2(nullptr));
    // Starting from null with size 0 lets the library allocate the buffer itself and report its
    // length.
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    // The row length is passed because QImage pads rows to a multiple of four bytes: a picture 5
    // pixels wide has 15 bytes of colour in a row of 16. Computing it from the width would skew
    // such pictures.
    const int result = tjCompress2(compressor.get(), rgb.constBits(), rgb.width(),
                                   int(rgb.bytesPerLine()), rgb.height(), TJPF_RGB, &jpeg, &size,
                                   TJSAMP_444, JpegQuality, TJFLAG_ACCURATEDCT);
    // Takes ownership before the result is checked, so the buffer is released on failure too. It
    // must go back through tjFree, the library's own counterpart to its allocation.
    const std::unique_ptr<unsigned char, void (*)(unsigned char *)> bytes(jpeg, tjFree);
    if (result != 0)
        return QString::fromUtf8(tjGetErrorStr2(compressor.get()));
    // A short write counts as a failure as well, since it would leave a truncated picture.
    if (device.write(reinterpret_cast<const char *>(jpeg), qint64(size)) != qint64(size))
        return device.errorString();
    return std::nullopt;
}

std::optional<QString> encodeWithQt(const QImage &image, QIODevice &device, PictureFormat format,
                                    const PictureMetadata &metadata)
{
    // GIF and JPEG are absent because encodePicture() sends them to their own encoders before this
    // is reached.
    static const QHash<PictureFormat, QByteArray> names = {
        {PictureFormat::Bmp, "bmp"}, {PictureFormat::Tiff, "tiff"}, {PictureFormat::Png, "png"}};
    QImageWriter writer(&device, names.value(format));
    if (format == PictureFormat::Tiff)
        writer.setCompression(TiffLzwCompression);
    // Text is set for PNG alone. An empty software name or a symmetry of 0 or less is left out; a
    // symmetry of 12 is written as "12-fold".
    if (format == PictureFormat::Png) {
        if (!metadata.software.isEmpty())
            writer.setText(QStringLiteral("Software"), metadata.software);
        if (metadata.symmetry > 0)
            writer.setText(QStringLiteral("Symmetry"),
                           QStringLiteral("%1-fold").arg(metadata.symmetry));
    }
    // Asked first so that a missing image plugin is reported by format name, as in "cannot write
    // TIFF files".
    if (!writer.canWrite())
        return QStringLiteral("This system cannot write %1 files (%2).")
            .arg(QString::fromLatin1(names.value(format)).toUpper(), writer.errorString());
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888)))
        return writer.errorString();
    return std::nullopt;
}

// The device's own failure explains more than an encoder's "device error".
QString reason(const QFileDevice &file, const QString &encoderError)
{
    return file.error() != QFileDevice::NoError ? file.errorString() : encoderError;
}

// The file a save replaces: the one a link points to, so the link stays.
QString replacedFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // The canonical path follows a whole chain of links but is empty when the final target does
    // not exist. Then the link's direct target is used, so saving through a dangling link can
    // create the file it points to.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// Opens a device or a pipe to write into. A pipe that nothing reads from would hold the save,
// and the end of the program that waits for it, for ever: that is a failure instead.
std::optional<QString> openInPlace(QFile &file)
{
#ifdef Q_OS_UNIX
    // Without O_NONBLOCK, opening a pipe for writing waits until a reader appears. With it, the
    // call fails at once with ENXIO. There is no O_CREAT, so a device that has vanished is not
    // replaced by a plain file.
    const int fd =
        ::open(QFile::encodeName(file.fileName()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENXIO ? QStringLiteral("Nothing is reading from this pipe.")
                              : qt_error_string(errno);
    const int flags = ::fcntl(fd, F_GETFL);
    // Waiting is switched back on for the writing itself; otherwise a full pipe would fail with
    // EAGAIN as soon as the reader fell behind.
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        // Fetched before close(), which may overwrite errno.
        const QString why = qt_error_string(errno);
        ::close(fd);
        return why;
    }
    // From here the QFile owns the descriptor and closes it. Only when this call fails must it be
    // closed by hand.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
#else
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
#endif
    return std::nullopt;
}

} // namespace

std::optional<PictureFormat> formatForSuffix(const QString &suffix)
{
    static const QHash<QString, PictureFormat> formats = {
        {"bmp", PictureFormat::Bmp},   {"gif", PictureFormat::Gif},  {"jpeg", PictureFormat::Jpeg},
        {"jpg", PictureFormat::Jpeg},  {"jpe", PictureFormat::Jpeg}, {"jfif", PictureFormat::Jpeg},
        {"tiff", PictureFormat::Tiff}, {"tif", PictureFormat::Tiff}, {"png", PictureFormat::Png}};
    // Case is ignored, so "JPG" finds JPEG. The suffix comes without its dot: ".png" would match
    // nothing.
    const auto found = formats.constFind(suffix.toLower());
    if (found == formats.constEnd())
        return std::nullopt;
    return *found;
}

PictureFormat formatForPath(const QString &path)
{
    // A missing or unknown suffix means BMP, so "rosette" and "rosette.old" both give that format.
    return formatForSuffix(QFileInfo(path).suffix()).value_or(PictureFormat::Bmp);
}

QString suffixFor(PictureFormat format)
{
    // With no default label, a compiler can warn when a new format is not handled here. PNG leaves
    // the switch for the final return, which also gives every path a value.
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
    return QStringLiteral("png");
}

SaveTarget saveTarget(const QString &path, PictureFormat chosenType)
{
    const QFileInfo file(path);
    // A known suffix outranks the chosen type: "rosette.gif" with PNG chosen stays a GIF.
    if (const auto named = formatForSuffix(file.suffix()))
        return {path, *named};
    if (file.exists() && !file.isFile() && !file.isDir())
        return {path, chosenType};
    const QString extension = suffixFor(chosenType);
    // An unknown suffix is kept and extended: with PNG chosen, "rosette.old" becomes
    // "rosette.old.png", and "rosette." becomes "rosette.png".
    return {path.endsWith(u'.') ? path + extension : path + u'.' + extension, chosenType};
}

std::optional<QString> encodePicture(const QImage &image, QIODevice &device, PictureFormat format,
                                     const PictureMetadata &metadata)
{
    // Checked before the format is looked at, so each encoder can count on a picture with pixels.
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
    const QFileInfo target(path);
    // QFileInfo follows links, so a link to a device is treated as the device. A folder is
    // excluded here and goes on to the replacing path below.
    if (target.exists() && !target.isFile() && !target.isDir()) {
        // Replacing a device or a pipe by a new file would be wrong: write into it.
        QFile file(path);
        if (const auto error = openInPlace(file))
            return error;
        const auto error = encodePicture(image, file, format, metadata);
        if (error)
            return reason(file, *error);
        // QFile buffers its output, so an encoder can succeed while the last bytes are still
        // unwritten. Flushing brings out an error that would otherwise be lost when the file
        // closes.
        if (!file.flush() || file.error() != QFileDevice::NoError)
            return file.errorString();
        return std::nullopt;
    }

    // Replacing a file only needs a writable folder, which would pass over the file's own
    // protection: a file its owner made read-only is kept, whoever saves.
    if (target.isFile() && !(target.permissions() & QFileDevice::WriteOwner))
        return QStringLiteral("The file is read-only.");

    AtomicFile file(replacedFile(path), calls);
    if (const auto error = file.begin())
        return error;
    if (const auto error = encodePicture(image, file, format, metadata)) {
        // The file's own failure is preferred to the encoder's message, and it is read before
        // discard() is called.
        const QString why = file.failure().value_or(*error);
        file.discard();
        return why;
    }
    // Reached only with a completely encoded picture; an error from this last step is the result
    // of the save.
    return file.commit();
}

} // namespace prismora
