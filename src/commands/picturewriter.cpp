// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "picturewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QSaveFile>

#include <gif_lib.h>

#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace prismora {

namespace {

constexpr int JpegQuality = 92;
constexpr int TiffLzwCompression = 1;
constexpr int GifMaxSide = 65535;
constexpr int GifMaxColours = 256;

// A picture reduced to a palette of at most 256 colours and one palette index per pixel.
struct IndexedPicture
{
    std::vector<GifColorType> palette;
    std::vector<GifByteType> pixels;
};

// The exact palette when the image has at most 256 colours, otherwise nothing.
std::optional<IndexedPicture> exactPalette(const QImage &rgb)
{
    IndexedPicture indexed;
    indexed.pixels.reserve(size_t(rgb.width()) * size_t(rgb.height()));
    QHash<QRgb, GifByteType> indices;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = line[x] | 0xff000000u;
            auto slot = indices.constFind(colour);
            if (slot == indices.constEnd()) {
                if (indices.size() == GifMaxColours)
                    return std::nullopt;
                slot = indices.insert(colour, GifByteType(indices.size()));
                indexed.palette.push_back({GifByteType(qRed(colour)), GifByteType(qGreen(colour)),
                                           GifByteType(qBlue(colour))});
            }
            indexed.pixels.push_back(*slot);
        }
    }
    return indexed;
}

// A median-cut palette of 256 colours for a picture with more colours than that.
std::optional<IndexedPicture> quantisedPalette(const QImage &rgb)
{
    const size_t count = size_t(rgb.width()) * size_t(rgb.height());
    std::vector<GifByteType> red(count), green(count), blue(count);
    size_t i = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x, ++i) {
            red[i] = GifByteType(qRed(line[x]));
            green[i] = GifByteType(qGreen(line[x]));
            blue[i] = GifByteType(qBlue(line[x]));
        }
    }
    IndexedPicture indexed;
    indexed.palette.resize(GifMaxColours);
    indexed.pixels.resize(count);
    int size = GifMaxColours;
    if (GifQuantizeBuffer(unsigned(rgb.width()), unsigned(rgb.height()), &size, red.data(),
                          green.data(), blue.data(), indexed.pixels.data(),
                          indexed.palette.data()) != GIF_OK)
        return std::nullopt;
    indexed.palette.resize(size_t(size));
    return indexed;
}

int writeToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

QString gifError(int code)
{
    const char *text = GifErrorString(code);
    return text ? QString::fromUtf8(text) : QStringLiteral("GIF error %1").arg(code);
}

std::optional<QString> encodeGif(const QImage &image, QIODevice &device)
{
    if (image.width() > GifMaxSide || image.height() > GifMaxSide)
        return QStringLiteral("The picture is larger than a GIF file can hold (%1 × %2 pixels).")
            .arg(image.width())
            .arg(image.height());
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    auto indexed = exactPalette(rgb);
    if (!indexed)
        indexed = quantisedPalette(rgb);
    if (!indexed)
        return QStringLiteral("The picture's colours could not be reduced for GIF.");

    // A GIF colour table holds a power of two entries, at least two.
    int tableSize = 2;
    while (tableSize < int(indexed->palette.size()))
        tableSize *= 2;
    indexed->palette.resize(size_t(tableSize), GifColorType{0, 0, 0});

    int error = 0;
    GifFileType *gif = EGifOpen(&device, writeToDevice, &error);
    if (!gif)
        return gifError(error);
    ColorMapObject *colours = GifMakeMapObject(tableSize, indexed->palette.data());
    bool ok = colours &&
              EGifPutScreenDesc(gif, rgb.width(), rgb.height(), 8, 0, colours) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, rgb.width(), rgb.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < rgb.height(); ++y)
        ok = EGifPutLine(gif, indexed->pixels.data() + size_t(y) * size_t(rgb.width()),
                         rgb.width()) == GIF_OK;
    const int lineError = gif->Error;
    GifFreeMapObject(colours);
    int closeError = 0;
    const bool closed = EGifCloseFile(gif, &closeError) == GIF_OK;
    if (!ok)
        return gifError(lineError ? lineError : E_GIF_ERR_NOT_ENOUGH_MEM);
    if (!closed)
        return gifError(closeError);
    return std::nullopt;
}

std::optional<QString> encodeWithQt(const QImage &image, QIODevice &device, PictureFormat format,
                                    const PictureMetadata &metadata)
{
    static const QHash<PictureFormat, QByteArray> names = {{PictureFormat::Bmp, "bmp"},
                                                           {PictureFormat::Jpeg, "jpeg"},
                                                           {PictureFormat::Tiff, "tiff"},
                                                           {PictureFormat::Png, "png"}};
    QImageWriter writer(&device, names.value(format));
    if (format == PictureFormat::Jpeg)
        writer.setQuality(JpegQuality);
    if (format == PictureFormat::Tiff)
        writer.setCompression(TiffLzwCompression);
    if (format == PictureFormat::Png) {
        if (!metadata.software.isEmpty())
            writer.setText(QStringLiteral("Software"), metadata.software);
        if (metadata.symmetry > 0)
            writer.setText(QStringLiteral("Symmetry"),
                           QStringLiteral("%1-fold").arg(metadata.symmetry));
    }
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

// Opens a device or a pipe to write into. A pipe that nothing reads from would hold the save,
// and the end of the program that waits for it, for ever: that is a failure instead.
std::optional<QString> openInPlace(QFile &file)
{
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(file.fileName()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENXIO ? QStringLiteral("Nothing is reading from this pipe.")
                              : qt_error_string(errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const QString why = qt_error_string(errno);
        ::close(fd);
        return why;
    }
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
    const auto found = formats.constFind(suffix.toLower());
    if (found == formats.constEnd())
        return std::nullopt;
    return *found;
}

PictureFormat formatForPath(const QString &path)
{
    return formatForSuffix(QFileInfo(path).suffix()).value_or(PictureFormat::Bmp);
}

std::optional<QString> encodePicture(const QImage &image, QIODevice &device, PictureFormat format,
                                     const PictureMetadata &metadata)
{
    if (image.isNull())
        return QStringLiteral("There is no picture to save.");
    if (format == PictureFormat::Gif)
        return encodeGif(image, device);
    return encodeWithQt(image, device, format, metadata);
}

std::optional<QString> writePicture(const QImage &image, const QString &path, PictureFormat format,
                                    const PictureMetadata &metadata)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        // Replacing a device or a pipe by a new file would be wrong: write into it.
        QFile file(path);
        if (const auto error = openInPlace(file))
            return error;
        const auto error = encodePicture(image, file, format, metadata);
        if (error)
            return reason(file, *error);
        if (!file.flush() || file.error() != QFileDevice::NoError)
            return file.errorString();
        return std::nullopt;
    }

    // Replacing a file only needs a writable folder, which would pass over the file's own
    // protection: a file its owner made read-only is kept, whoever saves.
    if (target.isFile() && !(target.permissions() & QFileDevice::WriteOwner))
        return QStringLiteral("The file is read-only.");

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (const auto error = encodePicture(image, file, format, metadata)) {
        const QString why = reason(file, *error);
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace prismora
