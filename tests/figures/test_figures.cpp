// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The figure generator against a scripted random sequence, with expected values worked out by
// hand from the drawing rules (not taken from the generator's output).

#include "figures.h"
#include "recordingsurface.h"
#include "scriptedrandom.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

using namespace prismora;

namespace {

constexpr double Width = 9000;
constexpr double Height = 6000;

// The seventeen draws of one batch, in the order the generator takes them.
struct Draws
{
    float layers = 0, spin = 0.75f, mode = 0, style = 0, angle1 = 0.5f, angle2 = 0.5f;
    float reach1 = 0.5f, reach2 = 0.25f, red = 0.5f, green = 0.25f, blue = 0;
    float reachGrowth1 = 0, reachGrowth2 = 0, angleGrowth1 = 0.5f, angleGrowth2 = 0;
    float ringGrowth = 0.5f, ring = 0.5f;

    std::vector<float> list() const
    {
        return {layers,       spin,         mode,         style,      angle1, angle2,
                reach1,       reach2,       red,          green,      blue,   reachGrowth1,
                reachGrowth2, angleGrowth1, angleGrowth2, ringGrowth, ring};
    }
};

// A new figure of 6 segments whose spokes are 0.9 * 9000 / 2 = 4050 twips long.
std::vector<float> newFigureThen(const Draws &batch)
{
    std::vector<float> draws{0.0f, 0.75f};
    const auto rest = batch.list();
    draws.insert(draws.end(), rest.begin(), rest.end());
    return draws;
}

struct Run
{
    FigureState figure;
    RecordingSurface surface{Width, Height};
    Batch batch;
};

Run runOnce(const Draws &draws)
{
    Run run;
    ScriptedRandom random(newFigureThen(draws));
    run.batch = DrawFigures(run.figure, run.surface, random);
    return run;
}

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-8;
}

// Every draw of a new figure and its first batch, in the order they are taken. The batch tests
// give each a distinct value above zero, so that a value taken from the wrong draw or through the
// wrong formula moves some primitive.
struct FullDraws
{
    float segments, base, layers, spin, mode, style, angle1, angle2, reach1, reach2, red, green,
        blue, reachGrowth1, reachGrowth2, angleGrowth1, angleGrowth2, ringGrowth, ring;

    std::vector<float> list() const
    {
        return {segments,     base,         layers,       spin,       mode,  style, angle1,
                angle2,       reach1,       reach2,       red,        green, blue,  reachGrowth1,
                reachGrowth2, angleGrowth1, angleGrowth2, ringGrowth, ring};
    }
};

// What such a batch draws on a Width x Height surface, worked out here from the drawing rules:
// every grown value as its start value times the growth factor to the power of the layer, the
// colour from its bytes.
std::vector<SurfaceOp> expectedBatch(const FullDraws &d)
{
    const auto draw = [](float value) { return double(value); };
    const double segments = 6 + 2 * std::floor(5 * draw(d.segments));
    const double radius = 0.45 * (d.base > 0.5f ? Width : Height);
    const int layers = 3 + int(std::floor(20 * draw(d.layers)));
    const double spin = draw(d.spin) * RosettePi / segments;
    const int mode = int(std::floor(3 * draw(d.mode)));
    const double angle1 = draw(d.angle1) * spin;
    const double angle2 = angle1 - draw(d.angle2) * spin;
    const double reach1 = std::floor(draw(d.reach1) * radius);
    const double reach2 = std::floor(draw(d.reach2) * radius);
    const auto byte = [&](float value) { return Colour(std::floor(256 * draw(value))); };
    const Colour colour = byte(d.red) | byte(d.green) << 8 | byte(d.blue) << 16;
    const double reachGrowth1 = 0.998 + draw(d.reachGrowth1) / 50;
    const double reachGrowth2 = 0.998 + draw(d.reachGrowth2) / 50;
    const double angleGrowth1 = 1 + draw(d.angleGrowth1) / 10;
    const double angleGrowth2 = 1 + draw(d.angleGrowth2) / 10;
    const double ringGrowth = 0.9 + draw(d.ringGrowth) / 10;
    const double ring = 50 + 300 * draw(d.ring);

    const auto drawStyle = std::uint8_t(std::lround(6 * draw(d.style)));
    std::vector<SurfaceOp> ops{{.kind = SurfaceOp::Clear},
                               {.kind = SurfaceOp::FillStyle, .style = 1},
                               {.kind = SurfaceOp::DrawStyle, .style = drawStyle}};
    const double cx = Width / 2, cy = Height / 2;
    for (int k = 1; k <= (mode == 2 ? 1 : layers); ++k) {
        const double a1 = angle1 * std::pow(angleGrowth1, k);
        const double a2 = angle2 * std::pow(angleGrowth2, k);
        const double r1 = reach1 * std::pow(reachGrowth1, k);
        const double r2 = reach2 * std::pow(reachGrowth2, k);
        const double ringNow = ring * std::pow(ringGrowth, k);
        for (const int m : {-1, 1}) {
            for (int j = 1; j <= int(segments); ++j) {
                const double theta = 2 * RosettePi * j / segments;
                const double x1 = cx + r1 * std::sin(m * a1 + theta);
                const double y1 = cy + r1 * std::cos(m * a1 + theta);
                ops.push_back({.kind = SurfaceOp::Line,
                               .colour = White,
                               .x = cx,
                               .y = cy,
                               .endX = cx + radius * std::sin(theta),
                               .endY = cy + radius * std::cos(theta)});
                if (mode == 1)
                    ops.push_back({.kind = SurfaceOp::Line,
                                   .colour = colour,
                                   .x = x1,
                                   .y = y1,
                                   .endX = cx + r2 * std::sin(m * a2 + theta),
                                   .endY = cy + r2 * std::cos(m * a2 + theta)});
                if (mode == 2) {
                    ops.push_back({.kind = SurfaceOp::FillColour, .colour = colour});
                    ops.push_back({.kind = SurfaceOp::FillStyle, .style = 0});
                }
                if (mode != 1)
                    ops.push_back({.kind = SurfaceOp::Circle,
                                   .colour = colour,
                                   .x = x1,
                                   .y = y1,
                                   .radius = ringNow});
            }
        }
    }
    return ops;
}

// The first primitive that differs, or an empty string.
QString firstDifference(const std::vector<SurfaceOp> &actual,
                        const std::vector<SurfaceOp> &expected)
{
    constexpr double Tolerance = 1e-6; // twips
    for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        const SurfaceOp &a = actual[i], &e = expected[i];
        if (a.kind != e.kind || a.style != e.style || a.colour != e.colour ||
            std::abs(a.x - e.x) > Tolerance || std::abs(a.y - e.y) > Tolerance ||
            std::abs(a.endX - e.endX) > Tolerance || std::abs(a.endY - e.endY) > Tolerance ||
            std::abs(a.radius - e.radius) > Tolerance)
            return QString("primitive %1 is %2, expected %3")
                .arg(i)
                .arg(QString::fromStdString(describe(a)), QString::fromStdString(describe(e)));
    }
    if (actual.size() != expected.size())
        return QString("%1 primitives, expected %2").arg(actual.size()).arg(expected.size());
    return {};
}

int count(const std::vector<SurfaceOp> &ops, SurfaceOp::Kind kind)
{
    return int(std::count_if(ops.begin(), ops.end(),
                             [&](const SurfaceOp &op) { return op.kind == kind; }));
}

} // namespace

Q_DECLARE_METATYPE(FullDraws)

class TestFigures : public QObject
{
    Q_OBJECT
private slots:
    void ringsBatch();
    void chordsBatch();
    void discsBatchDrawsOneLayer();
    void everyPrimitiveOfABatch_data();
    void everyPrimitiveOfABatch();
    void segmentsAndRadius_data();
    void segmentsAndRadius();
    void drawStyleRounding_data();
    void drawStyleRounding();
    void laterBatchesKeepTheFigure();
    void centreFollowsTheSurfaceSize();
    void reseedingNeverRepeats();
};

void TestFigures::ringsBatch()
{
    const Run run = runOnce(Draws{});
    const auto &ops = run.surface.ops();
    // 3 layers x 2 mirror passes x 6 segments, each a spoke and a ring, after the preamble.
    QCOMPARE(ops.size(), size_t(3 + 3 * 2 * 6 * 2));
    QCOMPARE(ops[0].kind, SurfaceOp::Clear);
    QCOMPARE(ops[1].kind, SurfaceOp::FillStyle);
    QCOMPARE(int(ops[1].style), 1);
    QCOMPARE(ops[2].kind, SurfaceOp::DrawStyle);
    QCOMPARE(int(ops[2].style), 0);
    QCOMPARE(run.batch.BatchColour, Colour(128 + 256 * 64));

    // Layer 1, mirror -1, segment 1: the spoke at 60 degrees, drawn with the rosette's pi.
    const SurfaceOp &spoke = ops[3];
    QCOMPARE(spoke.kind, SurfaceOp::Line);
    QCOMPARE(spoke.colour, White);
    QVERIFY(near(spoke.x, 4500) && near(spoke.y, 3000));
    QVERIFY(near(spoke.endX, 8007.402885468866) && near(spoke.endY, 5024.99999975424));
    // Segment 3 points straight up; the rosette's pi leaves it a hair off 4500.
    QVERIFY(near(ops[3 + 2 * 2].endX, 4499.999999148662) && near(ops[3 + 2 * 2].endY, -1050.0));

    // Segment 6 of layer 1, both mirror passes: the angle has grown once (x 1.05), the reach once
    // (x 0.998), the ring once (x 0.95).
    const SurfaceOp &left = ops[3 + 5 * 2 + 1];
    const SurfaceOp &right = ops[3 + 11 * 2 + 1];
    QCOMPARE(left.kind, SurfaceOp::Circle);
    QVERIFY(near(left.x, 4086.2921292088326) && near(left.y, 4978.151839507129));
    QVERIFY(near(right.x, 4913.707872454452) && near(right.y, 4978.151839159273));
    QVERIFY(near(left.radius, 190.0));
    QCOMPARE(left.colour, run.batch.BatchColour);

    // The last ring of layer 3 has grown three times.
    const SurfaceOp &last = ops.back();
    QVERIFY(near(last.x, 4953.5950933237045) && near(last.y, 4961.100296694695));
    QVERIFY(near(last.radius, 171.475));
}

void TestFigures::chordsBatch()
{
    Draws draws;
    draws.mode = 0.5f;
    draws.angle1 = 0; // both points on the segment's own direction
    draws.angle2 = 0;
    const Run run = runOnce(draws);
    const auto &ops = run.surface.ops();
    QCOMPARE(ops.size(), size_t(3 + 3 * 2 * 6 * 2));
    QCOMPARE(count(ops, SurfaceOp::Circle), 0);
    // Segment 6 points straight down: the chord joins the two reaches, grown once by 0.998.
    const SurfaceOp &chord = ops[3 + 5 * 2 + 1];
    QCOMPARE(chord.kind, SurfaceOp::Line);
    QCOMPARE(chord.colour, run.batch.BatchColour);
    QVERIFY(std::abs(chord.x - 4500) < 1e-6 && std::abs(chord.endX - 4500) < 1e-6);
    QVERIFY(near(chord.y, 3000 + 2025 * 0.998) && near(chord.endY, 3000 + 1012 * 0.998));
}

void TestFigures::discsBatchDrawsOneLayer()
{
    Draws draws;
    draws.layers = 0.99f; // 22 layers asked for
    draws.mode = 0.9f;
    const Run run = runOnce(draws);
    const auto &ops = run.surface.ops();
    QCOMPARE(run.batch.Layers, 22);
    QCOMPARE(run.batch.layersDrawn, 1);
    // One layer: each of the 2 x 6 segments draws its spoke, sets fill colour and solid fill,
    // and draws a disc; the rest of the layer is still drawn after the counter jumps.
    QCOMPARE(ops.size(), size_t(3 + 2 * 6 * 4));
    for (size_t i = 3; i < ops.size(); i += 4) {
        QCOMPARE(ops[i].kind, SurfaceOp::Line);
        QCOMPARE(ops[i + 1].kind, SurfaceOp::FillColour);
        QCOMPARE(ops[i + 1].colour, run.batch.BatchColour);
        QCOMPARE(ops[i + 2].kind, SurfaceOp::FillStyle);
        QCOMPARE(int(ops[i + 2].style), 0);
        QCOMPARE(ops[i + 3].kind, SurfaceOp::Circle);
        QVERIFY(near(ops[i + 3].radius, 190.0));
    }
}

void TestFigures::everyPrimitiveOfABatch_data()
{
    QTest::addColumn<FullDraws>("draws");
    QTest::addColumn<int>("mode");
    QTest::addColumn<size_t>("primitives");
    // 10 segments, spokes of 0.45 x the width, 5 layers, dash style 2; Angle2 starts below zero.
    QTest::newRow("chords") << FullDraws{0.45f, 0.7f,  0.11f, 0.62f, 0.5f,  0.27f, 0.29f,
                                         0.71f, 0.57f, 0.91f, 0.13f, 0.48f, 0.77f, 0.31f,
                                         0.86f, 0.44f, 0.18f, 0.66f, 0.39f}
                            << int(Mode::Chords) << size_t(3 + 5 * 2 * 10 * 2);
    // 6 segments, spokes of 0.45 x the height, 7 layers, style 3.
    QTest::newRow("rings") << FullDraws{0.15f, 0.35f, 0.23f, 0.81f, 0.05f, 0.58f, 0.74f,
                                        0.26f, 0.41f, 0.67f, 0.92f, 0.06f, 0.53f, 0.72f,
                                        0.09f, 0.37f, 0.64f, 0.21f, 0.83f}
                           << int(Mode::Rings) << size_t(3 + 7 * 2 * 6 * 2);
    // 14 segments and 15 layers asked for, of which a disc batch draws one; style 1.
    QTest::newRow("discs") << FullDraws{0.93f, 0.52f, 0.61f, 0.44f, 0.87f, 0.12f, 0.36f,
                                        0.58f, 0.22f, 0.49f, 0.66f, 0.31f, 0.04f, 0.15f,
                                        0.57f, 0.81f, 0.27f, 0.47f, 0.68f}
                           << int(Mode::Discs) << size_t(3 + 2 * 14 * 4);
}

void TestFigures::everyPrimitiveOfABatch()
{
    QFETCH(FullDraws, draws);
    QFETCH(int, mode);
    QFETCH(size_t, primitives);
    FigureState figure;
    RecordingSurface surface(Width, Height);
    ScriptedRandom random(draws.list());
    const Batch batch = DrawFigures(figure, surface, random);
    QCOMPARE(random.used(), draws.list().size());
    QCOMPARE(int(batch.mode), mode);
    const std::vector<SurfaceOp> expected = expectedBatch(draws);
    QCOMPARE(expected.size(), primitives);
    QCOMPARE(batch.BatchColour, expected.back().colour);
    const QString difference = firstDifference(surface.ops(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestFigures::segmentsAndRadius_data()
{
    QTest::addColumn<float>("segmentsDraw");
    QTest::addColumn<float>("baseDraw");
    QTest::addColumn<double>("segments");
    QTest::addColumn<double>("radius");
    QTest::newRow("lowest, height") << 0.0f << 0.0f << 6.0 << 2700.0;
    QTest::newRow("a fifth") << 0.2f << 0.25f << 8.0 << 2700.0;
    QTest::newRow("two fifths") << 0.4f << 0.5f << 10.0 << 2700.0; // a half is not above it
    QTest::newRow("three fifths, width") << 0.6f << 0.51f << 12.0 << 4050.0;
    QTest::newRow("four fifths") << 0.8f << 0.9f << 14.0 << 4050.0;
    QTest::newRow("highest") << 0.9999f << 0.9999f << 14.0 << 4050.0;
}

void TestFigures::segmentsAndRadius()
{
    QFETCH(float, segmentsDraw);
    QFETCH(float, baseDraw);
    QFETCH(double, segments);
    QFETCH(double, radius);
    FigureState figure;
    RecordingSurface surface(Width, Height);
    std::vector<float> draws{segmentsDraw, baseDraw};
    const auto batch = Draws{}.list();
    draws.insert(draws.end(), batch.begin(), batch.end());
    ScriptedRandom random(draws);
    DrawFigures(figure, surface, random);
    QCOMPARE(figure.Segments, segments);
    QCOMPARE(figure.Radius, radius);
    QVERIFY(!figure.NewFigure);
    QCOMPARE(count(surface.ops(), SurfaceOp::Line), 3 * 2 * int(segments));
}

void TestFigures::drawStyleRounding_data()
{
    QTest::addColumn<float>("draw");
    QTest::addColumn<int>("style");
    QTest::newRow("0") << 0.0f << 0;
    QTest::newRow("0.3 down") << 0.05f << 0;
    QTest::newRow("just past a half") << 0.0834f << 1;
    QTest::newRow("1.5 to even 2") << 0.25f << 2;
    QTest::newRow("2.625 up") << 0.4375f << 3;
    QTest::newRow("3 exactly") << 0.5f << 3;
    QTest::newRow("4.5 to even 4") << 0.75f << 4;
    QTest::newRow("5.25 down") << 0.875f << 5;
    QTest::newRow("5.625 up to 6") << 0.9375f << 6;
    QTest::newRow("top") << 0.9999f << 6;
}

void TestFigures::drawStyleRounding()
{
    QFETCH(float, draw);
    QFETCH(int, style);
    Draws draws;
    draws.style = draw;
    const Run run = runOnce(draws);
    QCOMPARE(run.surface.ops()[2].kind, SurfaceOp::DrawStyle);
    QCOMPARE(int(run.surface.ops()[2].style), style);
    QCOMPARE(int(run.batch.drawStyle), style);
}

void TestFigures::laterBatchesKeepTheFigure()
{
    FigureState figure;
    RecordingSurface surface(Width, Height);
    ScriptedRandom random(newFigureThen(Draws{}));
    DrawFigures(figure, surface, random);
    QCOMPARE(random.used(), size_t(2 + 17));
    surface.reset();
    Draws second;
    second.mode = 0.9f;
    random.append(second.list());
    DrawFigures(figure, surface, random);
    // No new figure: no clear, the same symmetry and spokes, exactly one batch's draws.
    QCOMPARE(random.used(), size_t(2 + 17 + 17));
    QCOMPARE(count(surface.ops(), SurfaceOp::Clear), 0);
    QCOMPARE(figure.Segments, 6.0);
    QCOMPARE(figure.Radius, 4050.0);
    QCOMPARE(random.reseeds(), 2);
    // The fill style goes back to transparent at the start of every batch.
    QCOMPARE(surface.ops()[0].kind, SurfaceOp::FillStyle);
    QCOMPARE(int(surface.ops()[0].style), 1);

    // Asking for a new figure clears again and picks a new symmetry.
    figure.NewFigure = true;
    surface.reset();
    std::vector<float> third{0.8f, 0.0f};
    const auto rest = Draws{}.list();
    third.insert(third.end(), rest.begin(), rest.end());
    random.append(third);
    DrawFigures(figure, surface, random);
    QCOMPARE(surface.ops()[0].kind, SurfaceOp::Clear);
    QCOMPARE(figure.Segments, 14.0);
    QCOMPARE(figure.Radius, 2700.0);
}

// A surface that changes size as soon as the first spoke is drawn, as a window might between
// two batches; the generator must read the centre at every segment.
class GrowingSurface : public RecordingSurface
{
public:
    using RecordingSurface::RecordingSurface;
    void line(double x1, double y1, double x2, double y2, Colour colour) override
    {
        RecordingSurface::line(x1, y1, x2, y2, colour);
        resize(12000, 8000);
    }
};

void TestFigures::centreFollowsTheSurfaceSize()
{
    FigureState figure;
    GrowingSurface surface(Width, Height);
    ScriptedRandom random(newFigureThen(Draws{}));
    DrawFigures(figure, surface, random);
    const auto &ops = surface.ops();
    QVERIFY(near(ops[3].x, 4500) && near(ops[3].y, 3000));
    QVERIFY(near(ops[5].x, 6000) && near(ops[5].y, 4000));
    // The spoke length stays the one picked when the figure started.
    QVERIFY(std::abs(std::hypot(ops[5].endX - 6000, ops[5].endY - 4000) - 4050) < 1e-6);
}

void TestFigures::reseedingNeverRepeats()
{
    const auto frozen = [] { return std::uint64_t(123456789); };
    // The same seed and clock give the same sequence...
    ClockRandom a(42, frozen), b(42, frozen);
    a.reseed();
    b.reseed();
    QCOMPARE(a.next(), b.next());
    // ...a different clock reading gives a different one...
    ClockRandom c(42, [] { return std::uint64_t(987654321); });
    c.reseed();
    ClockRandom d(42, frozen);
    d.reseed();
    QVERIFY(c.next() != d.next());

    // ...and two batches within one clock reading still differ.
    ClockRandom random(7, frozen);
    FigureState figure;
    RecordingSurface first(Width, Height), second(Width, Height);
    DrawFigures(figure, first, random);
    figure.NewFigure = false;
    DrawFigures(figure, second, random);
    std::set<std::string> firstOps, secondOps;
    for (const auto &op : first.ops())
        firstOps.insert(describe(op));
    for (const auto &op : second.ops())
        secondOps.insert(describe(op));
    QVERIFY(firstOps != secondOps);

    // Every draw lies in [0, 1).
    for (int i = 0; i < 100000; ++i) {
        const float value = random.next();
        QVERIFY(value >= 0.0f && value < 1.0f);
    }
}

QTEST_APPLESS_MAIN(TestFigures)
#include "test_figures.moc"
