// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandsfixture.h"
#include "picturefiles.h"
#include "picturesaver.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace prismora;

// Saving goes on beside the animation: the window keeps drawing while a picture is written,
// saves never overlap, and the program does not end before they are on disk.
class PictureSaverTest : public QObject
{
    Q_OBJECT
private slots:
    void animationKeepsDrawingWhileAPictureIsWritten();
    void sameFileSavedTwice_data();
    void sameFileSavedTwice();
    void folderRemovedBeforeTheWrite();
    void endingWaitsForEverySave();
};

namespace {

// Holds each save at the start of its write until the test opens the gate, then writes it for
// real. Records how many saves were being written at once.
class GatedWriter
{
public:
    PictureSaver::Writer writer()
    {
        return [this](const QImage &image, const QString &path, PictureFormat format,
                      const PictureMetadata &metadata) {
            const int now = ++m_writing;
            int most = m_mostAtOnce.load();
            while (now > most && !m_mostAtOnce.compare_exchange_weak(most, now)) {
            }
            ++m_started;
            m_entered.release();
            // A test that fails before opening the gate must not hang the run.
            m_gate.tryAcquire(1, 30000);
            const auto result = writePicture(image, path, format, metadata);
            --m_writing;
            return result;
        };
    }

    // Waits until a save is being written and held at the gate.
    bool waitUntilHeld() { return m_entered.tryAcquire(1, 30000); }
    void open() { m_gate.release(1000); }
    int started() const { return m_started; }
    int mostAtOnce() const { return m_mostAtOnce; }

private:
    QSemaphore m_entered;
    QSemaphore m_gate;
    std::atomic<int> m_writing{0};
    std::atomic<int> m_mostAtOnce{0};
    std::atomic<int> m_started{0};
};

void drawSomethingElse(CommandsFixture &fixture)
{
    fixture.commands->Black();
    fixture.animation().figure().NewFigure = true;
    fixture.animation().DrawFigures();
}

} // namespace

void PictureSaverTest::animationKeepsDrawingWhileAPictureIsWritten()
{
    QTemporaryDir folder;
    GatedWriter gate;
    CommandsFixture fixture;
    fixture.commands->pictureSaver().setWriter(gate.writer());
    fixture.window.picture().resize(QSize(320, 240));
    fixture.setRunning();
    const QImage atCommand = fixture.window.picture().snapshot();
    const QString path = folder.filePath("busy.png");
    fixture.environment->saveAnswers = {SaveChoice{path, 4}};
    QSignalSpy batches(&fixture.animation(), &Animation::pictureChanged);

    fixture.action("o3")->trigger();
    QVERIFY(gate.waitUntilHeld());
    // The write is held, yet the step timer goes on drawing batches.
    QTRY_VERIFY(batches.count() >= 20);
    QVERIFY(!fixture.commands->pictureSaver().isIdle());
    QVERIFY(!QFileInfo::exists(path));

    gate.open();
    QVERIFY(fixture.waitForSaves());
    QVERIFY(fixture.environment->messages.isEmpty());
    QCOMPARE(decodedPicture(path), atCommand);
    QCOMPARE(filesUnder(folder.path()), QStringList{"busy.png"});
}

void PictureSaverTest::sameFileSavedTwice_data()
{
    QTest::addColumn<bool>("overlapping");
    QTest::newRow("one after the other") << false;
    QTest::newRow("second asked while the first is written") << true;
}

void PictureSaverTest::sameFileSavedTwice()
{
    QFETCH(bool, overlapping);
    QTemporaryDir folder;
    GatedWriter gate;
    CommandsFixture fixture;
    fixture.commands->pictureSaver().setWriter(gate.writer());
    fixture.window.picture().resize(QSize(160, 120));
    fixture.setRunning();
    const QString path = folder.filePath("twice.png");
    fixture.environment->saveAnswers = {SaveChoice{path, 4}, SaveChoice{path, 4}};

    fixture.action("o3")->trigger();
    QVERIFY(gate.waitUntilHeld());
    if (!overlapping) {
        gate.open();
        QVERIFY(fixture.waitForSaves());
    }
    drawSomethingElse(fixture);
    const QImage second = fixture.window.picture().snapshot();
    fixture.action("o3")->trigger();
    if (overlapping) {
        // The second save waits for the first one's file to be complete.
        QCOMPARE(gate.started(), 1);
        gate.open();
    }
    QVERIFY(fixture.waitForSaves());

    QCOMPARE(gate.started(), 2);
    QCOMPARE(gate.mostAtOnce(), 1);
    QVERIFY(fixture.environment->messages.isEmpty());
    QCOMPARE(decodedPicture(path), second);
    QCOMPARE(filesUnder(folder.path()), QStringList{"twice.png"});
}

void PictureSaverTest::folderRemovedBeforeTheWrite()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir("going"));
    GatedWriter gate;
    CommandsFixture fixture;
    fixture.commands->pictureSaver().setWriter(gate.writer());
    fixture.window.picture().resize(QSize(160, 120));
    fixture.setRunning();
    const QImage picture = fixture.window.picture().snapshot();
    const QString first = folder.filePath("first.png");
    const QString gone = folder.filePath("going/shot.png");
    fixture.environment->saveAnswers = {SaveChoice{first, 4}, SaveChoice{gone, 4}};

    fixture.action("o3")->trigger();
    QVERIFY(gate.waitUntilHeld());
    fixture.action("o3")->trigger(); // chosen while the folder is there
    QVERIFY(QDir(folder.filePath("going")).removeRecursively());
    gate.open();
    QVERIFY(fixture.waitForSaves());

    const auto &messages = fixture.environment->messages;
    QCOMPARE(messages.size(), 1);
    QVERIFY2(
        messages[0].text.startsWith(
            QString("The picture was not saved to %1.\n\n").arg(QDir::toNativeSeparators(gone))),
        qPrintable(messages[0].text));
    QVERIFY2(messages[0].text.contains("No such file or directory"), qPrintable(messages[0].text));
    QCOMPARE(filesUnder(folder.path()), QStringList{"first.png"});
    QCOMPARE(decodedPicture(first), picture);
}

void PictureSaverTest::endingWaitsForEverySave()
{
    QTemporaryDir folder;
    GatedWriter gate;
    std::optional<CommandsFixture> fixture(std::in_place);
    fixture->commands->pictureSaver().setWriter(gate.writer());
    fixture->window.picture().resize(QSize(160, 120));
    fixture->setRunning();
    const QImage picture = fixture->window.picture().snapshot();
    fixture->environment->saveAnswers = {SaveChoice{folder.filePath("first.png"), 4},
                                         SaveChoice{folder.filePath("second.bmp"), 0},
                                         SaveChoice{folder.filePath("missing/third.png"), 4}};
    for (int i = 0; i < 3; ++i)
        fixture->action("o3")->trigger();
    QVERIFY(gate.waitUntilHeld());

    // With the window gone there is nowhere to show a failure: it goes to the log.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^The picture was not saved to .*/missing/third\\.png: "
                                            "No such file or directory$"));
    // The program ends while the first save is held; the gate opens only later.
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        gate.open();
    });
    fixture.reset();
    opener.join();

    QCOMPARE(gate.started(), 3);
    QCOMPARE(filesUnder(folder.path()), (QStringList{"first.png", "second.bmp"}));
    QCOMPARE(decodedPicture(folder.filePath("first.png")), picture);
    QCOMPARE(decodedPicture(folder.filePath("second.bmp")), picture);
}

QTEST_MAIN(PictureSaverTest)
#include "test_picturesaver.moc"
