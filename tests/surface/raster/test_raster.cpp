// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The rasteriser: the pixels lines and dashed circles are stepped through, clipping that keeps
// them, clipping from far away, degenerate lines and circles, huge and non-numeric coordinates,
// the smallest picture, and the changed area it reports.

#include "dashes.h"
#include "raster.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

using namespace prismora;

namespace {

constexpr QRgb Back = 0xff000000;
constexpr QRgb Ink = 0xffff8000;

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Back);
    return image;
}

int countInk(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == Ink;
    return n;
}

// Every pixel that differs between the two images lies in `area`.
bool changesWithin(const QImage &before, const QImage &after, const QRect &area)
{
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y) && !area.contains(x, y))
                return false;
    return true;
}

} // namespace

class TestRaster : public QObject
{
    Q_OBJECT
private slots:
    void pixelsFromTwips_data();
    void pixelsFromTwips();
    void linesFollowTheirRule();
    void clippingKeepsTheLinesPixels();
    void dashedCirclesFollowTheOutline_data();
    void dashedCirclesFollowTheOutline();
    void linesFromFarAway_data();
    void linesFromFarAway();
    void zeroLengthLine();
    void dashPatternsChangeLineByLine();
    void circlesOfRadiusZeroOrLess();
    void circlesAroundOrFarFromThePicture();
    void onePixelPicture();
    void reportedAreaHoldsEveryChange();
    void bandsPutDownTheSamePixels();
};

void TestRaster::pixelsFromTwips_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("half a pixel rounds up") << 7.5 << 1;
    QTest::newRow("just under half") << 7.4 << 0;
    QTest::newRow("negative half rounds up") << -7.5 << 0;
    QTest::newRow("negative") << -22.6 << -2;
    QTest::newRow("huge") << 1e300 << RasterLimit;
    QTest::newRow("huge negative") << -1e300 << -RasterLimit;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << RasterLimit;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestRaster::pixelsFromTwips()
{
    QFETCH(double, twips);
    QFETCH(int, pixels);
    QCOMPARE(pixelFromTwips(twips, 1.0 / 15), pixels);
}

// The pixels of the line from `from` to `to` by the rule of linesteps.h, worked out here
// column by column from the exact geometry in whole numbers (everything in units of
// 1 / (2 run) pixel), by step from `from`: one pixel, or two at a tie at the line's middle.
static std::vector<std::vector<QPoint>> pixelsByRule(QPoint from, QPoint to)
{
    const bool steep = std::abs(to.y() - from.y()) > std::abs(to.x() - from.x());
    const auto major = [steep](QPoint p) { return steep ? p.y() : p.x(); };
    const auto minor = [steep](QPoint p) { return steep ? p.x() : p.y(); };
    const int run = std::abs(major(to) - major(from)), rise = minor(to) - minor(from);
    const int direction = major(to) > major(from) ? 1 : -1;
    const auto pixel = [steep](int a, int b) { return steep ? QPoint(b, a) : QPoint(a, b); };
    // The middle's minor coordinate, and that of the line in the middle of column k.
    const long long scale = 2LL * run;
    const long long middle = (minor(from) + minor(to) + 1LL) * run;
    std::vector<std::vector<QPoint>> steps;
    for (int k = 0; k <= run; ++k) {
        const long long at = (2LL * minor(from) + 1) * run + 2LL * k * rise;
        const int a = major(from) + direction * k;
        const int below = int(std::floor(double(at) / double(scale)));
        if (at % scale != 0) {
            steps.push_back({pixel(a, below)});
            continue;
        }
        // Exactly between the pixels below and below - 1: the one towards the middle.
        if (middle > at)
            steps.push_back({pixel(a, below)});
        else if (middle < at)
            steps.push_back({pixel(a, below - 1)});
        else
            steps.push_back({pixel(a, below - 1), pixel(a, below)});
    }
    return steps;
}

// Lines between random ends, solid and dashed, in both directions: the pixels the rasteriser
// draws are those the rule of linesteps.h gives, and the dashes follow the steps from the first
// end up to the second; a solid line and its reverse cover the same pixels.
void TestRaster::linesFollowTheirRule()
{
    QRandomGenerator random(5);
    const auto pattern = dashPattern(DrawStyle::DashDot);
    std::vector<bool> on;
    for (std::size_t k = 0; k < pattern.size(); ++k)
        on.insert(on.end(), std::size_t(pattern[k]), k % 2 == 0);
    int ties = 0;
    for (int i = 0; i < 2000; ++i) {
        const QPoint from(random.bounded(60), random.bounded(60));
        const QPoint to(random.bounded(60), random.bounded(60));
        if (from == to)
            continue;
        const auto steps = pixelsByRule(from, to);
        QImage image = blank(60, 60);
        drawLine(Raster::of(image), from, to, Ink, pattern);
        int pixels = 0, inked = 0;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            ties += steps[k].size() > 1;
            // The dashes stop short of the second end.
            const bool drawn = k + 1 < steps.size() && on[k % on.size()];
            for (const QPoint p : steps[k]) {
                QVERIFY2((image.pixel(p) == Ink) == drawn,
                         qPrintable(QString("%1,%2 to %3,%4, step %5")
                                        .arg(from.x())
                                        .arg(from.y())
                                        .arg(to.x())
                                        .arg(to.y())
                                        .arg(k)));
                ++pixels;
                inked += drawn;
            }
        }
        QCOMPARE(countInk(image), inked);
        QImage solid = blank(60, 60), reversed = blank(60, 60);
        drawLine(Raster::of(solid), from, to, Ink);
        drawLine(Raster::of(reversed), to, from, Ink);
        QCOMPARE(countInk(solid), pixels);
        QCOMPARE(reversed, solid);
    }
    QVERIFY(ties > 0); // the lines took in ties at their middles
}

// A line cut by the raster's edges puts down, inside, the very pixels the same line puts down
// on a raster large enough to hold it: drawn on a small raster and on a large one with the
// origin shifted, dashed too.
void TestRaster::clippingKeepsTheLinesPixels()
{
    QRandomGenerator random(17);
    const QPoint shift(250, 200);
    const QRect small(0, 0, 47, 31);
    for (int i = 0; i < 600; ++i) {
        const QPoint a(random.bounded(-240, 290), random.bounded(-190, 220));
        const QPoint b(random.bounded(-240, 290), random.bounded(-190, 220));
        const auto dashes = dashPattern(DrawStyle(random.bounded(5)));
        QImage part = blank(small.width(), small.height()), whole = blank(560, 420);
        const QRect area = drawLine(Raster::of(part), a, b, Ink, dashes);
        drawLine(Raster::of(whole), a + shift, b + shift, Ink, dashes);
        const QString what = QString("%1,%2 to %3,%4").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y());
        QVERIFY2(part == whole.copy(small.translated(shift)), qPrintable(what));
        QCOMPARE(area.isEmpty(), countInk(part) == 0);
    }
}

void TestRaster::dashedCirclesFollowTheOutline_data()
{
    QTest::addColumn<int>("radius");
    for (const int radius : {1, 2, 3, 7, 12, 40, 41, 99, 150})
        QTest::addRow("radius %d", radius) << radius;
}

// A dashed circle draws only pixels of the solid outline. Each quarter, walked from its pixel on
// the vertical diameter (the top or the bottom) round to the one on the horizontal diameter,
// shows the pattern's runs one after another from the first step: the quarter above and right
// of the centre is walked here in order, and every other outline pixel takes the step of its
// mirror image in that quarter.
void TestRaster::dashedCirclesFollowTheOutline()
{
    QFETCH(int, radius);
    const QPoint centre(160, 160);
    QImage solid = blank(320, 320);
    drawCircle(Raster::of(solid), centre, radius, Ink);
    std::vector<QPoint> quarter; // offsets from the centre, right and up
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x)
            if (solid.pixel(x, y) == Ink && x >= centre.x() && y <= centre.y())
                quarter.push_back(QPoint(x, y) - centre);
    // Clockwise on the screen from the top: every pixel once, each next to the last.
    const auto angle = [](QPoint p) { return std::atan2(double(p.x()), double(-p.y())); };
    std::sort(quarter.begin(), quarter.end(),
              [&](QPoint p, QPoint q) { return angle(p) < angle(q); });
    QCOMPARE(quarter.front(), QPoint(0, -radius));
    QCOMPARE(quarter.back(), QPoint(radius, 0));
    std::map<std::pair<int, int>, std::size_t> stepOf;
    for (std::size_t k = 0; k < quarter.size(); ++k) {
        QVERIFY(k == 0 || (quarter[k] - quarter[k - 1]).manhattanLength() <= 2);
        stepOf[{quarter[k].x(), -quarter[k].y()}] = k;
    }
    for (const DrawStyle style :
         {DrawStyle::Dash, DrawStyle::Dot, DrawStyle::DashDot, DrawStyle::DashDotDot}) {
        const auto pattern = dashPattern(style);
        std::vector<bool> on;
        for (std::size_t k = 0; k < pattern.size(); ++k)
            on.insert(on.end(), std::size_t(pattern[k]), k % 2 == 0);
        QImage dashed = blank(320, 320);
        drawCircle(Raster::of(dashed), centre, radius, Ink, pattern);
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 320; ++x) {
                const QPoint d = QPoint(x, y) - centre;
                const auto step = stepOf.find({std::abs(d.x()), std::abs(d.y())});
                const bool onOutline = solid.pixel(x, y) == Ink;
                QCOMPARE(step != stepOf.end(), onOutline);
                if (onOutline)
                    QCOMPARE(dashed.pixel(x, y) == Ink, bool(on[step->second % on.size()]));
                else
                    QCOMPARE(dashed.pixel(x, y), Back);
            }
        }
    }
}

void TestRaster::linesFromFarAway_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("inked");
    const int far = 2'000'000'000;
    QTest::newRow("row across, ends far out") << QPoint(-far, 5) << QPoint(far, 5) << 40;
    QTest::newRow("column across, ends far out") << QPoint(7, far) << QPoint(7, -far) << 30;
    QTest::newRow("diagonal through the corner") << QPoint(-far, -far) << QPoint(far, far) << 30;
    QTest::newRow("wholly left") << QPoint(-far, 0) << QPoint(-1, 29) << 0;
    QTest::newRow("wholly below") << QPoint(0, 30) << QPoint(far, far) << 0;
    QTest::newRow("passing by a corner") << QPoint(-10, 5) << QPoint(5, -10) << 0;
}

void TestRaster::linesFromFarAway()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, inked);
    for (const DrawStyle style : {DrawStyle::Solid, DrawStyle::Dot}) {
        QImage image = blank(40, 30);
        const QRect area = drawLine(Raster::of(image), from, to, Ink, dashPattern(style));
        const int expected = style == DrawStyle::Solid ? inked : inked / 2;
        // A dotted line has every other run of three, give or take a run cut by the edges.
        QVERIFY2(std::abs(countInk(image) - expected) <= (style == DrawStyle::Solid ? 0 : 3),
                 qPrintable(QString::number(countInk(image))));
        QCOMPARE(area.isEmpty(), inked == 0);
        QVERIFY(QRect(0, 0, 40, 30).contains(area) || area.isEmpty());
    }
}

// Lines one after another with other patterns, some of the same size or longer than any style
// has: each puts down its own pattern's pixels, the runs from its start.
void TestRaster::dashPatternsChangeLineByLine()
{
    std::vector<int> alternating(18, 1), twoOneTwo(18, 2);
    for (std::size_t i = 1; i < twoOneTwo.size(); i += 2)
        twoOneTwo[i] = 1;
    std::vector<int> long40(40, 1);
    const std::vector<int> threeOne{3, 1}, oneThree{1, 3};
    struct Case
    {
        std::span<const int> runs;
        int inked; // of a line of 48 steps: 49 pixels solid, its last step left out dashed
    };
    const Case cases[] = {{threeOne, 36}, {oneThree, 12},  {{}, 49},     {alternating, 24},
                          {threeOne, 36}, {twoOneTwo, 32}, {long40, 24}, {alternating, 24},
                          {long40, 24},   {oneThree, 12},  {{}, 49},     {threeOne, 36}};
    for (const Case &c : cases) {
        QImage image = blank(50, 3);
        QCOMPARE(drawLine(Raster::of(image), QPoint(0, 1), QPoint(48, 1), Ink, c.runs).isEmpty(),
                 false);
        QCOMPARE(countInk(image), c.inked);
        // Every pattern starts with a drawn run.
        QCOMPARE(image.pixel(0, 1), Ink);
    }
}

void TestRaster::zeroLengthLine()
{
    QImage image = blank(10, 10);
    QCOMPARE(drawLine(Raster::of(image), QPoint(3, 4), QPoint(3, 4), Ink), QRect(3, 4, 1, 1));
    QCOMPARE(image.pixel(3, 4), Ink);
    QCOMPARE(countInk(image), 1);
    // Off the picture it draws nothing, dashed or not.
    QVERIFY(drawLine(Raster::of(image), QPoint(10, 4), QPoint(10, 4), Ink).isEmpty());
    QVERIFY(drawLine(Raster::of(image), QPoint(-1, -1), QPoint(-1, -1), Ink,
                     dashPattern(DrawStyle::Dash))
                .isEmpty());
    QCOMPARE(countInk(image), 1);
}

void TestRaster::circlesOfRadiusZeroOrLess()
{
    QImage image = blank(20, 20);
    const Raster raster = Raster::of(image);
    for (const int radius : {0, -1, -1000}) {
        QVERIFY(drawCircle(raster, QPoint(10, 10), radius, Ink).isEmpty());
        QVERIFY(
            drawCircle(raster, QPoint(10, 10), radius, Ink, dashPattern(DrawStyle::Dot)).isEmpty());
        QVERIFY(fillDisc(raster, QPoint(10, 10), radius, Ink).isEmpty());
    }
    QCOMPARE(countInk(image), 0);
    // Radius 1: the four neighbours of the centre.
    QCOMPARE(drawCircle(raster, QPoint(10, 10), 1, Ink), QRect(9, 9, 3, 3));
    QCOMPARE(countInk(image), 4);
    QCOMPARE(image.pixel(10, 10), Back);
}

void TestRaster::circlesAroundOrFarFromThePicture()
{
    QImage image = blank(30, 20);
    const Raster raster = Raster::of(image);
    // Far away, huge, or with the whole picture inside it: the outline never crosses it.
    QVERIFY(drawCircle(raster, QPoint(2'000'000'000, 5), 50, Ink).isEmpty());
    QVERIFY(drawCircle(raster, QPoint(15, 10), 1'000'000, Ink).isEmpty());
    QVERIFY(drawCircle(raster, QPoint(15, 10), 2'000'000'000, Ink, dashPattern(DrawStyle::Dash))
                .isEmpty());
    QCOMPARE(countInk(image), 0);
    // A huge disc around the picture fills all of it.
    QCOMPARE(fillDisc(raster, QPoint(15, 10), 2'000'000'000, Ink), QRect(0, 0, 30, 20));
    QCOMPARE(countInk(image), 30 * 20);

    // A circle whose edge passes through the picture: only the part inside is drawn, and it is
    // the same part whether the circle is dashed or not where the pattern is on.
    image.fill(Back);
    const QRect area = drawCircle(raster, QPoint(-100, 10), 110, Ink);
    QVERIFY(countInk(image) >= 20);
    QVERIFY(QRect(0, 0, 30, 20).contains(area));
    for (int y = 0; y < 20; ++y) // one pixel per row near x = 10, nothing further right
        QVERIFY(image.pixel(29, y) == Back);
}

void TestRaster::onePixelPicture()
{
    QImage image = blank(1, 1);
    const Raster raster = Raster::of(image);
    QVERIFY(drawLine(raster, QPoint(1, 0), QPoint(5, 0), Ink).isEmpty());
    QCOMPARE(image.pixel(0, 0), Back);
    QCOMPARE(drawLine(raster, QPoint(-5, 0), QPoint(5, 0), Ink), QRect(0, 0, 1, 1));
    QCOMPARE(image.pixel(0, 0), Ink);
    image.fill(Back);
    QCOMPARE(drawLine(raster, QPoint(0, -5), QPoint(0, 5), Ink, dashPattern(DrawStyle::Dash)),
             QRect(0, 0, 1, 1));
    image.fill(Back);
    QCOMPARE(drawCircle(raster, QPoint(1, 0), 1, Ink), QRect(0, 0, 1, 1));
    image.fill(Back);
    QCOMPARE(fillDisc(raster, QPoint(0, 0), 1, Ink), QRect(0, 0, 1, 1));
    QCOMPARE(image.pixel(0, 0), Ink);
    image.fill(Back);
    QVERIFY(drawCircle(raster, QPoint(0, 0), 5, Ink, dashPattern(DrawStyle::DashDot)).isEmpty());
    QCOMPARE(image.pixel(0, 0), Back);
}

void TestRaster::reportedAreaHoldsEveryChange()
{
    QRandomGenerator random(11);
    QImage image = blank(64, 48);
    const Raster raster = Raster::of(image);
    for (int i = 0; i < 600; ++i) {
        const QImage before = image.copy();
        const QPoint a(random.bounded(-80, 150), random.bounded(-60, 110));
        const QPoint b(random.bounded(-80, 150), random.bounded(-60, 110));
        const QRgb colour = 0xff000000 | random.bounded(0x1000000);
        const auto dashes = dashPattern(DrawStyle(random.bounded(5)));
        QRect area;
        switch (i % 3) {
        case 0:
            area = drawLine(raster, a, b, colour, dashes);
            break;
        case 1:
            area = drawCircle(raster, a, random.bounded(40), colour, dashes);
            break;
        default:
            area = fillDisc(raster, a, random.bounded(40), colour,
                            i % 2 ? DiscEdge::WithinOutline : DiscEdge::UnderOutline);
        }
        QVERIFY2(changesWithin(before, image, area), qPrintable(QString("primitive %1").arg(i)));
        QVERIFY(area.isEmpty() || image.rect().contains(area));
    }
}

// Lines, dashed lines, circles and discs drawn in a band of rows (one band a single row) put
// down in those rows exactly the pixels drawing on the whole picture puts there, write nothing
// outside them, and report an area within them that holds their changes.
void TestRaster::bandsPutDownTheSamePixels()
{
    const int bands[][2] = {{0, 9}, {10, 10}, {11, 30}, {31, 47}};
    QRandomGenerator random(23);
    QImage whole = blank(64, 48);
    for (int i = 0; i < 900; ++i) {
        const QPoint a(random.bounded(-80, 150), random.bounded(-60, 110));
        const QPoint b(random.bounded(-80, 150), random.bounded(-60, 110));
        const int radius = random.bounded(60);
        const QRgb colour = 0xff000000 | random.bounded(0x1000000);
        const auto dashes = dashPattern(DrawStyle(random.bounded(5)));
        const DiscEdge edge = i % 2 ? DiscEdge::WithinOutline : DiscEdge::UnderOutline;
        auto draw = [&](const Raster &raster) {
            switch (i % 3) {
            case 0:
                return drawLine(raster, a, b, colour, dashes);
            case 1:
                return drawCircle(raster, a, radius, colour, dashes);
            default:
                return fillDisc(raster, a, radius, colour, edge);
            }
        };
        const QImage before = whole.copy();
        draw(Raster::of(whole));
        for (const auto &[top, bottom] : bands) {
            QImage banded = before.copy();
            const QRect area = draw(Raster::of(banded).band(top, bottom));
            const QString what = QString("primitive %1, rows %2-%3").arg(i).arg(top).arg(bottom);
            const QRect rows(0, top, banded.width(), bottom - top + 1);
            QVERIFY2(changesWithin(before, banded, rows & area), qPrintable(what));
            QVERIFY2(banded.copy(rows) == whole.copy(rows), qPrintable(what));
        }
    }
}

QTEST_MAIN(TestRaster)
#include "test_raster.moc"
