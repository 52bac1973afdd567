// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gifencoder.h"

#include "bytepixels.h"

#include <QHash>
#include <QIODevice>

#include <gif_lib.h>
#include <libimagequant.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <vector>

namespace prismora {

namespace {

constexpr int GifMaxSide = 65535;
constexpr int GifMaxColours = 256;
// From smooth to exact: the first level that keeps the picture above the floor is used.
constexpr float DitherLevels[] = {1.0f, 0.5f, 0.0f};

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

// PSNR in dB of the indexed picture against the full-colour one.
double psnr(const QImage &rgb, const IndexedPicture &indexed)
{
    double squares = 0;
    const GifByteType *index = indexed.pixels.data();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x, ++index) {
            const GifColorType &c = indexed.palette[*index];
            const double r = qRed(line[x]) - c.Red, g = qGreen(line[x]) - c.Green,
                         b = qBlue(line[x]) - c.Blue;
            squares += r * r + g * g + b * b;
        }
    }
    if (squares == 0)
        return INFINITY;
    const double mean = squares / (3.0 * double(rgb.width()) * double(rgb.height()));
    return 10.0 * std::log10(255.0 * 255.0 / mean);
}

struct QuantiserDeleter
{
    void operator()(liq_attr *attr) const { liq_attr_destroy(attr); }
    void operator()(liq_image *image) const { liq_image_destroy(image); }
    void operator()(liq_result *result) const { liq_result_destroy(result); }
};
template <typename T> using QuantiserPtr = std::unique_ptr<T, QuantiserDeleter>;

// Maps the picture onto its palette with the given dithering.
std::optional<IndexedPicture> remap(liq_result *result, liq_image *image, float dithering,
                                    size_t count)
{
    IndexedPicture indexed;
    indexed.pixels.resize(count);
    if (liq_set_dithering_level(result, dithering) != LIQ_OK ||
        liq_write_remapped_image(result, image, indexed.pixels.data(), count) != LIQ_OK)
        return std::nullopt;
    const liq_palette *palette = liq_get_palette(result);
    for (unsigned i = 0; i < palette->count; ++i)
        indexed.palette.push_back(
            {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    return indexed;
}

// A palette of 256 colours chosen for a picture with more colours than that, dithered as far
// as the quality floor allows.
std::optional<IndexedPicture> quantisedPalette(const QImage &rgb)
{
    // The quantiser would spread over every core and starve the window's thread, which goes on
    // animating while the picture is saved: it gets this worker's thread only.
    omp_set_num_threads(1);
    const QImage rgba = bytePixels(rgb, true);
    const QuantiserPtr<liq_attr> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), GifMaxColours) != LIQ_OK)
        return std::nullopt;
    std::vector<const unsigned char *> rows(size_t(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y)
        rows[size_t(y)] = rgba.constScanLine(y);
    const QuantiserPtr<liq_image> image(liq_image_create_rgba_rows(
        attr.get(), reinterpret_cast<void **>(const_cast<unsigned char **>(rows.data())),
        rgba.width(), rgba.height(), 0));
    liq_result *quantised = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &quantised) != LIQ_OK)
        return std::nullopt;
    const QuantiserPtr<liq_result> result(quantised);

    const size_t count = size_t(rgba.width()) * size_t(rgba.height());
    std::optional<IndexedPicture> indexed;
    for (const float dithering : DitherLevels) {
        indexed = remap(result.get(), image.get(), dithering, count);
        if (!indexed || psnr(rgb, *indexed) >= GifDitherFloorDb)
            break;
    }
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

std::optional<QString> writeGif(const IndexedPicture &indexed, int width, int height,
                                QIODevice &device)
{
    // A GIF colour table holds a power of two entries, at least two.
    int tableSize = 2;
    while (tableSize < int(indexed.palette.size()))
        tableSize *= 2;
    std::vector<GifColorType> table = indexed.palette;
    table.resize(size_t(tableSize), GifColorType{0, 0, 0});

    int error = 0;
    GifFileType *gif = EGifOpen(&device, writeToDevice, &error);
    if (!gif)
        return gifError(error);
    ColorMapObject *colours = GifMakeMapObject(tableSize, table.data());
    bool ok = colours && EGifPutScreenDesc(gif, width, height, 8, 0, colours) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(
                 gif, const_cast<GifByteType *>(indexed.pixels.data()) + size_t(y) * size_t(width),
                 width) == GIF_OK;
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

} // namespace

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
    return writeGif(*indexed, rgb.width(), rgb.height(), device);
}

} // namespace prismora
