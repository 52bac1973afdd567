// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The own rasteriser, behind the batching layer as the window uses it, against the QPainter
// surface as a reference: every pixel one draws lies within a pixel of one the other draws,
// lines along an axis or a diagonal, points and circle extremes are the same pixels, dashes keep
// their lengths, and mirrored figures stay mirrored.

#include "batchingsurface.h"
#include "dashes.h"
#include "figures.h"
#include "imagecompare.h"
#include "paintersurface.h"
#include "picture.h"
#include "rastersurface.h"
#include "scriptedrandom.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <functional>
#include <numeric>

using namespace prismora;

namespace {

constexpr QRgb BlackRgb = 0xff000000;
const QSize Size(800, 600);

// The draws that start a figure of `segments` and a batch of `layers` in the given mode and
// style; the rest of the batch comes from the seeded tail.
std::vector<float> batchStart(int segments, int layers, Mode mode, DrawStyle style)
{
    const int s = int(style);
    return {float(segments - 6) / 10.0f + 0.05f,
            0.9f, // the width is the base: the figure runs past the top and bottom
            (float(layers) - 3.0f + 0.5f) / 20.0f,
            0.8f,
            (float(int(mode)) + 0.5f) / 3.0f,
            s == 6 ? 0.99f : float(s) / 6.0f};
}

// Draws the same batch with QPainter and with the rasteriser, on black. `painterDraws` may
// differ from `draws` in the draw style only, so that the painter draws the same batch in
// another style.
struct Renderings
{
    Picture painted{Size};
    Picture rastered{Size};

    Renderings(const std::vector<float> &draws, quint64 seed) : Renderings(draws, draws, seed) {}
    Renderings(const std::vector<float> &draws, const std::vector<float> &painterDraws,
               quint64 seed)
    {
        painted.setBackColour(Black);
        rastered.setBackColour(Black);
        PainterSurface painter(painted);
        FigureState paintedFigure;
        ScriptedRandom paintedRandom(painterDraws, seed);
        DrawFigures(paintedFigure, painter, paintedRandom);

        RasterSurface raster(rastered);
        BatchingSurface batching(raster);
        FigureState rasteredFigure;
        ScriptedRandom rasteredRandom(draws, seed);
        DrawFigures(rasteredFigure, batching, rasteredRandom);
        batching.flush();
    }
};

bool dashed(DrawStyle style)
{
    return !dashPattern(style).empty();
}

// A picture of `size` on black, drawn by QPainter or by the rasteriser in `style`.
QImage drawnBy(bool painter, QSize size, DrawStyle style,
               const std::function<void(Surface &)> &draw)
{
    Picture picture(size);
    picture.setBackColour(Black);
    PainterSurface painted(picture);
    RasterSurface rastered(picture);
    Surface &surface = painter ? static_cast<Surface &>(painted) : rastered;
    surface.setDrawStyle(style);
    draw(surface);
    return picture.image().copy();
}

// The same drawing by QPainter (a) and by the rasteriser (b), in one style.
Agreement compareWithPainter(QSize size, DrawStyle style,
                             const std::function<void(Surface &)> &draw)
{
    return compareDrawings(drawnBy(true, size, style, draw), drawnBy(false, size, style, draw),
                           BlackRgb);
}

// A drawing in a dashed style, whose dashes the two count each in their own way, compared by
// its outlines: every pixel the rasteriser draws dashed lies within a pixel of one QPainter draws
// solid, and every pixel QPainter draws dashed within a pixel of one the rasteriser draws solid.
void verifyDashesOnTheOutline(QSize size, DrawStyle style,
                              const std::function<void(Surface &)> &draw, const QString &what)
{
    const QImage ours = drawnBy(false, size, style, draw);
    const QImage theirs = drawnBy(true, size, style, draw);
    const Agreement oursOnTheirs =
        compareDrawings(drawnBy(true, size, DrawStyle::Solid, draw), ours, BlackRgb);
    const Agreement theirsOnOurs =
        compareDrawings(theirs, drawnBy(false, size, DrawStyle::Solid, draw), BlackRgb);
    QVERIFY2(oursOnTheirs.farB == 0, qPrintable(what + ": " + oursOnTheirs.describe()));
    QVERIFY2(theirsOnOurs.farA == 0, qPrintable(what + ": " + theirsOnOurs.describe()));
}

// The drawn pixels of a circle outline around `centre` whose angle, clockwise on the screen
// from the rightmost, lies within a quarter turn from `start`, in that order.
QList<QPoint> quarterClockwise(const QImage &image, QPoint centre, double start)
{
    QList<QPoint> quarter;
    const auto turned = [&](QPoint p) {
        const double a = std::atan2(double(p.y() - centre.y()), double(p.x() - centre.x()));
        const double t = std::fmod(a - start + 4 * M_PI, 2 * M_PI);
        return t > 2 * M_PI - 1e-9 ? 0.0 : t;
    };
    for (const QPoint p : clockwiseFromRight(image, centre, BlackRgb))
        if (turned(p) <= M_PI / 2 + 1e-9)
            quarter << p;
    std::sort(quarter.begin(), quarter.end(),
              [&](QPoint p, QPoint q) { return turned(p) < turned(q); });
    return quarter;
}

QPointF inTwips(QPointF pixels)
{
    return pixels * 15.0;
}

// The drawn pixels whose mirror image about the pixel column `centreX` has no pixel of the same
// colour within one pixel (nor the picture's edge, beyond which it may lie).
qint64 unmirroredPixels(const QImage &image, int centreX)
{
    qint64 unmirrored = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = image.pixel(x, y);
            if (colour == BlackRgb)
                continue;
            const int mx = 2 * centreX - x;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = !image.rect().contains(mx + dx, y + dy) ||
                            image.pixel(mx + dx, y + dy) == colour;
            unmirrored += !found;
        }
    return unmirrored;
}

// The pixels, drawn or not, whose mirror image about the middle of pixel column `centreX`
// (inside the picture) is not alike, drawn or not.
qint64 unmirroredShape(const QImage &image, int centreX)
{
    qint64 unmirrored = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int mx = 2 * centreX - x;
            if (mx >= 0 && mx < image.width())
                unmirrored += (image.pixel(x, y) == BlackRgb) != (image.pixel(mx, y) == BlackRgb);
        }
    return unmirrored;
}

} // namespace

class TestRasterSurface : public QObject
{
    Q_OBJECT
private slots:
    void batchesStayNearThePainter_data();
    void batchesStayNearThePainter();
    void linesStayNearThePainter_data();
    void linesStayNearThePainter();
    void axisAndDiagonalLinesKeepToTheirLine();
    void dashesKeepTheirLengths_data();
    void dashesKeepTheirLengths();
    void dashRunsMatchThePainter_data();
    void dashRunsMatchThePainter();
    void circlesStayNearThePainter_data();
    void circlesStayNearThePainter();
    void mirroredFiguresStayMirrored();
    void dirtyAreaCoversWhatWasDrawn();
    void bandedBatchesDrawTheSamePicture_data() { batchesStayNearThePainter_data(); }
    void bandedBatchesDrawTheSamePicture();
    void dirtyTilesCoverEveryChangedPixel_data();
    void dirtyTilesCoverEveryChangedPixel();
    void dirtyTilesFollowFarReachingLines_data();
    void dirtyTilesFollowFarReachingLines();
    void slantedLineDirtiesABandOfTiles();
};

void TestRasterSurface::batchesStayNearThePainter_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("layers");
    QTest::addColumn<quint64>("seed");
    static const char *modes[] = {"Rings", "Chords", "Discs"};
    for (int mode = 0; mode < 3; ++mode)
        for (int style = 0; style <= 6; ++style) {
            QTest::addRow("%s style %d, 14 segments, 22 layers", modes[mode], style)
                << mode << style << 14 << 22 << quint64(7 + style);
            QTest::addRow("%s style %d, 6 segments, 9 layers", modes[mode], style)
                << mode << style << 6 << 9 << quint64(101 + style);
        }
}

void TestRasterSurface::batchesStayNearThePainter()
{
    QFETCH(int, mode);
    QFETCH(int, style);
    QFETCH(int, segments);
    QFETCH(int, layers);
    QFETCH(quint64, seed);
    const auto draws = batchStart(segments, layers, Mode(mode), DrawStyle(style));
    if (!dashed(DrawStyle(style))) {
        const Renderings r(draws, seed);
        const Agreement agreement =
            compareDrawings(r.painted.image(), r.rastered.image(), BlackRgb);
        // The spokes alone draw a few hundred pixels; in invisible style nothing is drawn.
        if (DrawStyle(style) != DrawStyle::Invisible)
            QVERIFY2(agreement.drawnA > 500, qPrintable(agreement.describe()));
        QVERIFY2(agreement.near(), qPrintable(agreement.describe()));
        return;
    }
    // The dashes are counted each in their own way (and many lines start beyond the picture,
    // where QPainter starts its pattern at the picture's edge): compare the outlines.
    const auto solid = batchStart(segments, layers, Mode(mode), DrawStyle::Solid);
    const Renderings oursDashed(draws, solid, seed), theirsDashed(solid, draws, seed);
    const Agreement ours =
        compareDrawings(oursDashed.painted.image(), oursDashed.rastered.image(), BlackRgb);
    const Agreement theirs =
        compareDrawings(theirsDashed.painted.image(), theirsDashed.rastered.image(), BlackRgb);
    QVERIFY2(ours.drawnB > 500 && ours.farB == 0, qPrintable(ours.describe()));
    QVERIFY2(theirs.farA == 0, qPrintable(theirs.describe()));
}

void TestRasterSurface::linesStayNearThePainter_data()
{
    QTest::addColumn<int>("style");
    for (int style = 0; style <= 6; ++style)
        QTest::addRow("style %d", style) << style;
}

void TestRasterSurface::linesStayNearThePainter()
{
    // Random lines of every slope, direction and length, many of them leaving the picture.
    // Dashed lines are compared as they are where they start in the picture, and by their
    // outline where they start beyond it (QPainter then starts the pattern at the edge).
    QFETCH(int, style);
    const QSize size(300, 200);
    QRandomGenerator random(quint32(style + 1));
    for (int i = 0; i < 400; ++i) {
        const QPointF from(random.bounded(-100, 400), random.bounded(-100, 300));
        const QPointF to(random.bounded(-100, 400), random.bounded(-100, 300));
        const auto draw = [&](Surface &surface) {
            surface.line(inTwips(from).x(), inTwips(from).y(), inTwips(to).x(), inTwips(to).y(),
                         White);
        };
        const QString what = QString("line %1: %2,%3 to %4,%5")
                                 .arg(i)
                                 .arg(from.x())
                                 .arg(from.y())
                                 .arg(to.x())
                                 .arg(to.y());
        if (!dashed(DrawStyle(style)) || QRectF(QPointF(), size).contains(from)) {
            const Agreement agreement = compareWithPainter(size, DrawStyle(style), draw);
            QVERIFY2(agreement.near(), qPrintable(what + ": " + agreement.describe()));
        } else {
            verifyDashesOnTheOutline(size, DrawStyle(style), draw, what);
        }
    }
}

void TestRasterSurface::axisAndDiagonalLinesKeepToTheirLine()
{
    // From the middle of the picture in the eight directions, every style, lengths from a
    // single point on: exactly the pixels of the ends' row, column or diagonal from the first
    // end's to the second's (a dashed line's pattern stopping short of the second), and within
    // a pixel of QPainter's.
    const QPoint directions[] = {{1, 0}, {-1, 0},  {0, 1},  {0, -1},
                                 {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    for (int style = 0; style <= 6; ++style) {
        const auto pattern = dashPattern(DrawStyle(style));
        std::vector<bool> on;
        for (std::size_t k = 0; k < pattern.size(); ++k)
            on.insert(on.end(), std::size_t(pattern[k]), k % 2 == 0);
        for (const int length : {0, 1, 2, 7, 60})
            for (const QPoint direction : directions) {
                const QPoint from(70, 70), to = from + length * direction;
                const auto draw = [&](Surface &surface) {
                    surface.line(from.x() * 15.0, from.y() * 15.0, to.x() * 15.0, to.y() * 15.0,
                                 White);
                };
                const QString what = QString("style %1, length %2 towards %3,%4")
                                         .arg(style)
                                         .arg(length)
                                         .arg(direction.x())
                                         .arg(direction.y());
                QImage expected(140, 140, QImage::Format_RGB32);
                expected.fill(BlackRgb);
                for (int k = 0; k <= length && DrawStyle(style) != DrawStyle::Invisible; ++k)
                    if (on.empty() || length == 0 || (k < length && on[std::size_t(k) % on.size()]))
                        expected.setPixel(from + k * direction, 0xffffffff);
                const QImage ours = drawnBy(false, QSize(140, 140), DrawStyle(style), draw);
                QVERIFY2(ours == expected, qPrintable(what));
                const Agreement agreement =
                    compareWithPainter(QSize(140, 140), DrawStyle(style), draw);
                QVERIFY2(agreement.near(), qPrintable(what + ": " + agreement.describe()));
            }
    }
}

void TestRasterSurface::dashesKeepTheirLengths_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<QList<int>>("runs");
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
    // The line from the pixel `from` to the one 100 steps on: dashed, it stops short of that
    // pixel; solid, it covers it too.
    const QPoint end = from + 100 * step;
    surface.line(from.x() * 15.0, from.y() * 15.0, end.x() * 15.0, end.y() * 15.0, Black);
    QCOMPARE(runsOnLine(picture.image(), from, step, 100, 0xff000000), runs);
    QCOMPARE(picture.image().pixel(from - step), 0xffffffff);
    QCOMPARE(picture.image().pixel(end), dashed(DrawStyle(style)) ? 0xffffffff : 0xff000000);
    QCOMPARE(picture.image().pixel(end + step), 0xffffffff);
}

void TestRasterSurface::dashRunsMatchThePainter_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("circle");
    QTest::addColumn<QPoint>("from"); // a circle's centre
    QTest::addColumn<QPoint>("to");   // a circle's radius in x
    for (const int style : {1, 2, 3, 4}) {
        QTest::addRow("style %d, shallow line", style)
            << style << false << QPoint(10, 40) << QPoint(390, 170);
        QTest::addRow("style %d, steep line up", style)
            << style << false << QPoint(300, 390) << QPoint(190, 10);
        QTest::addRow("style %d, line back", style)
            << style << false << QPoint(380, 300) << QPoint(20, 260);
        QTest::addRow("style %d, circle 120", style)
            << style << true << QPoint(200, 200) << QPoint(120, 0);
        QTest::addRow("style %d, circle 190", style)
            << style << true << QPoint(200, 200) << QPoint(190, 0);
    }
}

// Long lines and large circles, whole in the picture: along each line and the first quarter of
// each circle, in the order a pen travels, the on and off runs, and the periods of the pattern
// they make, differ by a pixel at most (bar the last run, which the end cuts short).
void TestRasterSurface::dashRunsMatchThePainter()
{
    QFETCH(int, style);
    QFETCH(bool, circle);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    const auto draw = [&](Surface &surface) {
        if (circle)
            surface.circle(from.x() * 15.0, from.y() * 15.0, to.x() * 15.0, White);
        else
            surface.line(from.x() * 15.0, from.y() * 15.0, to.x() * 15.0, to.y() * 15.0, White);
    };
    const auto runsOf = [&](bool painter) {
        const QImage image = drawnBy(painter, QSize(400, 400), DrawStyle(style), draw);
        // A circle's first quarter, as each counts its pattern: QPainter's clockwise from
        // the rightmost pixel, ours from the top one round to the rightmost.
        if (circle)
            return runsAlong(quarterClockwise(image, from, painter ? 0.0 : 1.5 * M_PI));
        QList<QPoint> path = drawnPixels(image, BlackRgb);
        const QPoint way = to - from;
        std::sort(path.begin(), path.end(), [&](QPoint p, QPoint q) {
            return QPoint::dotProduct(p - from, way) < QPoint::dotProduct(q - from, way);
        });
        return runsAlong(path);
    };
    const QList<int> ours = runsOf(false), theirs = runsOf(true);
    const auto joined = [](const QList<int> &runs) {
        QStringList texts;
        for (const int run : runs)
            texts << QString::number(run);
        return texts.join(',');
    };
    const QString detail = QString("ours %1\ntheirs %2").arg(joined(ours), joined(theirs));
    const qsizetype period = dashPattern(DrawStyle(style)).size();
    QVERIFY2(ours.size() > 4 * period && std::abs(ours.size() - theirs.size()) <= 2,
             qPrintable(detail));
    const qsizetype compared = std::min(ours.size(), theirs.size()) - 1;
    for (qsizetype k = 0; k < compared; ++k) {
        QVERIFY2(std::abs(ours[k] - theirs[k]) <= 1,
                 qPrintable(QString("run %1\n").arg(k) + detail));
        if (k + period <= compared && k % period == 0) {
            const int ourPeriod = std::accumulate(ours.begin() + k, ours.begin() + k + period, 0);
            const int theirPeriod =
                std::accumulate(theirs.begin() + k, theirs.begin() + k + period, 0);
            QVERIFY2(std::abs(ourPeriod - theirPeriod) <= 1,
                     qPrintable(QString("period from run %1\n").arg(k) + detail));
        }
    }
}

void TestRasterSurface::circlesStayNearThePainter_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("filled");
    for (int style = 0; style <= 6; ++style)
        for (const bool filled : {false, true})
            QTest::addRow("style %d%s", style, filled ? ", filled" : "") << style << filled;
}

void TestRasterSurface::circlesStayNearThePainter()
{
    // Every radius a batch can draw and more, partly outside the picture too. Solid outlines
    // have the same extremes: the outline's topmost, bottommost, leftmost and rightmost pixels.
    QFETCH(int, style);
    QFETCH(bool, filled);
    const QSize size(160, 120);
    for (int radius = 0; radius <= 60; ++radius) {
        const QPointF centre(80 + (radius % 7) * 3, 60 + (radius % 5) * 7);
        const auto draw = [&](Surface &surface) {
            surface.setFillStyle(filled ? FillStyle::Solid : FillStyle::Transparent);
            surface.setFillColour(0x00ff00);
            surface.circle(inTwips(centre).x(), inTwips(centre).y(), radius * 15.0, White);
        };
        const QString what = QString("radius %1").arg(radius);
        if (dashed(DrawStyle(style)) && !filled) {
            verifyDashesOnTheOutline(size, DrawStyle(style), draw, what);
            continue;
        }
        const QImage theirs = drawnBy(true, size, DrawStyle(style), draw);
        const QImage ours = drawnBy(false, size, DrawStyle(style), draw);
        const Agreement agreement = compareDrawings(theirs, ours, BlackRgb);
        QVERIFY2(agreement.near(), qPrintable(what + ": " + agreement.describe()));
        if (!dashed(DrawStyle(style)) && DrawStyle(style) != DrawStyle::Invisible) {
            const auto box = [](const QImage &image) {
                QRect around;
                for (const QPoint p : drawnPixels(image, BlackRgb))
                    around |= QRect(p, QSize(1, 1));
                return around;
            };
            QCOMPARE(box(ours), box(theirs));
        }
    }
}

void TestRasterSurface::mirroredFiguresStayMirrored()
{
    // Every pixel of a figure has its mirror image about the figure's centre column, within a
    // pixel, in its colour.
    for (const Mode mode : {Mode::Rings, Mode::Chords, Mode::Discs})
        for (const DrawStyle style : {DrawStyle::Solid, DrawStyle::InsideSolid}) {
            const Renderings r(batchStart(10, 12, mode, style), 5);
            QCOMPARE(unmirroredPixels(r.rastered.image(), Size.width() / 2), 0);
        }
    // The rasteriser's figures cover their own mirror images to the pixel, in every style,
    // about the middle of pixel column width / 2, where the figure's centre falls. (Where a
    // spoke crosses a ring, which is drawn last follows the order of the batch, not the mirror.)
    for (const Mode mode : {Mode::Rings, Mode::Chords, Mode::Discs})
        for (int style = 0; style <= 6; ++style)
            for (const quint64 seed : {5, 6, 7}) {
                const Renderings r(batchStart(10, 12, mode, DrawStyle(style)), seed);
                QVERIFY2(
                    unmirroredShape(r.rastered.image(), Size.width() / 2) == 0,
                    qPrintable(
                        QString("mode %1, style %2, seed %3").arg(int(mode)).arg(style).arg(seed)));
            }
}

void TestRasterSurface::dirtyAreaCoversWhatWasDrawn()
{
    Picture picture(Size);
    picture.setBackColour(Black);
    picture.takeDirty();
    RasterSurface raster(picture);
    BatchingSurface batching(raster);
    FigureState figure;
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
    singleRaster.setBanding(1, 0);
    bandedRaster.setBanding(3, 0);
    BatchingSurface singleBatching(singleRaster), bandedBatching(bandedRaster);
    FigureState singleFigure, bandedFigure;
    ScriptedRandom singleRandom(draws, seed), bandedRandom(draws, seed);
    int bandedBatches = 0;
    for (int batch = 0; batch < 3; ++batch) {
        DrawFigures(singleFigure, singleBatching, singleRandom);
        singleBatching.flush();
        const QImage before = banded.image().copy();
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
    auto coordinate = [&random](double size) { return random.bounded(2.4 * size) - 0.7 * size; };
    const Colour colours[] = {White, Black, 0x0000ff, 0x00ff00};
    for (int i = 0; i < 240; ++i) {
        const QImage before = picture.image().copy();
        picture.takeDirty();
        const Colour colour = colours[random.bounded(4)];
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
    const auto end = [&](qint64 steps) {
        return QPointF(double(through.x() + direction.x() * steps) * twips,
                       double(through.y() + direction.y() * steps) * twips);
    };
    const qint64 reaches[] = {0, 1, 50, 20'000, 1'000'000};
    int drawn = 0;
    for (const qint64 back : reaches)
        for (const qint64 forward : reaches) {
            if (back == 0 && forward == 0)
                continue;
            const QImage before = picture.image().copy();
            picture.takeDirty();
            const QPointF from = end(-back), to = end(forward);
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

void TestRasterSurface::slantedLineDirtiesABandOfTiles()
{
    Picture picture(QSize(1600, 1200));
    picture.setBackColour(Black);
    picture.takeDirty();
    RasterSurface raster(picture);
    raster.line(0, 0, picture.scaleWidth(), picture.scaleHeight() * 0.8, White);
    raster.circle(picture.scaleWidth() / 2, picture.scaleHeight() / 2, picture.scaleHeight() / 3,
                  White);
    double area = 0;
    for (const QRect &rect : picture.takeDirtyRegion())
        area += double(rect.width()) * rect.height();
    QVERIFY2(area < 0.35 * 1600 * 1200, qPrintable(QString::number(area)));
}

QTEST_MAIN(TestRasterSurface)
#include "test_rastersurface.moc"
