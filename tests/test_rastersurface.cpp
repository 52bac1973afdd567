// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The own rasteriser, behind the batching layer as the window uses it, draws the picture that
// the QPainter surface draws: pixel for pixel where it can, never more than a pixel away.

#include "batchingsurface.h"
#include "figures.h"
#include "imagecompare.h"
#include "paintersurface.h"
#include "picture.h"
#include "rastersurface.h"

#include <QRandomGenerator>
#include <QTest>

using namespace prismora;

namespace {

// The background as QImage::pixel gives it, alpha included. The checks that use it take a pixel of
// this value as not drawn, so a shape inked in black would go uncounted.
constexpr QRgb BlackRgb = 0xff000000;
const QSize Size(800, 600);

// The draws that start a figure of `segments` and a batch of `layers` in the given mode and
// style; the rest of the batch comes from the seeded tail.
std::vector<float> batchStart(int segments, int layers, Mode mode, DrawStyle style)
{
    // Each number is chosen to fall inside a step of the 0 to 1 range, not on its border: 14
    // segments give 0.85, 22 layers 0.975 and mode 1 gives 0.5. Segments from 6 to 15 and layers
    // from 3 to 22 stay between 0 and 1. A style s gives s / 6, which lies in step s of seven
    // equal ones, as 5 / 6 * 7 is 5.83; style 6 would reach 1.0, so it takes 0.99.
    const int s = int(style);
    return {float(segments - 6) / 10.0f + 0.05f,
            0.9f, // the width is the base: the figure runs past the top and bottom
            (float(layers) - 3.0f + 0.5f) / 20.0f,
            0.8f,
            (float(int(mode)) + 0.5f) / 3.0f,
            s == 6 ? 0.99f : float(s) / 6.0f};
}

// Draws the same batch with QPainter and with the rasteriser, on black.
struct Renderings
{
    Picture painted{Size};
    Picture rastered{Size};

    // Each side has its own FigureState and its own ScriptedRandom built from the same draws and
    // seed. Sharing either would let the first drawing move it on, and the second would then draw
    // another batch. The surfaces live only as long as the constructor; the two pictures remain
    // for the caller to compare.
    Renderings(const std::vector<float> &draws, quint64 seed)
    {
        painted.setBackColour(Black);
        rastered.setBackColour(Black);
        PainterSurface painter(painted);
        FigureState paintedFigure;
        ScriptedRandom paintedRandom(draws, seed);
        DrawFigures(paintedFigure, painter, paintedRandom);

        RasterSurface raster(rastered);
        BatchingSurface batching(raster);
        FigureState rasteredFigure;
        ScriptedRandom rasteredRandom(draws, seed);
        DrawFigures(rasteredFigure, batching, rasteredRandom);
        // The batching layer may still hold draws back, so the picture is complete only after the
        // flush.
        batching.flush();
    }
};

// The share of drawn pixels whose mirror image about the figure's centre column (within one
// pixel) has the same colour.
double mirroredShare(const QImage &image, int centreX)
{
    qint64 drawn = 0, mirrored = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = image.pixel(x, y);
            if (colour == BlackRgb)
                continue;
            ++drawn;
            // With centreX 400, pixel 390 mirrors to 410. Column 0 of an 800 wide picture mirrors
            // to 800, just outside, hence the bounds test below.
            const int mx = 2 * centreX - x;
            bool found = false;
            // The tolerance of one pixel also accepts an axis on the edge between columns 399 and
            // 400, where x mirrors to 799 - x instead of 800 - x.
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found =
                    mx + dx >= 0 && mx + dx < image.width() && image.pixel(mx + dx, y) == colour;
            mirrored += found;
        }
    // A picture with nothing drawn gives 0, so it fails a test for a high share instead of passing
    // for want of pixels.
    return drawn ? double(mirrored) / double(drawn) : 0.0;
}

// Walks `length` pixels from `from` and gives the lengths of the runs in turn, drawn first, then
// not drawn, and so on. The runs add up to `length`.
QList<int> runsAlong(const QImage &image, QPoint from, QPoint step, int length, QRgb drawn)
{
    QList<int> runs;
    // Starting as drawn fixes the meaning of the places in the list: even ones are dashes, odd
    // ones gaps. If the first pixel is not drawn, the list opens with a run of 0.
    bool on = true;
    int run = 0;
    for (int k = 0; k < length; ++k) {
        const bool isDrawn = image.pixel(from + k * step) == drawn;
        if (isDrawn != on) {
            runs << run;
            on = isDrawn;
            run = 0;
        }
        ++run;
    }
    // The last run has no change of colour after it to end it, so it is added here, cut off where
    // the walk stops.
    runs << run;
    return runs;
}

} // namespace

// Qt Test runs the private slots as tests. A slot with the suffix _data runs before the test of
// the same name and fills the table of rows, and the test then runs once for each row, reading its
// values with QFETCH.
class TestRasterSurface : public QObject
{
    Q_OBJECT
private slots:
    void batchesMatchThePainter_data();
    void batchesMatchThePainter();
    void linesMatchThePainter_data();
    void linesMatchThePainter();
    void dashesKeepTheirLengths_data();
    void dashesKeepTheirLengths();
    void circlesAndDiscsMatchThePainter();
    void solidBatchIsMirrorSymmetric();
    void dirtyAreaCoversWhatWasDrawn();
    // Qt Test finds the rows by the test's name plus _data, so this forwards to the other table
    // and both tests see the same 42 batches.
    void bandedBatchesDrawTheSamePicture_data() { batchesMatchThePainter_data(); }
    void bandedBatchesDrawTheSamePicture();
    void dirtyTilesCoverEveryChangedPixel_data();
    void dirtyTilesCoverEveryChangedPixel();
    void dirtyTilesFollowFarReachingLines_data();
    void dirtyTilesFollowFarReachingLines();
    void slantedLineDirtiesABandOfTiles();
};

// Crosses three modes and seven styles with a large and a small batch. The seeds differ by style
// but are fixed, so a failing row can be run again with the same draws.
void TestRasterSurface::batchesMatchThePainter_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("layers");
    QTest::addColumn<quint64>("seed");
    // Used only in the row names; the test itself gets the mode as a number.
    static const char *modes[] = {"Rings", "Chords", "Discs"};
    for (int mode = 0; mode < 3; ++mode)
        for (int style = 0; style <= 6; ++style) {
            QTest::addRow("%s style %d, 14 segments, 22 layers", modes[mode], style)
                << mode << style << 14 << 22 << quint64(7 + style);
            QTest::addRow("%s style %d, 6 segments, 9 layers", modes[mode], style)
                << mode << style << 6 << 9 << quint64(101 + style);
        }
}

void TestRasterSurface::batchesMatchThePainter()
{
    QFETCH(int, mode);
    QFETCH(int, style);
    QFETCH(int, segments);
    QFETCH(int, layers);
    QFETCH(quint64, seed);
    const Renderings r(batchStart(segments, layers, Mode(mode), DrawStyle(style)), seed);
    const Agreement agreement = compareDrawings(r.painted.image(), r.rastered.image(), BlackRgb);
    const QByteArray detail = agreement.describe().toUtf8();
    // The spokes alone draw a few hundred pixels, even in invisible style they are not drawn.
    if (DrawStyle(style) != DrawStyle::Invisible)
        QVERIFY2(agreement.drawnA > 500, detail);
    // Two separate demands: no stray pixel in either picture, whatever their number, and at least
    // 95 percent of exact agreement. The first catches a single misplaced pixel that the share
    // would hide.
    QVERIFY2(agreement.strayA == 0 && agreement.strayB == 0, detail);
    QVERIFY2(agreement.exactShare() >= 0.95, detail);
}

void TestRasterSurface::linesMatchThePainter_data()
{
    QTest::addColumn<int>("style");
    for (int style = 0; style <= 6; ++style)
        QTest::addRow("style %d", style) << style;
}

void TestRasterSurface::linesMatchThePainter()
{
    // Random lines of every slope, direction and length, many of them leaving the picture.
    QFETCH(int, style);
    Picture painted(QSize(300, 200)), rastered(QSize(300, 200));
    PainterSurface painter(painted);
    RasterSurface raster(rastered);
    painter.setDrawStyle(DrawStyle(style));
    raster.setDrawStyle(DrawStyle(style));
    QRandomGenerator random(quint32(style + 1));
    qint64 lines = 0, identical = 0;
    for (int i = 0; i < 400; ++i) {
        // Both pictures are wiped before each line, so that a line is judged alone and cannot hide
        // behind earlier ones.
        painted.clear();
        rastered.clear();
        // With 15 units to a pixel, x runs from -100 to just under 400 pixels on a picture 300
        // wide, and y from -100 to just under 300 on one 200 high. Ends thus fall between pixels
        // as well as outside the picture.
        const double x1 = random.bounded(-1500, 6000), y1 = random.bounded(-1500, 4500);
        const double x2 = random.bounded(-1500, 6000), y2 = random.bounded(-1500, 4500);
        painter.line(x1, y1, x2, y2, 0x0000ff);
        raster.line(x1, y1, x2, y2, 0x0000ff);
        // No back colour was set here, so the ground is white and not the black of the batch
        // tests.
        const Agreement agreement = compareDrawings(painted.image(), rastered.image(), 0xffffffff);
        QVERIFY2(agreement.strayA == 0 && agreement.strayB == 0, qPrintable(agreement.describe()));
        ++lines;
        identical += agreement.exact == agreement.drawnEither;
    }
    // A line differs only where the exact line passes a hair from a pixel border.
    QVERIFY2(identical >= lines * 97 / 100,
             qPrintable(QString("%1 of %2").arg(identical).arg(lines)));
}

void TestRasterSurface::dashesKeepTheirLengths_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<QList<int>>("runs");
    // The lists are cut off at 100 pixels. The dash pattern repeats every 24, so four rounds make
    // 96 and a dash of 4 is left; the dots make 33 runs of 3 and a gap of 1. A list that does not
    // add up to 100 can never match.
    const QList<int> dash{18, 6, 18, 6, 18, 6, 18, 6, 4};
    const QList<int> dot{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
                         3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1};
    const QList<int> dashDot{9, 6, 3, 6, 9, 6, 3, 6, 9, 6, 3, 6, 9, 6, 3, 6, 4};
    const QList<int> dashDotDot{9, 3, 3, 3, 3, 3, 9, 3, 3, 3, 3, 3, 9,
                                3, 3, 3, 3, 3, 9, 3, 3, 3, 3, 3, 4};
    // Lines of 100 steps from `from` (that pixel first) in direction `step`.
    const struct
    {
        const char *name;
        QPoint from, step;
    } ways[] = {
        {"rightwards", {10, 5}, {1, 0}}, {"leftwards", {109, 5}, {-1, 0}},
        {"downwards", {5, 10}, {0, 1}},  {"upwards", {5, 109}, {0, -1}},
        {"diagonal", {10, 10}, {1, 1}},  {"diagonal back", {109, 109}, {-1, -1}},
    };
    // The diagonals expect the same runs as the straight lines: a dash is counted in pixels
    // stepped along the line, not in distance, so 18 diagonal pixels make a dash just as 18 in a
    // row do.
    for (const auto &way : ways) {
        QTest::addRow("solid %s", way.name) << 0 << way.from << way.step << QList<int>{100};
        QTest::addRow("dash %s", way.name) << 1 << way.from << way.step << dash;
        QTest::addRow("dot %s", way.name) << 2 << way.from << way.step << dot;
        QTest::addRow("dash-dot %s", way.name) << 3 << way.from << way.step << dashDot;
        QTest::addRow("dash-dot-dot %s", way.name) << 4 << way.from << way.step << dashDotDot;
        QTest::addRow("inside solid %s", way.name) << 6 << way.from << way.step << QList<int>{100};
    }
}

void TestRasterSurface::dashesKeepTheirLengths()
{
    QFETCH(int, style);
    QFETCH(QPoint, from);
    QFETCH(QPoint, step);
    QFETCH(QList<int>, runs);
    Picture picture(QSize(130, 130));
    RasterSurface surface(picture);
    surface.setDrawStyle(DrawStyle(style));
    // A line covers its first point, not its last: the leftwards line from x = 110 to 10
    // covers 109 down to 10.
    const QPoint start = from + QPoint(step.x() < 0 ? 1 : 0, step.y() < 0 ? 1 : 0);
    // For the leftwards line from pixel 109 the start is x = 110 and the end x = 10, so both
    // directions cover the same pixels, 10 to 109, and only the place where the pattern begins
    // differs.
    const QPoint end = start + 100 * step;
    surface.line(start.x() * 15.0, start.y() * 15.0, end.x() * 15.0, end.y() * 15.0, Black);
    QCOMPARE(runsAlong(picture.image(), from, step, 100, 0xff000000), runs);
    // The pixels just before the first and just after the last must still be white. For the
    // rightwards line these are x = 9 and x = 110, so a line one pixel too long at a drawn end is
    // caught, which the runs alone would not show.
    QCOMPARE(picture.image().pixel(from - step), 0xffffffff);
    QCOMPARE(picture.image().pixel(from + 100 * step), 0xffffffff);
}

void TestRasterSurface::circlesAndDiscsMatchThePainter()
{
    // Every radius a batch can draw and more, in every style, outline and filled, partly
    // outside the picture too.
    for (const bool filled : {false, true})
        for (int style = 0; style <= 6; ++style) {
            Picture painted(QSize(160, 120)), rastered(QSize(160, 120));
            painted.setBackColour(Black);
            rastered.setBackColour(Black);
            PainterSurface painter(painted);
            RasterSurface raster(rastered);
            // Both surfaces are set through their common base in one loop, so that their settings
            // cannot drift apart.
            for (Surface *surface :
                 {static_cast<Surface *>(&painter), static_cast<Surface *>(&raster)}) {
                surface->setDrawStyle(DrawStyle(style));
                surface->setFillStyle(filled ? FillStyle::Solid : FillStyle::Transparent);
                surface->setFillColour(0x00ff00);
            }
            qint64 drawn = 0, exact = 0;
            for (int radius = 0; radius <= 60; ++radius) {
                painted.clear();
                rastered.clear();
                // The centre moves with the radius in steps of 40 and 100 units, which are no
                // whole number of pixels at 15 units each, so the centres fall at varied places
                // within a pixel. Radius 59 is centred about 87 pixels down and reaches past the
                // bottom edge at 120.
                const double x = 80 * 15 + (radius % 7) * 40, y = 60 * 15 + (radius % 5) * 100;
                painter.circle(x, y, radius * 15.0, 0x0000ff);
                raster.circle(x, y, radius * 15.0, 0x0000ff);
                const Agreement a = compareDrawings(painted.image(), rastered.image(), 0xff000000);
                QVERIFY2(a.strayA == 0 && a.strayB == 0,
                         qPrintable(QString("radius %1 style %2 filled %3: %4")
                                        .arg(radius)
                                        .arg(style)
                                        .arg(filled)
                                        .arg(a.describe())));
                drawn += a.drawnEither;
                exact += a.exact;
            }
            // The exact pixels are summed over all 61 radii before the share is taken, as one
            // differing pixel weighs heavily in a tiny circle. Strays are checked above for each
            // circle by itself.
            QVERIFY2(exact >= drawn * 90 / 100,
                     qPrintable(QString("style %1 filled %2: %3 of %4 exact")
                                    .arg(style)
                                    .arg(filled)
                                    .arg(exact)
                                    .arg(drawn)));
        }
}

// Looks at the rasteriser's picture alone, in the two solid styles, and measures the symmetry
// about column 400, the middle of the 800 wide picture.
void TestRasterSurface::solidBatchIsMirrorSymmetric()
{
    for (const Mode mode : {Mode::Rings, Mode::Chords, Mode::Discs})
        for (const DrawStyle style : {DrawStyle::Solid, DrawStyle::InsideSolid}) {
            const Renderings r(batchStart(10, 12, mode, style), 5);
            const double share = mirroredShare(r.rastered.image(), Size.width() / 2);
            QVERIFY2(
                share >= 0.99,
                qPrintable(
                    QString("mode %1 style %2: %3").arg(int(mode)).arg(int(style)).arg(share)));
        }
}

void TestRasterSurface::dirtyAreaCoversWhatWasDrawn()
{
    Picture picture(Size);
    picture.setBackColour(Black);
    // Drops what setting up the picture has marked as dirty. Otherwise the whole picture might
    // already count as dirty and the check below would prove nothing.
    picture.takeDirty();
    RasterSurface raster(picture);
    BatchingSurface batching(raster);
    FigureState figure;
    // The figure is set up by hand, with its segments and radius, in place of the first two draws
    // of batchStart. Those are erased below, since the remaining draws would otherwise be read two
    // places off.
    figure.NewFigure = false;
    figure.Segments = 8;
    figure.Radius = 0.9 * batching.scaleWidth() / 2;
    QRect dirty;
    for (const Mode mode : {Mode::Rings, Mode::Chords, Mode::Discs}) {
        std::vector<float> draws = batchStart(8, 10, mode, DrawStyle::Dash);
        draws.erase(draws.begin(), draws.begin() + 2); // the figure is already started
        ScriptedRandom random(draws, 3);
        DrawFigures(figure, batching, random);
        batching.flush();
        // The three modes draw over each other in one picture, so the dirty areas are joined
        // before the final picture is checked against them.
        dirty |= picture.takeDirty();
    }
    QVERIFY(!dirty.isEmpty());
    const QImage &image = picture.image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != BlackRgb)
                QVERIFY2(dirty.contains(x, y), qPrintable(QString("%1,%2").arg(x).arg(y)));
}

// Batches drawn by three threads in six bands of rows give the picture one thread draws,
// pixel for pixel: lines, dashes, circles and discs crossing the bands' borders, and batches
// drawn over earlier ones. Every changed pixel lies in the dirty tiles.
void TestRasterSurface::bandedBatchesDrawTheSamePicture()
{
    QFETCH(int, mode);
    QFETCH(int, style);
    QFETCH(int, segments);
    QFETCH(int, layers);
    QFETCH(quint64, seed);
    const std::vector<float> draws = batchStart(segments, layers, Mode(mode), DrawStyle(style));
    Picture single(Size), banded(Size);
    RasterSurface singleRaster(single), bandedRaster(banded);
    // The two rasterisers differ only in their banding: one thread here is the reference for the
    // three below.
    singleRaster.setBanding(1, 0);
    bandedRaster.setBanding(3, 0);
    BatchingSurface singleBatching(singleRaster), bandedBatching(bandedRaster);
    FigureState singleFigure, bandedFigure;
    ScriptedRandom singleRandom(draws, seed), bandedRandom(draws, seed);
    // Counts the batches that were really split. A batch may also report 0 bands, and if all did,
    // the comparison would pass without having tried the banding.
    int bandedBatches = 0;
    // The figure states and random sources live on across the three batches, so only the first
    // batch starts from the scripted draws and the later ones go on from the seeded tail, on top
    // of what is already drawn.
    for (int batch = 0; batch < 3; ++batch) {
        DrawFigures(singleFigure, singleBatching, singleRandom);
        singleBatching.flush();
        const QImage before = banded.image().copy();
        // Empties the dirty region, so that what is taken after the flush belongs to this batch
        // only. The copy of the picture must also be made before the batch is drawn.
        banded.takeDirty();
        DrawFigures(bandedFigure, bandedBatching, bandedRandom);
        bandedBatching.flush();
        QVERIFY(bandedRaster.lastBands() == 0 || bandedRaster.lastBands() == 6);
        bandedBatches += bandedRaster.lastBands() == 6;
        QVERIFY2(banded.image() == single.image(), qPrintable(QString("batch %1").arg(batch)));
        const QRegion dirty = banded.takeDirtyRegion();
        const QImage &after = banded.image();
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y) && !dirty.contains(QPoint(x, y)))
                    QFAIL(
                        qPrintable(QString("batch %1: %2,%3 not dirty").arg(batch).arg(x).arg(y)));
    }
    // Even the invisible style fills its discs.
    if (DrawStyle(style) != DrawStyle::Invisible || Mode(mode) == Mode::Discs)
        QVERIFY(bandedBatches > 0);
}

void TestRasterSurface::dirtyTilesCoverEveryChangedPixel_data()
{
    QTest::addColumn<int>("style");
    for (int style = 0; style <= 6; ++style)
        QTest::addRow("style %d", style) << style;
}

// Lines and circles, many of them long, slanted or reaching past the picture, one by one: every
// pixel each one changes lies in a tile of the region the picture hands to the window.
void TestRasterSurface::dirtyTilesCoverEveryChangedPixel()
{
    QFETCH(int, style);
    Picture picture(QSize(700, 500));
    picture.setBackColour(Black);
    RasterSurface raster(picture);
    raster.setDrawStyle(DrawStyle(style));
    QRandomGenerator random(quint32(900 + style));
    const double width = picture.scaleWidth(), height = picture.scaleHeight();
    // Gives values from -0.7 up to 1.7 times the size. On a picture 700 pixels wide that is from
    // -490 to 1190, so many ends and centres lie well outside.
    auto coordinate = [&random](double size) { return random.bounded(2.4 * size) - 0.7 * size; };
    // Black is among the colours so that a shape can also change pixels back to the ground. For
    // this reason the test compares the picture before and after, and does not look for drawn
    // pixels.
    const Colour colours[] = {White, Black, 0x0000ff, 0x00ff00};
    for (int i = 0; i < 240; ++i) {
        const QImage before = picture.image().copy();
        picture.takeDirty();
        const Colour colour = colours[random.bounded(4)];
        // Takes turns through a line, an outlined circle and a filled one, 80 of each.
        const int kind = i % 3;
        if (kind == 0) {
            raster.line(coordinate(width), coordinate(height), coordinate(width),
                        coordinate(height), colour);
        } else {
            raster.setFillStyle(kind == 2 ? FillStyle::Solid : FillStyle::Transparent);
            raster.setFillColour(colours[random.bounded(4)]);
            raster.circle(coordinate(width), coordinate(height), random.bounded(1.5 * width),
                          colour);
        }
        const QRegion dirty = picture.takeDirtyRegion();
        const QImage &after = picture.image();
        for (int y = 0; y < after.height(); ++y) {
            // The rows are read directly as 32-bit pixels, since 240 draws on 700 by 500 pixels
            // make 84 million comparisons and QImage::pixel would be slow for them.
            const auto *was = reinterpret_cast<const QRgb *>(before.constScanLine(y));
            const auto *now = reinterpret_cast<const QRgb *>(after.constScanLine(y));
            for (int x = 0; x < after.width(); ++x)
                if (was[x] != now[x] && !dirty.contains(QPoint(x, y)))
                    QFAIL(qPrintable(QString("draw %1 changed %2,%3 outside the dirty tiles")
                                         .arg(i)
                                         .arg(x)
                                         .arg(y)));
        }
    }
}

void TestRasterSurface::dirtyTilesFollowFarReachingLines_data()
{
    QTest::addColumn<QPoint>("through");
    QTest::addColumn<QPoint>("direction");
    // One point near the middle and two within a few pixels of a border of the 300 by 200 picture,
    // where tiles are most easily missed.
    const QPoint throughs[] = {{150, 100}, {3, 197}, {296, 31}};
    const QPoint directions[] = {{1, 0},    {0, 1},     {1, 1},      {1, -1},
                                 {3, 7},    {7, -3},    {-5, 2},     {33, 31},
                                 {1, 1000}, {-1000, 1}, {1000, 999}, {999, -1000}};
    for (const QPoint through : throughs)
        for (const QPoint direction : directions)
            QTest::addRow("through %d,%d along %d,%d", through.x(), through.y(), direction.x(),
                          direction.y())
                << through << direction;
}

// Lines through a point of the picture in one direction, their ends at it, near it, far off or
// beyond the range coordinates are kept to, one by one: every pixel each one changes lies in a
// tile of the region the picture hands to the window.
void TestRasterSurface::dirtyTilesFollowFarReachingLines()
{
    QFETCH(QPoint, through);
    QFETCH(QPoint, direction);
    Picture picture(QSize(300, 200));
    picture.setBackColour(Black);
    RasterSurface raster(picture);
    const double twips = 1 / picture.pixelsPerTwip();
    // The end of a line a number of steps along the direction, converted from pixels to the
    // picture's units. From 150,100 along 3,7, -50 steps give pixel 0,-250. A negative count goes
    // back from the point, so the point lies on the line between its two ends.
    const auto end = [&](qint64 steps) {
        return QPointF(double(through.x() + direction.x() * steps) * twips,
                       double(through.y() + direction.y() * steps) * twips);
    };
    // Each length is paired with each other as the way back and the way forward, which makes 24
    // lines without the pair of zeros, where both ends would be the same point.
    const qint64 reaches[] = {0, 1, 50, 20'000, 1'000'000};
    int drawn = 0;
    for (const qint64 back : reaches)
        for (const qint64 forward : reaches) {
            if (back == 0 && forward == 0)
                continue;
            const QImage before = picture.image().copy();
            picture.takeDirty();
            const QPointF from = end(-back), to = end(forward);
            // The colours alternate, starting with white. The lines run over much the same pixels,
            // and one in the colour of the line before would change next to nothing and leave
            // little to check.
            raster.line(from.x(), from.y(), to.x(), to.y(), ++drawn % 2 ? White : 0xff0000);
            const QRegion dirty = picture.takeDirtyRegion();
            const QImage &after = picture.image();
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x)
                    if (before.pixel(x, y) != after.pixel(x, y) && !dirty.contains(QPoint(x, y)))
                        QFAIL(qPrintable(QString("from %1 to %2 steps changed %3,%4 outside the "
                                                 "dirty tiles")
                                             .arg(-back)
                                             .arg(forward)
                                             .arg(x)
                                             .arg(y)));
        }
}

// Keeps the dirty region from growing into plain bounding boxes, which would still pass the
// coverage tests but make the window repaint far too much.
void TestRasterSurface::slantedLineDirtiesABandOfTiles()
{
    Picture picture(QSize(1600, 1200));
    picture.setBackColour(Black);
    picture.takeDirty();
    RasterSurface raster(picture);
    // Ends at 1600,960 in pixels, so the line's bounding box alone would be 80 percent of the
    // picture, far above the limit of 35 percent.
    raster.line(0, 0, picture.scaleWidth(), picture.scaleHeight() * 0.8, White);
    raster.circle(picture.scaleWidth() / 2, picture.scaleHeight() / 2, picture.scaleHeight() / 3,
                  White);
    double area = 0;
    // The rectangles of a QRegion do not overlap, so their areas can simply be added.
    for (const QRect &rect : picture.takeDirtyRegion())
        area += double(rect.width()) * rect.height();
    QVERIFY2(area < 0.35 * 1600 * 1200, qPrintable(QString::number(area)));
}

// The moc output is included below because the class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_MAIN(TestRasterSurface)
#include "test_rastersurface.moc"
