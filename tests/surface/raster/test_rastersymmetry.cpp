// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The rasteriser keeps the picture's symmetries exactly: a line, a circle's outline or a filled
// disc reflected about a row or column of pixel edges or pixel centres, or turned half round
// about a pixel's corner or centre, covers the reflected or turned pixels of the original,
// solid and in every dash style. Checked as identities of pixel sets over many random shapes,
// and shown to catch a drawing that breaks a tie one way.

#include "dashes.h"
#include "raster.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <functional>
#include <vector>

using namespace prismora;

namespace {

constexpr QRgb Back = 0xff000000;
constexpr QRgb Ink = 0xff20c040;
constexpr int Width = 120, Height = 96;

// A reflection or a half turn of pixel positions: x to mirrorX - x when it flips x, y alike.
// A row or column of pixel edges at c mirrors pixel c + i onto c - 1 - i (mirror 2c - 1), one
// of pixel centres at pixel c mirrors it onto c - i (mirror 2c).
struct Symmetry
{
    const char *name;
    bool flipX, flipY;
    int mirrorX, mirrorY;

    QPoint operator()(QPoint p) const
    {
        return {flipX ? mirrorX - p.x() : p.x(), flipY ? mirrorY - p.y() : p.y()};
    }
};

const Symmetry Symmetries[] = {
    {"about a column of pixel edges", true, false, 2 * 60 - 1, 0},
    {"about a column of pixel centres", true, false, 2 * 60, 0},
    {"about a row of pixel edges", false, true, 0, 2 * 48 - 1},
    {"about a row of pixel centres", false, true, 0, 2 * 48},
    {"half turn about a pixel corner", true, true, 2 * 60 - 1, 2 * 48 - 1},
    {"half turn about a pixel centre", true, true, 2 * 60, 2 * 48},
};

const DrawStyle Styles[] = {DrawStyle::Solid, DrawStyle::Dash, DrawStyle::Dot, DrawStyle::DashDot,
                            DrawStyle::DashDotDot};

// One shape to draw: a line from a to b, or a circle's outline or a disc around a.
struct Shape
{
    enum Kind { Line, Outline, Disc } kind;
    QPoint a, b;
    int radius;
    DrawStyle style;
    DiscEdge edge;

    Shape mapped(const Symmetry &symmetry) const
    {
        Shape image = *this;
        image.a = symmetry(a);
        image.b = symmetry(b);
        return image;
    }
    QString describe() const
    {
        return QString("kind %1 at %2,%3 to %4,%5 radius %6 style %7 edge %8")
            .arg(kind)
            .arg(a.x())
            .arg(a.y())
            .arg(b.x())
            .arg(b.y())
            .arg(radius)
            .arg(int(style))
            .arg(int(edge));
    }
};

using Drawing = std::function<void(QImage &, const Shape &)>;

void drawShape(QImage &image, const Shape &shape)
{
    const Raster raster = Raster::of(image);
    switch (shape.kind) {
    case Shape::Line:
        drawLine(raster, shape.a, shape.b, Ink, dashPattern(shape.style));
        break;
    case Shape::Outline:
        drawCircle(raster, shape.a, shape.radius, Ink, dashPattern(shape.style));
        break;
    case Shape::Disc:
        fillDisc(raster, shape.a, shape.radius, Ink, shape.edge);
        break;
    }
}

// Random lines of every slope and style (some along an axis or a diagonal), circles of every
// radius and style and discs of either edge, all well inside the picture and its images.
std::vector<Shape> randomShapes(quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<Shape> shapes;
    for (int i = 0; i < 1000; ++i) {
        const QPoint a(random.bounded(12, 109), random.bounded(12, 85));
        QPoint b(random.bounded(12, 109), random.bounded(12, 85));
        if (i % 10 == 0)
            b.setY(a.y()); // along a row
        else if (i % 10 == 1)
            b = a + QPoint(1, -1) * std::min({b.x() - 12, a.y() - 12, 108 - a.x()}) / 2;
        shapes.push_back({Shape::Line, a, b, 0, Styles[i % 5], DiscEdge::WithinOutline});
    }
    for (int i = 0; i < 340; ++i) {
        const QPoint centre(random.bounded(45, 76), random.bounded(36, 61));
        const int radius = 1 + i % 34;
        shapes.push_back(
            {Shape::Outline, centre, centre, radius, Styles[i % 5], DiscEdge::WithinOutline});
        shapes.push_back({Shape::Disc, centre, centre, radius, DrawStyle::Solid,
                          i % 2 ? DiscEdge::WithinOutline : DiscEdge::UnderOutline});
    }
    return shapes;
}

// Whether the shape's mirrored or turned image, drawn, covers exactly the mirrored or turned
// pixels of the shape: every inked pixel's image is inked, and as many are inked.
bool keepsSymmetry(const Drawing &draw, const Shape &shape, const Symmetry &symmetry)
{
    QImage original(Width, Height, QImage::Format_RGB32), image = original;
    original.fill(Back);
    image.fill(Back);
    draw(original, shape);
    draw(image, shape.mapped(symmetry));
    const auto inkAt = [](const QImage &picture, QPoint p) {
        return picture.rect().contains(p) &&
               reinterpret_cast<const QRgb *>(picture.constScanLine(p.y()))[p.x()] == Ink;
    };
    int inked = 0, imageInked = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            imageInked += inkAt(image, {x, y});
            if (!inkAt(original, {x, y}))
                continue;
            ++inked;
            if (!inkAt(image, symmetry(QPoint(x, y))))
                return false;
        }
    }
    return inked == imageInked && inked > 0;
}

// Planted faults, each a shape drawn with one tie or one count taken one way, which the checks
// must catch.

// A line whose tie at its middle takes only the pixel towards smaller coordinates.
void drawLineTieOneWay(QImage &image, const Shape &shape)
{
    drawShape(image, shape);
    if (shape.kind != Shape::Line)
        return;
    const QPoint d = shape.b - shape.a, sum = shape.a + shape.b;
    const bool steep = std::abs(d.y()) > std::abs(d.x());
    const int length = steep ? std::abs(d.y()) : std::abs(d.x());
    const int across = steep ? std::abs(d.x()) : std::abs(d.y());
    if (length % 2 != 0 || across % 2 == 0)
        return; // no tie at the middle
    const QPoint later =
        steep ? QPoint((sum.x() + 1) / 2, sum.y() / 2) : QPoint(sum.x() / 2, (sum.y() + 1) / 2);
    image.setPixel(later, Back);
}

// A dashed outline counted clockwise from its rightmost pixel all the way round.
void drawDashesClockwise(QImage &image, const Shape &shape)
{
    const auto pattern = dashPattern(shape.style);
    if (shape.kind != Shape::Outline || pattern.empty()) {
        drawShape(image, shape);
        return;
    }
    QImage solid = image.copy();
    drawCircle(Raster::of(solid), shape.a, shape.radius, Ink);
    std::vector<QPoint> path;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (solid.pixel(x, y) == Ink)
                path.push_back(QPoint(x, y) - shape.a);
    const auto angle = [](QPoint p) {
        const double a = std::atan2(double(p.y()), double(p.x()));
        return a < 0 ? a + 2 * M_PI : a;
    };
    std::sort(path.begin(), path.end(), [&](QPoint p, QPoint q) { return angle(p) < angle(q); });
    std::vector<bool> on;
    for (std::size_t k = 0; k < pattern.size(); ++k)
        on.insert(on.end(), std::size_t(pattern[k]), k % 2 == 0);
    for (std::size_t k = 0; k < path.size(); ++k)
        if (on[k % on.size()])
            image.setPixel(shape.a + path[k], Ink);
}

// A disc that takes in the pixels whose centres lie on its circle right of or below its
// centre only.
void drawDiscTieOneWay(QImage &image, const Shape &shape)
{
    drawShape(image, shape);
    if (shape.kind != Shape::Disc || shape.edge != DiscEdge::WithinOutline)
        return;
    const int r = shape.radius;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy == r * r && (dx > 0 || dy > 0))
                image.setPixel(shape.a + QPoint(dx, dy), Ink);
}

} // namespace

class TestRasterSymmetry : public QObject
{
    Q_OBJECT
private slots:
    void shapesKeepTheirSymmetries_data();
    void shapesKeepTheirSymmetries();
    void plantedAsymmetriesAreCaught_data();
    void plantedAsymmetriesAreCaught();
};

void TestRasterSymmetry::shapesKeepTheirSymmetries_data()
{
    QTest::addColumn<int>("symmetry");
    for (int i = 0; i < int(std::size(Symmetries)); ++i)
        QTest::newRow(Symmetries[i].name) << i;
}

void TestRasterSymmetry::shapesKeepTheirSymmetries()
{
    QFETCH(int, symmetry);
    for (const Shape &shape : randomShapes(29))
        QVERIFY2(keepsSymmetry(drawShape, shape, Symmetries[symmetry]),
                 qPrintable(shape.describe()));
}

void TestRasterSymmetry::plantedAsymmetriesAreCaught_data()
{
    QTest::addColumn<int>("symmetry");
    QTest::addColumn<int>("kind");
    for (int i = 0; i < int(std::size(Symmetries)); ++i) {
        QTest::addRow("line tie, %s", Symmetries[i].name) << i << int(Shape::Line);
        QTest::addRow("outline dashes, %s", Symmetries[i].name) << i << int(Shape::Outline);
        QTest::addRow("disc tie, %s", Symmetries[i].name) << i << int(Shape::Disc);
    }
}

// Each check fails on some shape drawn with a planted asymmetry of its kind.
void TestRasterSymmetry::plantedAsymmetriesAreCaught()
{
    QFETCH(int, symmetry);
    QFETCH(int, kind);
    const Drawing planted = kind == Shape::Line      ? Drawing(drawLineTieOneWay)
                            : kind == Shape::Outline ? Drawing(drawDashesClockwise)
                                                     : Drawing(drawDiscTieOneWay);
    int caught = 0;
    for (const Shape &shape : randomShapes(31))
        if (shape.kind == kind)
            caught += !keepsSymmetry(planted, shape, Symmetries[symmetry]);
    QVERIFY(caught > 0);
}

QTEST_MAIN(TestRasterSymmetry)
#include "test_rastersymmetry.moc"
