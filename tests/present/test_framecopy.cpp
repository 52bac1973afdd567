// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Copying a frame's changed area from the picture into the window's buffer: which images take
// the picture's pixels as they are, and the copy itself, shared among threads or not, checked
// pixel by pixel against where each pixel should land.

#include "bandpool.h"
#include "framecopy.h"

#include <QTest>

#include <vector>

using namespace prismora;

// Qt Test runs each test slot once for every row its `_data` slot adds. The first table asks
// copiesAsBytes() about pairs of image formats. The second varies helper count, offset, region and
// row padding, then has copyRegion() write a patterned picture into a prefilled block of memory.
// Each target pixel is then traced back to the source pixel it should hold, or to the prefilled
// value. The metatype declaration lets QImage::Format be a table column, and has to stand outside
// any namespace.
Q_DECLARE_METATYPE(QImage::Format)

namespace {

// A pattern that gives nearly every pixel a value of its own, so that a row or column copied
// to the wrong place shows.
QRgb patternAt(int x, int y)
{
    // One step right adds 7 to red and one step down adds 5 to green, both modulo 256, so
    // neighbours differ: (10, 3) gives 73, 18, 9. qRgb() sets alpha to 255.
    return qRgb((x * 7 + y) & 0xff, (y * 5 + x / 3) & 0xff, (x ^ y) & 0xff);
}

QImage patterned(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, patternAt(x, y));
    return image;
}

QRegion regionOf(const std::vector<QRect> &rects)
{
    QRegion region;
    for (const QRect &rect : rects)
        region += rect;
    return region;
}

} // namespace

class TestFrameCopy : public QObject
{
    Q_OBJECT
private slots:
    void copiesAsBytesOnlyWhereThePixelsMeanTheSame_data();
    void copiesAsBytesOnlyWhereThePixelsMeanTheSame();
    void copyLandsEveryPixelAndNoOther_data();
    void copyLandsEveryPixelAndNoOther();
};

void TestFrameCopy::copiesAsBytesOnlyWhereThePixelsMeanTheSame_data()
{
    QTest::addColumn<QImage::Format>("from");
    QTest::addColumn<QImage::Format>("to");
    QTest::addColumn<bool>("asBytes");
    QTest::newRow("opaque to opaque") << QImage::Format_RGB32 << QImage::Format_RGB32 << true;
    // An RGB32 pixel keeps 0xff in its top byte. At full alpha, premultiplied and straight colours
    // are the same number, so this row and the next both allow a plain copy.
    QTest::newRow("opaque to premultiplied (an X11 window's buffer)")
        << QImage::Format_RGB32 << QImage::Format_ARGB32_Premultiplied << true;
    QTest::newRow("opaque to straight alpha")
        << QImage::Format_RGB32 << QImage::Format_ARGB32 << true;
    // Equal formats are not enough: the source has to be opaque.
    QTest::newRow("translucent source") << QImage::Format_ARGB32 << QImage::Format_ARGB32 << false;
    // Equal depth is not enough either: both formats take 32 bits a pixel.
    QTest::newRow("bytes in another order")
        << QImage::Format_RGB32 << QImage::Format_RGBX8888 << false;
    QTest::newRow("16-bit buffer") << QImage::Format_RGB32 << QImage::Format_RGB16 << false;
    QTest::newRow("24-bit buffer") << QImage::Format_RGB32 << QImage::Format_RGB888 << false;
}

void TestFrameCopy::copiesAsBytesOnlyWhereThePixelsMeanTheSame()
{
    QFETCH(QImage::Format, from);
    QFETCH(QImage::Format, to);
    QFETCH(bool, asBytes);
    // The images are never filled, so the answer can rest only on what they are, not on their
    // pixels.
    QCOMPARE(copiesAsBytes(QImage(4, 4, from), QImage(4, 4, to)), asBytes);
}

void TestFrameCopy::copyLandsEveryPixelAndNoOther_data()
{
    QTest::addColumn<int>("helpers");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QRegion>("region");
    QTest::addColumn<int>("padding"); // bytes past each row of the target

    // Regions are in the picture's coordinates. The last tile ends exactly at the bottom right
    // corner of 640 by 480.
    const std::vector<QRect> tiles{{0, 0, 32, 32},      {64, 0, 96, 32},  {13, 40, 5, 3},
                                   {200, 15, 40, 2},    {0, 100, 640, 1}, {31, 47, 1, 50},
                                   {500, 300, 140, 180}};
    const QRegion large(0, 0, 640, 480); // enough pixels to be shared among threads
    const QRegion largeWithHoles = large - regionOf(tiles);
    for (int helpers : {0, 1, 3}) {
        // The calling thread counts as one, so 3 helpers are named "4 threads".
        const QByteArray threads = QByteArray::number(helpers + 1) + " threads, ";
        QTest::newRow(threads + "nothing") << helpers << QPoint(0, 0) << QRegion() << 0;
        QTest::newRow(threads + "scattered tiles across strip edges")
            << helpers << QPoint(0, 0) << regionOf(tiles) << 0;
        // Rows 0 to 479 move down to 23 to 502, but the target has 500 rows, so the picture's last
        // three must be dropped.
        QTest::newRow(threads + "whole picture, below a menu bar")
            << helpers << QPoint(0, 23) << large << 0;
        QTest::newRow(threads + "whole picture with holes, shifted, padded rows")
            << helpers << QPoint(9, 4) << largeWithHoles << 64;
        // The region runs past the picture on all sides, and the offset pushes the picture's first
        // 20 columns and 17 rows off the target.
        QTest::newRow(threads + "shifted up and left, partly outside both images")
            << helpers << QPoint(-20, -17)
            << (QRegion(-30, -30, 700, 60) + QRegion(600, 0, 80, 600)) << 0;
    }
}

void TestFrameCopy::copyLandsEveryPixelAndNoOther()
{
    QFETCH(int, helpers);
    QFETCH(QPoint, offset);
    QFETCH(QRegion, region);
    QFETCH(int, padding);

    const QImage from = patterned(QSize(640, 480));
    const QSize targetSize(660, 500);
    // In bytes: 660 * 4 + 64 = 2704 for the padded case.
    const qsizetype stride = targetSize.width() * 4 + padding;
    std::vector<uchar> memory(std::size_t(stride * targetSize.height()), 0x5a);
    // The image wraps the memory without owning it, so the vector must outlive it; the padding can
    // then be checked in the vector directly.
    QImage to(memory.data(), targetSize.width(), targetSize.height(), stride,
              QImage::Format_ARGB32_Premultiplied);
    // Must be read before the copy. Its alpha is 0x5a while every pattern pixel is opaque, so the
    // two can't be confused.
    const QRgb untouched = to.pixel(0, 0);

    BandPool pool(helpers);
    copyRegion(from, to, offset, region, pool);

    for (int y = 0; y < to.height(); ++y) {
        for (int x = 0; x < to.width(); ++x) {
            // The copy's shift undone: with offset (0, 23), target (5, 30) comes from (5, 7), and
            // rows above 23 give a negative y, outside the picture.
            const QPoint source = QPoint(x, y) - offset;
            const bool copied = from.rect().contains(source) && region.contains(source);
            const QRgb expected = copied ? patternAt(source.x(), source.y()) : untouched;
            if (to.pixel(x, y) != expected)
                QFAIL(qPrintable(QString("pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(to.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
        // Nothing is written past the end of a row.
        for (int byte = targetSize.width() * 4; byte < stride; ++byte)
            QCOMPARE(memory[std::size_t(y * stride + byte)], uchar(0x5a));
    }
}

QTEST_MAIN(TestFrameCopy)
#include "test_framecopy.moc"
