// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bandpool.h"
#include "picture.h"
#include "sharedframes.h"

#include <QTest>

using namespace prismora;

namespace {

constexpr QSize Size(96, 64);

// A picture drawn in the buffers of a pretend display, which holds each buffer sent until it
// lets go of it, as the test says. Every frame paints a new rectangle in a colour of its own,
// and a copy of the picture kept apart says what every buffer sent must show.
struct PretendDisplay
{
    BandPool pool{0};
    SharedFrames frames{pool};
    Picture picture{Size};
    QImage truth;
    std::vector<QImage> buffers{QImage(Size, QImage::Format_RGB32),
                                QImage(Size, QImage::Format_RGB32)};
    int painted = 0;
    // A buffer was sent without the picture's pixels.
    bool sentStale = false;

    PretendDisplay()
    {
        picture.takeDirtyRegion();
        truth = picture.image().copy();
        for (QImage &buffer : buffers)
            buffer.fill(Qt::red); // nothing of the picture yet
        frames.setBuffers({&buffers[0], &buffers[1]});
    }

    // Paints a rectangle of its own on the picture, where the picture lives now.
    QRect paint()
    {
        const QRect rect((painted * 13) % 80, (painted * 7) % 48, 16, 16);
        const QRgb colour = qRgb(painted * 20 % 256, 100, 200);
        ++painted;
        for (QImage *image : {&picture.image(), &truth})
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    image->setPixel(x, y, colour);
        picture.markDirty(rect);
        return rect;
    }

    // A frame: returns the buffer sent (-1 for none) and whether the picture moved on at once.
    int frame(bool *movedOn = nullptr, QRegion *damage = nullptr)
    {
        QRegion sentDamage;
        const int index = frames.prepare(picture, picture.takeDirtyRegion(), &sentDamage);
        if (damage)
            *damage = sentDamage;
        if (index < 0)
            return index;
        sentStale = sentStale || buffers[std::size_t(index)] != truth;
        const bool moved = frames.sent(picture, index);
        if (movedOn)
            *movedOn = moved;
        return index;
    }
};

} // namespace

class TestSharedFrames : public QObject
{
    Q_OBJECT
private slots:
    void holdingDisplayCopiesOnlyWhatTheOtherMissed();
    void displayThatLetsGoAtOnceCopiesNothing();
    void keepsTheChangesWhileNoBufferIsFree();
    void goesHomeAndBack();
};

// A display that holds the buffer it shows until the next one replaces it: the picture moves
// to the other buffer once that is let go, taking only the last frame's change.
void TestSharedFrames::holdingDisplayCopiesOnlyWhatTheOtherMissed()
{
    PretendDisplay display;
    display.paint();
    bool movedOn = true;
    QCOMPARE(display.frame(&movedOn), 0);
    // Both buffers were new: the first takes the whole picture, and so does the second.
    QVERIFY(movedOn);
    QVERIFY(display.buffers[1] == display.truth);
    int shown = 0;
    for (int i = 0; i < 6; ++i) {
        const QRect rect = display.paint();
        const qint64 before = display.frames.copiedPixels();
        QRegion damage;
        const int sent = display.frame(&movedOn, &damage);
        QCOMPARE(sent, 1 - shown);
        QCOMPARE(damage, QRegion(rect));
        QVERIFY(display.buffers[std::size_t(sent)] == display.truth);
        // The other is still on screen: the picture waits, undrawn, in the one sent.
        QVERIFY(!movedOn);
        QVERIFY(display.frames.waiting());
        display.frames.released(shown);
        QVERIFY(display.frames.moveOn(display.picture));
        QCOMPARE(display.frames.copiedPixels() - before, qint64(rect.width()) * rect.height());
        shown = sent;
        QVERIFY(!display.frames.releasesAtOnce());
    }
    QCOMPARE(display.picture.image().constBits(),
             display.buffers[std::size_t(1 - shown)].constBits());
    QVERIFY(!display.sentStale);
}

// A display that copies a buffer away and lets go of it before the next frame: one buffer
// serves, and nothing is copied once that is known.
void TestSharedFrames::displayThatLetsGoAtOnceCopiesNothing()
{
    PretendDisplay display;
    display.paint();
    int sent = display.frame();
    display.frames.released(sent);
    display.paint();
    sent = display.frame();
    display.frames.released(sent);
    const qint64 copied = display.frames.copiedPixels();
    for (int i = 0; i < 5; ++i) {
        display.paint();
        bool movedOn = true;
        const int index = display.frame(&movedOn);
        QVERIFY(display.frames.releasesAtOnce());
        QVERIFY(!movedOn);
        QCOMPARE(index, sent);
        display.frames.released(index);
        QVERIFY(display.frames.moveOn(display.picture));
        QVERIFY(!display.frames.waiting());
    }
    QCOMPARE(display.frames.copiedPixels(), copied);
    QCOMPARE(display.picture.image().constBits(), display.buffers[std::size_t(sent)].constBits());
    QVERIFY(!display.sentStale);
}

// Both buffers held: no frame goes, the picture waits, and the next frame that can go damages
// every change since the last one sent.
void TestSharedFrames::keepsTheChangesWhileNoBufferIsFree()
{
    PretendDisplay display;
    display.paint();
    display.frame(); // buffer 0 held, the picture in buffer 1
    const QRect first = display.paint();
    QCOMPARE(display.frame(), 1); // both held now
    QVERIFY(display.frames.waiting());
    QVERIFY(!display.frames.canSend());
    QVERIFY(!display.frames.moveOn(display.picture));
    // Held too long: the picture goes home, and changes go on there.
    QVERIFY(display.frames.goHome(display.picture));
    QVERIFY(display.picture.isHome());
    const QRect second = display.paint();
    QRegion damage;
    QCOMPARE(display.frames.prepare(display.picture, display.picture.takeDirtyRegion(), &damage),
             -1);
    const QRect third = display.paint();
    display.frames.released(0);
    QVERIFY(display.frames.canSend());
    QCOMPARE(display.frame(nullptr, &damage), 0);
    QCOMPARE(damage, QRegion(second) + QRegion(third));
    QVERIFY(display.buffers[0] == display.truth);
    QVERIFY(!first.isEmpty());
    QVERIFY(!display.sentStale);
}

// Buffers replaced by others (a new size): the picture must be home first, and the new ones
// take the whole picture.
void TestSharedFrames::goesHomeAndBack()
{
    PretendDisplay display;
    display.paint();
    const int sent = display.frame();
    display.frames.released(sent);
    QVERIFY(display.frames.goHome(display.picture));
    QVERIFY(display.picture.image() == display.truth);
    std::vector<QImage> others{QImage(Size, QImage::Format_RGB32),
                               QImage(Size, QImage::Format_RGB32)};
    others[0].fill(Qt::green);
    others[1].fill(Qt::green);
    display.frames.setBuffers({&others[0], &others[1]});
    display.paint();
    QRegion damage;
    const int index =
        display.frames.prepare(display.picture, display.picture.takeDirtyRegion(), &damage);
    QCOMPARE(index, 0);
    QVERIFY(others[0] == display.truth);
    QVERIFY(!display.picture.isHome());
    QVERIFY(!display.sentStale);
}

QTEST_GUILESS_MAIN(TestSharedFrames)
#include "test_sharedframes.moc"
