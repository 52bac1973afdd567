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
#include <QStringList>
#include <QTest>

#include <cstdlib>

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
