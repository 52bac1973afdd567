// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The batching layer draws the same picture as drawing every primitive, with each repeated
// primitive drawn once, and leaves its target as if it had been drawn on directly.

#include "batchingsurface.h"
#include "figures.h"
#include "picture.h"
#include "rastersurface.h"
#include "recordingsurface.h"
#include "scriptedrandom.h"

#include <QRandomGenerator>
#include <QTest>

using namespace prismora;

namespace {

// One call on a surface, to replay on several surfaces alike.
using Call = std::function<void(Surface &)>;

void replay(const std::vector<Call> &calls, Surface &surface)
{
    for (const Call &call : calls)
        call(surface);
}

// A few primitives picked at random, drawn again and again in random order, with state changes
// and other colours crossing them in between: the later copy must win wherever they overlap.
std::vector<Call> repeatedScene(quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<Call> shapes;
    for (int i = 0; i < 12; ++i) {
        const double x1 = random.bounded(3000), y1 = random.bounded(2400);
        const double x2 = random.bounded(3000), y2 = random.bounded(2400);
        const Colour colour = random.bounded(0x1000000);
        if (i % 3 == 2)
            shapes.push_back([=](Surface &s) { s.circle(x1, y1, 60 + x2 / 20, colour); });
        else
            shapes.push_back([=](Surface &s) { s.line(x1, y1, x2, y2, colour); });
    }
    std::vector<Call> calls;
    for (int i = 0; i < 300; ++i) {
        switch (random.bounded(6)) {
        case 0: {
            const auto style = DrawStyle(random.bounded(7));
            calls.push_back([=](Surface &s) { s.setDrawStyle(style); });
            break;
        }
        case 1: {
            const auto fill = FillStyle(random.bounded(2));
            const Colour colour = random.bounded(0x1000000);
            calls.push_back([=](Surface &s) {
                s.setFillStyle(fill);
                s.setFillColour(colour);
            });
            break;
        }
        default:
            calls.push_back(shapes[random.bounded(int(shapes.size()))]);
        }
    }
    return calls;
}

} // namespace

class TestBatchingSurface : public QObject
{
    Q_OBJECT
private slots:
    void samePictureAsDrawingEverything_data();
    void samePictureAsDrawingEverything();
    void aWorstCaseBatchDrawsEachSpokeOnce();
    void clearDropsWhatIsHeldBack();
    void targetEndsInTheLastState();
    void invisibleLinesAreNotHeld();
};

void TestBatchingSurface::samePictureAsDrawingEverything_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::addRow("scene %u", seed) << seed;
}

void TestBatchingSurface::samePictureAsDrawingEverything()
{
    QFETCH(quint32, seed);
    const std::vector<Call> calls = repeatedScene(seed);
    Picture direct(QSize(200, 160)), batched(QSize(200, 160));
    RasterSurface directSurface(direct);
    replay(calls, directSurface);
    RasterSurface target(batched);
    BatchingSurface batching(target);
    replay(calls, batching);
    QImage untouched(QSize(200, 160), QImage::Format_RGB32);
    untouched.fill(Qt::white);
    QCOMPARE(batched.image(), untouched); // held back until the flush
    batching.flush();
    QVERIFY(batching.lastSkipped() > 0);
    QCOMPARE(batched.image(), direct.image());
}

void TestBatchingSurface::aWorstCaseBatchDrawsEachSpokeOnce()
{
    // 22 layers of 14 segments, both mirror passes: 616 spokes, 14 of them different, and 616
    // chords that all differ.
    RecordingSurface recording(28800, 16200);
    BatchingSurface batching(recording);
    FigureState figure;
    ScriptedRandom random({0.9f, 0.9f, 0.99f, 0.99f, 0.5f, 0.0f, 0.9f, 0.8f, 0.99f, 0.05f, 0.2f,
                           0.5f, 0.8f, 0.99f, 0.5f, 0.5f, 0.3f, 0.99f, 0.99f});
    const Batch batch = DrawFigures(figure, batching, random);
    QCOMPARE(batch.mode, Mode::Chords);
    QCOMPARE(batch.Layers, 22);
    batching.flush();
    QCOMPARE(batching.lastSkipped(), std::size_t(616 - 14));
    QCOMPARE(batching.lastDrawn(), std::size_t(616 + 14));
    int whiteLines = 0, lines = 0;
    for (const SurfaceOp &op : recording.ops()) {
        lines += op.kind == SurfaceOp::Line;
        whiteLines += op.kind == SurfaceOp::Line && op.colour == White;
    }
    QCOMPARE(lines, 630);
    QCOMPARE(whiteLines, 14);
    // Each spoke is drawn where it was drawn last: the batch ends with the last spoke and the
    // chord after it.
    const auto &ops = recording.ops();
    QCOMPARE(ops.back().kind, SurfaceOp::Line);
    QVERIFY(ops.back().colour != White);
    QCOMPARE(ops[ops.size() - 2].kind, SurfaceOp::Line);
    QCOMPARE(ops[ops.size() - 2].colour, White);
}

void TestBatchingSurface::clearDropsWhatIsHeldBack()
{
    Picture picture(QSize(50, 40));
    RasterSurface raster(picture);
    BatchingSurface batching(raster);
    batching.line(0, 0, 600, 450, Black);
    batching.circle(300, 300, 150, Black);
    QCOMPARE(batching.pending(), std::size_t(2));
    batching.clear();
    QCOMPARE(batching.pending(), std::size_t(0));
    batching.line(0, 150, 600, 150, Black);
    batching.flush();
    QCOMPARE(picture.image().pixel(20, 20), qRgb(255, 255, 255));
    QCOMPARE(picture.image().pixel(20, 10), qRgb(0, 0, 0));
}

void TestBatchingSurface::targetEndsInTheLastState()
{
    // A disc batch leaves the fill solid in its colour; the next batch relies on that state.
    RecordingSurface recording(1000, 1000);
    BatchingSurface batching(recording);
    batching.setDrawStyle(DrawStyle::Dot);
    batching.setFillStyle(FillStyle::Solid);
    batching.setFillColour(0x123456);
    batching.circle(500, 500, 100, 0xff);
    batching.setDrawStyle(DrawStyle::DashDot);
    batching.line(0, 0, 10, 10, 0xff);
    batching.setFillColour(0x654321);
    batching.flush();
    QStringList ops;
    for (const SurfaceOp &op : recording.ops())
        ops << QString::fromStdString(describe(op));
    QCOMPARE(ops,
             QStringList({"drawstyle 2", "fillstyle 0", "fillcolour 1193046",
                          "circle (500.000, 500.000) r 100.000 255", "drawstyle 3", "fillstyle 1",
                          "fillcolour 0", "line (0.000, 0.000)-(10.000, 10.000) 255", "fillstyle 0",
                          "fillcolour 6636321"}));
    // Changed behind the layer's back between batches, the target is still set right.
    recording.reset();
    recording.setDrawStyle(DrawStyle::Solid);
    batching.line(0, 0, 10, 10, 0xff);
    batching.flush();
    QCOMPARE(QString::fromStdString(describe(recording.ops()[1])), "drawstyle 3");
}

void TestBatchingSurface::invisibleLinesAreNotHeld()
{
    RecordingSurface recording(1000, 1000);
    BatchingSurface batching(recording);
    batching.setDrawStyle(DrawStyle::Invisible);
    batching.line(0, 0, 100, 100, 0xff);
    batching.circle(50, 50, 10, 0xff); // transparent: nothing to draw
    QCOMPARE(batching.pending(), std::size_t(0));
    batching.setFillStyle(FillStyle::Solid);
    batching.circle(50, 50, 10, 0xff); // filled: the fill still shows
    QCOMPARE(batching.pending(), std::size_t(1));
}

QTEST_MAIN(TestBatchingSurface)
#include "test_batchingsurface.moc"
