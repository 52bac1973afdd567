// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Helpers for tests that save pictures: file contents, decoding and a tolerant compare.

#include "picturewriter.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <random>

namespace prismora {

// The mean difference per colour channel of two pictures of one size (0 when identical).
inline double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 1e9;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

// PSNR in dB of a picture against the original it was made from (infinite when identical).
inline double psnr(const QImage &picture, const QImage &original)
{
    const QImage x = picture.convertToFormat(QImage::Format_RGB32);
    const QImage y = original.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 0;
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const double r = qRed(p[col]) - qRed(q[col]), g = qGreen(p[col]) - qGreen(q[col]),
                         b = qBlue(p[col]) - qBlue(q[col]);
            squares += r * r + g * g + b * b;
        }
    }
    if (squares == 0)
        return INFINITY;
    return 10.0 * std::log10(255.0 * 255.0 * 3.0 * x.width() * x.height() / squares);
}

// A busy picture of many colours, like a rosette drawn over others: thin lines and circles of
// 1,600 colours on white, without smoothing.
inline QImage busyPicture(QSize size = QSize(480, 360))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    std::mt19937 random(12);
    const auto coordinate = [&random](int limit) { return int(random() % unsigned(limit)); };
    const QPoint centre(size.width() / 2, size.height() / 2);
    for (int i = 0; i < 1600; ++i) {
        painter.setPen(
            QPen(QColor::fromHsv(coordinate(360), 80 + coordinate(176), 60 + coordinate(196)),
                 1 + coordinate(2)));
        const QPoint end(coordinate(size.width()), coordinate(size.height()));
        if (i % 4 == 0)
            painter.drawEllipse(centre, end.x() / 2, end.x() / 2);
        else
            painter.drawLine(centre, end);
    }
    return image;
}

inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray formatName(PictureFormat format)
{
    static const QHash<PictureFormat, QByteArray> names = {{PictureFormat::Bmp, "bmp"},
                                                           {PictureFormat::Gif, "gif"},
                                                           {PictureFormat::Jpeg, "jpeg"},
                                                           {PictureFormat::Tiff, "tiff"},
                                                           {PictureFormat::Png, "png"}};
    return names.value(format);
}

// What the file's own bytes say it is.
inline QByteArray decodedFormat(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.format();
}

// The picture in the file, however large, in 32-bit colour; a null image if it does not decode.
inline QImage decodedPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    const QImage image = reader.read();
    QImageReader::setAllocationLimit(limit);
    return image.convertToFormat(QImage::Format_RGB32);
}

// Every name under the folder, links not followed, relative and sorted: shows stray files.
inline QStringList filesUnder(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(folder.size() + 1);
    names.sort();
    return names;
}

} // namespace prismora
