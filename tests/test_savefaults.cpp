// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandsfixture.h"
#include "picturefiles.h"
#include "picturesaver.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

#include <sys/stat.h>

using namespace prismora;

// Saving where the file system makes it hard: awkward names, links, read-only files and very
// large pictures. Each save either writes a file that decodes back to the picture, or shows
// the failure and leaves the disk as it was; no stray files either way.
class SaveFaultsTest : public QObject
{
    Q_OBJECT
private slots:
    void awkwardTargets_data();
    void awkwardTargets();
    void veryLargePicture_data();
    void veryLargePicture();
};

namespace {

// Every name under the folder, the regular files' bytes, and which names are links.
struct DiskState
{
    // Names are relative to the folder, with subfolders in the path such as real/shot.tif, so each
    // can be joined to the folder again and compared with the written column.
    QStringList names;
    QHash<QString, QByteArray> files;
    QStringList links;

    // The link test comes first because isFile() follows links and would file a link's target a
    // second time. A pipe is neither, so it counts by name only; reading one that has no writer
    // would block.
    static DiskState of(const QString &folder)
    {
        DiskState state;
        state.names = filesUnder(folder);
        for (const QString &name : std::as_const(state.names)) {
            const QFileInfo info(folder + '/' + name);
            if (info.isSymLink())
                state.links << name;
            else if (info.isFile())
                state.files.insert(name, contents(info.filePath()));
        }
        return state;
    }
};

// A failed check returns from this helper only. The failure is still recorded for the running
// test, but the caller goes on with its next line.
void compareDecoded(const QString &path, const QImage &picture)
{
    const QImage decoded = decodedPicture(path);
    QCOMPARE(decoded.size(), picture.size());
    // JPEG loses detail, so the mean difference only has to stay below 8. The other formats must
    // give back the exact pixels.
    if (formatForPath(path) == PictureFormat::Jpeg) {
        const double difference = meanDifference(decoded, picture);
        QVERIFY2(difference < 8, qPrintable(QString::number(difference)));
    } else {
        // QImage equality also compares the pixel format, so the original is converted to RGB32
        // before the comparison.
        QVERIFY(decoded == picture.convertToFormat(QImage::Format_RGB32));
    }
}

} // namespace

void SaveFaultsTest::awkwardTargets_data()
{
    QTest::addColumn<QString>("chosen");  // in the sandbox folder
    QTest::addColumn<int>("filter");      // Bmp, Gif, Jpeg, TIFF, Png
    QTest::addColumn<QString>("written"); // where the picture lands; empty when refused
    QTest::addColumn<QString>("reason");  // part of the failure message

    // 251 letters and the four bytes of .png make exactly 255 bytes, the longest name that common
    // Linux file systems take. A temporary name built by lengthening this one would fail here.
    const QString longest = QString(251, 'n') + ".png";
    QTest::newRow("name of 255 bytes") << longest << 0 << longest << "";
    // 125 two-byte letters and "x.png": 130 characters, 255 bytes.
    const QString wide = QString(125, QChar(0xe9)) + "x.png";
    QTest::newRow("name of 255 bytes, not ASCII") << wide << 0 << wide << "";
    // The name fits until filter 4 (Png) adds its extension: 255 + 4 = 259 bytes, so the system's
    // own error text must reach the message.
    QTest::newRow("name too long once its extension is added") << QString(255, 'n') << 4 << ""
                                                               << "File name too long";
    const QString spaced = QString::fromUtf8("Rosette für Ångström – 日本 λ  two spaces.jpg");
    QTest::newRow("letters beyond ASCII and spaces") << spaced << 0 << spaced << "";
    QTest::newRow("through a folder link") << "linked/shot.tif" << 0 << "real/shot.tif"
                                           << "";
    // The picture must land in the link's target. Renaming a new file over shot.gif would replace
    // the link and leave real.gif with its old bytes.
    QTest::newRow("onto a file link") << "shot.gif" << 0 << "real.gif"
                                      << "";
    // Opening a pipe for writing normally blocks until a reader comes, so this row also shows that
    // the save ends instead of hanging.
    QTest::newRow("pipe that nothing reads") << "pipe.png" << 4 << ""
                                             << "Nothing is reading";
    // The folder itself stays writable, so replacing the file by a rename would succeed. The
    // refusal has to come from looking at the file's own permissions.
    QTest::newRow("read-only file") << "kept.bmp" << 0 << ""
                                    << "read-only";
    QTest::newRow("read-only file behind a link") << "ro-link.png" << 0 << ""
                                                  << "read-only";
}

void SaveFaultsTest::awkwardTargets()
{
    QFETCH(QString, chosen);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(QString, reason);
    // The row's name selects the set-up below, so renaming a row without changing these
    // comparisons would run it on an empty folder.
    const QString tag = QTest::currentDataTag();
    QTemporaryDir sandbox;
    QDir folder(sandbox.path());
    if (tag == "through a folder link") {
        QVERIFY(folder.mkdir("real"));
        // A relative link target is resolved from the folder holding the link, not from the
        // working folder.
        QVERIFY(QFile::link("real", folder.filePath("linked")));
    } else if (tag == "onto a file link") {
        writeFile(folder.filePath("real.gif"), "the picture saved before");
        QVERIFY(QFile::link("real.gif", folder.filePath("shot.gif")));
    } else if (tag == "pipe that nothing reads") {
        QCOMPARE(mkfifo(QFile::encodeName(folder.filePath("pipe.png")).constData(), 0600), 0);
    } else if (tag.startsWith("read-only")) {
        const QString kept = folder.filePath(tag.endsWith("link") ? "kept.png" : "kept.bmp");
        writeFile(kept, "the picture saved before");
        QVERIFY(
            QFile::setPermissions(kept, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        if (tag.endsWith("link"))
            QVERIFY(QFile::link("kept.png", folder.filePath("ro-link.png")));
    }
    // Taken once the row's links, pipe and files exist, so that any later difference comes from
    // the save.
    const DiskState before = DiskState::of(folder.path());

    CommandsFixture fixture;
    fixture.window.picture().resize(QSize(120, 90));
    fixture.setRunning();
    const QImage picture = fixture.window.picture().snapshot();
    // One scripted answer for one save dialog: the full path and the index of the chosen filter.
    fixture.environment->saveAnswers = {SaveChoice{folder.filePath(chosen), filter}};
    fixture.action("o3")->trigger();
    QVERIFY(fixture.waitForSaves());

    const DiskState after = DiskState::of(folder.path());
    // A link overwritten by a regular file would keep its name but drop out of this list.
    QCOMPARE(after.links, before.links);
    QStringList expectedNames = before.names;
    QHash<QString, QByteArray> untouched = after.files;
    const auto &messages = fixture.environment->messages;
    if (written.isEmpty()) {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.startsWith("The picture was not saved to "),
                 qPrintable(messages[0].text));
        // Only the text after the first blank line is searched, so words in the sentence naming
        // the path cannot pass for the reason.
        QVERIFY2(messages[0].text.section("\n\n", 1).contains(reason),
                 qPrintable(messages[0].text));
    } else {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
        compareDecoded(folder.filePath(written), picture);
        // A new file adds one name, while saving onto real.gif adds none. The list is sorted again
        // to match the order of the names read from disk.
        if (!expectedNames.contains(written))
            expectedNames << written;
        expectedNames.sort();
        untouched.remove(written);
    }
    QCOMPARE(after.names, expectedNames); // nothing left beside the picture
    // The written file is taken out of both sides, since its bytes are meant to change. All other
    // files must be identical byte for byte.
    QHash<QString, QByteArray> previous = before.files;
    previous.remove(written);
    QCOMPARE(untouched, previous);
    if (tag.startsWith("read-only"))
        QCOMPARE(QFileInfo(folder.filePath(tag.endsWith("link") ? "kept.png" : "kept.bmp"))
                         .permissions() &
                     (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
}

Q_DECLARE_METATYPE(PictureFormat)

void SaveFaultsTest::veryLargePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bmp") << "large.bmp";
    QTest::newRow("gif") << "large.gif";
    QTest::newRow("jpeg") << "large.jpg";
    QTest::newRow("tiff") << "large.tif";
    QTest::newRow("png") << "large.png";
}

void SaveFaultsTest::veryLargePicture()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    CommandsFixture fixture;
    // Atomic because the thread that encodes stores it and the test's thread reads it.
    std::atomic<QThread *> writer{nullptr};
    // Notes the calling thread and then passes everything on to writePicture, so the real encoders
    // still do the work.
    fixture.commands->pictureSaver().setWriter([&writer](const QImage &image, const QString &path,
                                                         PictureFormat format,
                                                         const PictureMetadata &metadata) {
        writer = QThread::currentThread();
        return writePicture(image, path, format, metadata);
    });
    fixture.window.picture().resize(QSize(7680, 4320));
    fixture.setRunning();
    const QImage picture = fixture.window.picture().snapshot();
    // Shows that the size was taken as asked and not reduced: 7680 × 4320 is 33,177,600 pixels,
    // about 133 MB at four bytes each.
    QCOMPARE(picture.size(), QSize(7680, 4320));
    fixture.environment->saveAnswers = {SaveChoice{folder.filePath(name), 0}};

    fixture.action("o3")->trigger();
    QVERIFY(fixture.waitForSaves(120000));

    QVERIFY2(fixture.environment->messages.isEmpty(),
             qPrintable(fixture.environment->messages.value(0).text));
    // Encoded away from the window's thread.
    QVERIFY(writer.load() != nullptr);
    QVERIFY(writer.load() != qApp->thread());
    // The picture is the folder's only entry, so no partly written or temporary file is left.
    QCOMPARE(filesUnder(folder.path()), QStringList{name});
    compareDecoded(folder.filePath(name), picture);
}

QTEST_MAIN(SaveFaultsTest)
#include "test_savefaults.moc"
