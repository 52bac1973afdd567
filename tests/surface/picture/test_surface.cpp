// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The persistent picture and its QPainter surface: units, background, growth, styles, clipping.

#include "figures.h"
#include "imagecompare.h"
#include "paintersurface.h"
#include "picture.h"
#include "scriptedrandom.h"

#include <QTest>

using namespace prismora;

namespace {

constexpr QRgb WhiteRgb = 0xffffffff;

int countPixels(const QImage &image, QRgb rgb)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == rgb;
    return n;
}

} // namespace

class TestSurface : public QObject
{
    Q_OBJECT
private slots:
    void sizeInTwips();
    void backgroundErasesEvenWhenUnchanged();
    void growingKeepsThePicture();
    void fittingGivesTheRestBack();
    void dashPatterns_data();
    void dashPatterns();
    void invisibleAndClipped();
    void circlesAndDiscs();
    void dirtyAreaCoversWhatWasDrawn();
    void solidBatchIsMirrorSymmetric();
    void dirtyTilesFollowTheChanges();
};

void TestSurface::sizeInTwips()
{
    Picture picture(QSize(640, 480));
    QCOMPARE(picture.scaleWidth(), 9600.0);
    QCOMPARE(picture.scaleHeight(), 7200.0);
    // Twice the density: the same twips cover twice the device pixels.
    picture.setPixelsPerTwip(2.0 / 15.0);
    QCOMPARE(picture.scaleWidth(), 4800.0);

    PainterSurface surface(picture);
    surface.line(0, 150, 1500, 150, 0x0000ff); // red, along device row 20
    QCOMPARE(picture.image().pixel(0, 20), qRgb(255, 0, 0));
    QCOMPARE(picture.image().pixel(199, 20), qRgb(255, 0, 0));
}

void TestSurface::backgroundErasesEvenWhenUnchanged()
{
    Picture picture(QSize(50, 40));
    PainterSurface surface(picture);
    surface.line(0, 0, 600, 450, Black);
    QVERIFY(countPixels(picture.image(), WhiteRgb) < 50 * 40);
    picture.setBackColour(White);
    QCOMPARE(countPixels(picture.image(), WhiteRgb), 50 * 40);

    picture.setBackColour(0x00ff00); // green
    QCOMPARE(countPixels(picture.image(), qRgb(0, 255, 0)), 50 * 40);
    QCOMPARE(picture.backColour(), Colour(0x00ff00));
    surface.line(0, 0, 600, 0, Black);
    surface.clear();
    QCOMPARE(countPixels(picture.image(), qRgb(0, 255, 0)), 50 * 40);
}

void TestSurface::growingKeepsThePicture()
{
    Picture picture(QSize(100, 80));
    picture.setBackColour(Black);
    PainterSurface surface(picture);
    surface.line(90 * 15, 70 * 15, 90 * 15, 70 * 15, White); // one pixel near the corner
    QCOMPARE(picture.image().pixel(90, 70), WhiteRgb);

    picture.resize(QSize(40, 30));
    QCOMPARE(picture.scaleWidth(), 600.0);
    QCOMPARE(picture.snapshot().size(), QSize(40, 30));
    picture.resize(QSize(200, 150));
    QCOMPARE(picture.image().pixel(90, 70), WhiteRgb);        // survived the shrink and the growth
    QCOMPARE(picture.image().pixel(199, 149), qRgb(0, 0, 0)); // new area in the background
    QCOMPARE(picture.snapshot().size(), QSize(200, 150));
    QCOMPARE(picture.snapshot().pixel(90, 70), WhiteRgb);
}

// Fitted to a smaller size, the image is just that large (its memory goes back) and keeps what
// lies inside; fitted larger again, the new part is background.
void TestSurface::fittingGivesTheRestBack()
{
    Picture picture(QSize(2000, 1500));
    picture.setBackColour(Black);
    PainterSurface surface(picture);
    surface.line(30 * 15, 20 * 15, 30 * 15, 20 * 15, White);
    surface.line(1900 * 15, 1400 * 15, 1900 * 15, 1400 * 15, White);

    picture.fitTo(QSize(64, 48));
    QCOMPARE(picture.image().size(), QSize(64, 48));
    QCOMPARE(picture.visibleSize(), QSize(64, 48));
    QCOMPARE(picture.image().pixel(30, 20), WhiteRgb);
    picture.fitTo(QSize(2000, 1500));
    QCOMPARE(picture.image().pixel(30, 20), WhiteRgb);
    QCOMPARE(picture.image().pixel(1900, 1400), qRgb(0, 0, 0)); // given back, not kept
}

void TestSurface::dashPatterns_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<int>>("runs");
    QTest::newRow("solid") << 0 << QList<int>{100};
    QTest::newRow("dash") << 1 << QList<int>{18, 6, 18, 6, 18, 6, 18, 6, 4};
    QTest::newRow("dot") << 2 << QList<int>{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
                                            3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1};
    QTest::newRow("dash-dot") << 3 << QList<int>{9, 6, 3, 6, 9, 6, 3, 6, 9, 6, 3, 6, 9, 6, 3, 6, 4};
    QTest::newRow("dash-dot-dot") << 4 << QList<int>{9, 3, 3, 3, 3, 3, 9, 3, 3, 3, 3, 3, 9,
                                                     3, 3, 3, 3, 3, 9, 3, 3, 3, 3, 3, 4};
    QTest::newRow("inside solid") << 6 << QList<int>{100};
}

void TestSurface::dashPatterns()
{
    QFETCH(int, style);
    QFETCH(QList<int>, runs);
    Picture picture(QSize(120, 10));
    PainterSurface surface(picture);
    surface.setDrawStyle(DrawStyle(style));
    // From x = 10 to x = 110: a line covers its first point, not its last, so 100 pixels; the
    // pattern starts at the first point.
    surface.line(10 * 15, 5 * 15, 110 * 15, 5 * 15, Black);
    QCOMPARE(runsOnLine(picture.image(), {10, 5}, {1, 0}, 100, qRgb(0, 0, 0)), runs);
    QCOMPARE(picture.image().pixel(9, 5), WhiteRgb);
    QCOMPARE(picture.image().pixel(110, 5), WhiteRgb);
}

void TestSurface::invisibleAndClipped()
{
    Picture picture(QSize(60, 60));
    PainterSurface surface(picture);
    surface.setDrawStyle(DrawStyle::Invisible);
    surface.line(0, 0, 900, 900, Black);
    surface.circle(450, 450, 300, Black);
    QCOMPARE(countPixels(picture.image(), WhiteRgb), 60 * 60);

    // Far outside the picture, and across it from far away: no crash, only the visible part.
    surface.setDrawStyle(DrawStyle::Solid);
    surface.line(-1e6, -1e6, -2e6, 5e5, Black);
    surface.circle(1e7, 1e7, 1e3, Black);
    QCOMPARE(countPixels(picture.image(), WhiteRgb), 60 * 60);
    surface.line(-1e5, 450, 1e5, 450, Black);
    QCOMPARE(runsOnLine(picture.image(), {0, 30}, {1, 0}, 60, qRgb(0, 0, 0)), QList<int>{60});
}

void TestSurface::circlesAndDiscs()
{
    Picture picture(QSize(100, 100));
    PainterSurface surface(picture);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);

    // A transparent circle of radius 20 px around (30, 30): outline only.
    surface.setFillStyle(FillStyle::Transparent);
    surface.circle(450, 450, 300, 0x0000ff);
    QCOMPARE(picture.image().pixel(30, 30), WhiteRgb);
    QCOMPARE(picture.image().pixel(50, 30), red);
    QCOMPARE(picture.image().pixel(30, 10), red);

    // A disc: filled with the fill colour, outlined in the line colour.
    surface.setFillStyle(FillStyle::Solid);
    surface.setFillColour(0xff0000);
    surface.circle(1050, 1050, 150, 0x0000ff);
    QCOMPARE(picture.image().pixel(70, 70), blue);
    QCOMPARE(picture.image().pixel(80, 70), red);

    // Invisible outline: the disc is filled without its outline.
    picture.clear();
    surface.setDrawStyle(DrawStyle::Invisible);
    surface.circle(750, 750, 150, 0x0000ff);
    QCOMPARE(picture.image().pixel(50, 50), blue);
    QCOMPARE(countPixels(picture.image(), red), 0);

    // Inside solid keeps the outline within the radius.
    picture.clear();
    surface.setFillStyle(FillStyle::Transparent);
    surface.setDrawStyle(DrawStyle::InsideSolid);
    surface.circle(750, 750, 300, 0x0000ff);
    QCOMPARE(picture.image().pixel(70, 50), WhiteRgb);
    QCOMPARE(picture.image().pixel(69, 50), red);
}

void TestSurface::dirtyAreaCoversWhatWasDrawn()
{
    Picture picture(QSize(200, 200));
    picture.takeDirty();
    PainterSurface surface(picture);
    surface.line(150, 300, 450, 600, Black);
    surface.circle(1500, 1500, 150, Black);
    const QRect dirty = picture.takeDirty();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (picture.image().pixel(x, y) != WhiteRgb)
                QVERIFY2(dirty.contains(x, y), qPrintable(QString("%1,%2").arg(x).arg(y)));
    QVERIFY(picture.takeDirty().isEmpty());
}

void TestSurface::solidBatchIsMirrorSymmetric()
{
    // The centre of a picture 400 pixels wide lies on column 200.
    Picture picture(QSize(400, 300));
    picture.setBackColour(Black);
    PainterSurface surface(picture);
    FigureState figure;
    ScriptedRandom random({0.4f, 0.25f, 0.9f, 0.6f, 0.2f, 0.01f, 0.7f, 0.9f, 0.8f, 0.4f, 0.2f, 0.9f,
                           0.5f, 0.3f, 0.3f, 0.6f, 0.6f, 0.4f, 0.3f});
    DrawFigures(figure, surface, random);
    const QImage &image = picture.image();
    int drawn = 0, mirrored = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            if (image.pixel(x, y) == qRgb(0, 0, 0))
                continue;
            ++drawn;
            const int mx = 400 - x;
            bool found = false;
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found =
                    mx + dx >= 0 && mx + dx < 400 && image.pixel(mx + dx, y) == image.pixel(x, y);
            mirrored += found;
        }
    QVERIFY(drawn > 1000);
    QVERIFY2(mirrored >= drawn * 99 / 100,
             qPrintable(QString("%1 of %2").arg(mirrored).arg(drawn)));
}

void TestSurface::dirtyTilesFollowTheChanges()
{
    Picture picture(QSize(500, 300));
    picture.takeDirty();
    QVERIFY(picture.takeDirtyRegion().isEmpty());
    // Two small changes in opposite corners: the tiles round each, not the box round both.
    const QRect topLeft(10, 10, 5, 5), bottomRight(480, 280, 15, 15);
    picture.markDirty(topLeft);
    picture.markDirty(bottomRight);
    picture.markDirty(QRect(-50, -50, 10, 10)); // off the picture: nothing
    const QRegion region = picture.takeDirtyRegion();
    QVERIFY(region.contains(topLeft));
    QVERIFY(region.contains(bottomRight));
    QCOMPARE(region.boundingRect(), QRect(10, 10, 485, 285));
    qint64 area = 0;
    for (const QRect &rect : region)
        area += qint64(rect.width()) * rect.height();
    QVERIFY(area <= 2 * Picture::DirtyTile * Picture::DirtyTile);
    // Taken: nothing is left, in either form.
    QVERIFY(picture.takeDirtyRegion().isEmpty());
    QVERIFY(picture.takeDirty().isEmpty());

    // A change across tile borders covers every tile it touches; taking the rectangle clears
    // the tiles too.
    const QRect across(60, 60, 10, 10);
    picture.markDirty(across);
    QVERIFY(picture.takeDirtyRegion().contains(across));
    picture.markDirty(across);
    QCOMPARE(picture.takeDirty(), across);
    QVERIFY(picture.takeDirtyRegion().isEmpty());

    // Growing the picture marks all of it, tiles included.
    picture.resize(QSize(700, 400));
    QCOMPARE(picture.takeDirtyRegion(), QRegion(0, 0, 700, 400));
}

QTEST_MAIN(TestSurface)
#include "test_surface.moc"
