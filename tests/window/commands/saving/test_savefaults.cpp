// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "atomicfile.h"
#include "commandsfixture.h"
#include "filefaults.h"
#include "picturefiles.h"
#include "picturesavedialog.h"
#include "picturesaver.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>

#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

using namespace prismora;

// Saves pictures to difficult targets and onto failing or full file systems, then checks the
// messages, the decoded picture and what is left in the folder. Most tests queue a SaveChoice in
// the fixture's environment, run the save command and wait for the saver to finish. Where faults
// or a named temporary are wanted, a FaultyFileCalls is handed to writePicture(), mostly through
// saveThrough(). DiskState and SpecialFile serve the tests of links, pipes, sockets and devices,
// and TmpfsMount gives fullDisk() a small file system to fill. The metatype declarations let
// formats and faults be columns of the test tables.
Q_DECLARE_METATYPE(PictureFormat)
Q_DECLARE_METATYPE(prismora::FaultyFileCalls::Fault)

// Saving where the file system makes it hard: awkward names, links, read-only files and very
// large pictures. Each save either writes a file that decodes back to the picture, or shows
// the failure and leaves the disk as it was; no stray files either way.
class SaveFaultsTest : public QObject
{
    Q_OBJECT
private slots:
    void awkwardTargets_data();
    void awkwardTargets();
    void targetsThatAreNotFiles_data();
    void targetsThatAreNotFiles();
    void dialogKeepsTheNameOfAPipeOrDevice_data();
    void dialogKeepsTheNameOfAPipeOrDevice();
    void veryLargePicture_data();
    void veryLargePicture();
    void injectedFaults_data();
    void injectedFaults();
    void staleTemporariesAreRemoved();
    void aSaveInProgressIsNotStale();
    void fullDisk_data();
    void fullDisk();
};

namespace {

// Every name under the folder, the regular files' bytes, and which names are links.
struct DiskState
{
    // Paths relative to the folder, such as "real/shot.tif", with pipes and sockets among them.
    QStringList names;
    QHash<QString, QByteArray> files;
    QStringList links;

    // Takes the state of the folder at this moment; tests take one before and one after a save and
    // compare them.
    static DiskState of(const QString &folder)
    {
        DiskState state;
        state.names = filesUnder(folder);
        for (const QString &name : std::as_const(state.names)) {
            const QFileInfo info(folder + '/' + name);
            // Links are sorted out first because isFile() follows them: shot.gif pointing to
            // real.gif would otherwise be recorded as a second regular file. A pipe is neither and
            // only its name is kept, since reading its contents could block.
            if (info.isSymLink())
                state.links << name;
            else if (info.isFile())
                state.files.insert(name, contents(info.filePath()));
        }
        return state;
    }
};

// Checks that the file at the path decodes to the given picture, with a tolerance for JPEG alone
// because its compression loses detail.
void compareDecoded(const QString &path, const QImage &picture)
{
    const QImage decoded = decodedPicture(path);
    QCOMPARE(decoded.size(), picture.size());
    if (formatForPath(path) == PictureFormat::Jpeg) {
        // The mean difference has to stay below 8; the sizes were compared first, so both images
        // cover the same pixels.
        const double difference = meanDifference(decoded, picture);
        QVERIFY2(difference < 8, qPrintable(QString::number(difference)));
    } else {
        // QImage equality also looks at the pixel format, so the picture is brought to RGB32
        // before the exact comparison.
        QVERIFY(decoded == picture.convertToFormat(QImage::Format_RGB32));
    }
}

// A pipe, a socket or a device at a path in the sandbox, with what is needed to take it down:
// a reader of the pipe that is let go, a listening socket that is closed.
class SpecialFile
{
public:
    // The kind selects what is made: a text beginning with "pipe" makes a pipe, with a reader if
    // the text mentions one, "socket" makes a listening socket, and anything else is taken as a
    // device that must already exist. Failure is not reported here but through made().
    SpecialFile(const QString &kind, const QString &path) : m_path(path)
    {
        // The system calls need the path in the file system's own encoding.
        const QByteArray name = QFile::encodeName(path);
        if (kind.startsWith("pipe")) {
            m_made = mkfifo(name.constData(), 0600) == 0;
            // A reader that takes 100 bytes and ends; it waits in its open until a writer
            // opens the pipe.
            if (kind.contains("reader"))
                m_reader.start(QStringLiteral("head"), {QStringLiteral("-c"), "100", path});
        } else if (kind == "socket") {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
            m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // The order of the conditions matters. qstrncpy() cuts a path that does not fit, and
            // the length check then stops the chain before bind() could create a socket under the
            // shortened name.
            m_made =
                name.size() < qsizetype(sizeof address.sun_path) && m_socket >= 0 &&
                ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                ::listen(m_socket, 1) == 0;
        } else {
            m_made = QFileInfo::exists(path);
        }
    }
    // A reader may still be blocked opening the pipe, so it is released and waited for before the
    // QProcess member is destroyed. The pipe must still exist at this point.
    ~SpecialFile()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        if (m_reader.state() != QProcess::NotRunning) {
            letReaderGo();
            m_reader.waitForFinished(5000);
        }
    }
    // A copy would close the same socket descriptor a second time.
    SpecialFile(const SpecialFile &) = delete;
    SpecialFile &operator=(const SpecialFile &) = delete;

    bool made() const { return m_made; }
    // What the reader of the pipe received, once it has been let go.
    QByteArray received()
    {
        // An empty program means no reader was ever started, as for sockets, devices and plain
        // pipes. A reader that has already ended goes on to the code below, so its output is still
        // collected.
        if (m_reader.state() == QProcess::NotRunning && m_reader.program().isEmpty())
            return {};
        letReaderGo();
        m_reader.waitForFinished(5000);
        return m_reader.readAllStandardOutput();
    }

private:
    // Opens the pipe for writing and closes it at once: the reader sees its end.
    void letReaderGo()
    {
        // With O_NONBLOCK the open fails at once when nothing has the pipe open for reading,
        // instead of waiting for a reader.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }

    QString m_path;
    QProcess m_reader;
    // Zero is a valid descriptor, so -1 stands for no socket.
    int m_socket = -1;
    bool m_made = false;
};

} // namespace

// The row names are also keys: awkwardTargets() compares the current tag to decide which links,
// pipes or read-only files to prepare. Renaming a row means changing the test with it.
void SaveFaultsTest::awkwardTargets_data()
{
    QTest::addColumn<QString>("chosen");  // in the sandbox folder
    QTest::addColumn<int>("filter");      // Bmp, Gif, Jpeg, TIFF, Png
    QTest::addColumn<QString>("written"); // where the picture lands; empty when refused
    QTest::addColumn<QString>("reason");  // part of the failure message

    // 251 letters and the 4 characters of ".png" make 255 bytes, the usual limit for one file name
    // on Linux. The name must be used as it is, with nothing added to it.
    const QString longest = QString(251, 'n') + ".png";
    QTest::newRow("name of 255 bytes") << longest << 0 << longest << "";
    // 125 two-byte letters and "x.png": 130 characters, 255 bytes.
    const QString wide = QString(125, QChar(0xe9)) + "x.png";
    QTest::newRow("name of 255 bytes, not ASCII") << wide << 0 << wide << "";
    // The 255 letters fit by themselves, but the Png filter adds ".png" and the name grows to 259
    // bytes.
    QTest::newRow("name too long once its extension is added") << QString(255, 'n') << 4 << ""
                                                               << "File name too long";
    const QString spaced = QString::fromUtf8("Rosette für Ångström – 日本 λ  two spaces.jpg");
    QTest::newRow("letters beyond ASCII and spaces") << spaced << 0 << spaced << "";
    // The picture is listed under the real folder because the link only leads there.
    QTest::newRow("through a folder link") << "linked/shot.tif" << 0 << "real/shot.tif"
                                           << "";
    QTest::newRow("onto a file link") << "shot.gif" << 0 << "real.gif"
                                      << "";
    QTest::newRow("pipe that nothing reads") << "pipe.png" << 4 << ""
                                             << "This is a pipe";
    QTest::newRow("read-only file") << "kept.bmp" << 0 << ""
                                    << "read-only";
    QTest::newRow("read-only file behind a link") << "ro-link.png" << 0 << ""
                                                  << "read-only";
}

// Prepares the sandbox for the row, records it, saves once and records it again. The expected
// state is worked out from the first record, so a changed link, a changed neighbouring file or a
// leftover temporary fails the test.
void SaveFaultsTest::awkwardTargets()
{
    QFETCH(QString, chosen);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(QString, reason);
    const QString tag = QTest::currentDataTag();
    QTemporaryDir sandbox;
    QDir folder(sandbox.path());
    if (tag == "through a folder link") {
        QVERIFY(folder.mkdir("real"));
        // The link text is relative and is resolved from the folder that holds the link, so it
        // points to the sandbox's own "real".
        QVERIFY(QFile::link("real", folder.filePath("linked")));
    } else if (tag == "onto a file link") {
        writeFile(folder.filePath("real.gif"), "the picture saved before");
        QVERIFY(QFile::link("real.gif", folder.filePath("shot.gif")));
    } else if (tag == "pipe that nothing reads") {
        QCOMPARE(mkfifo(QFile::encodeName(folder.filePath("pipe.png")).constData(), 0600), 0);
    } else if (tag.startsWith("read-only")) {
        const QString kept = folder.filePath(tag.endsWith("link") ? "kept.png" : "kept.bmp");
        writeFile(kept, "the picture saved before");
        // Renaming a new file over an old one depends on the folder's permissions and not on the
        // old file's, so the missing write bits would not by themselves stop such a replacement.
        // The row expects a refusal all the same.
        QVERIFY(
            QFile::setPermissions(kept, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        if (tag.endsWith("link"))
            QVERIFY(QFile::link("kept.png", folder.filePath("ro-link.png")));
    }
    // Recorded after the preparation, so that the prepared links and files count as things the
    // save must leave alone.
    const DiskState before = DiskState::of(folder.path());

    CommandsFixture fixture;
    fixture.window.picture().resize(QSize(120, 90));
    fixture.setRunning();
    // Taken right before the command, because the animation is running and a later batch would
    // change the picture.
    const QImage picture = fixture.window.picture().snapshot();
    fixture.environment->saveAnswers = {SaveChoice{folder.filePath(chosen), filter}};
    fixture.action("o3")->trigger();
    QVERIFY(fixture.waitForSaves());

    const DiskState after = DiskState::of(folder.path());
    // Saving through a link must replace the file it points to and leave the link itself a link.
    QCOMPARE(after.links, before.links);
    QStringList expectedNames = before.names;
    QHash<QString, QByteArray> untouched = after.files;
    const auto &messages = fixture.environment->messages;
    if (written.isEmpty()) {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.startsWith("The picture was not saved to "),
                 qPrintable(messages[0].text));
        // Only the text after the first blank line is searched, so a path that happens to contain
        // the reason cannot satisfy the check.
        QVERIFY2(messages[0].text.section("\n\n", 1).contains(reason),
                 qPrintable(messages[0].text));
    } else {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
        compareDecoded(folder.filePath(written), picture);
        // Behind the file link, real.gif was there before, so the name must not be added twice.
        if (!expectedNames.contains(written))
            expectedNames << written;
        expectedNames.sort();
        untouched.remove(written);
    }
    QCOMPARE(after.names, expectedNames); // nothing left beside the picture
    QHash<QString, QByteArray> previous = before.files;
    // The written file is taken out of both sides, as its bytes are meant to change. After a
    // refusal there is no such file and the comparison covers every regular file.
    previous.remove(written);
    QCOMPARE(untouched, previous);
    if (tag.startsWith("read-only"))
        QCOMPARE(QFileInfo(folder.filePath(tag.endsWith("link") ? "kept.png" : "kept.bmp"))
                         .permissions() &
                     (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
}

// The columns pair the object to make with the word the message must use for it. The rows without
// an extension matter because a save would otherwise add one and could write "mypipe.png" beside
// the pipe.
void SaveFaultsTest::targetsThatAreNotFiles_data()
{
    QTest::addColumn<QString>("kind");   // of the special file made at the chosen name
    QTest::addColumn<QString>("chosen"); // in the sandbox folder, or absolute
    QTest::addColumn<int>("filter");     // Bmp, Gif, Jpeg, TIFF, Png
    QTest::addColumn<QString>("named");  // what the message calls it

    QTest::newRow("pipe whose reader ends after 100 bytes") << "pipe with a reader"
                                                            << "p.png" << 4 << "pipe";
    QTest::newRow("pipe that nothing reads") << "pipe"
                                             << "p.bmp" << 0 << "pipe";
    QTest::newRow("pipe named without extension") << "pipe with a reader"
                                                  << "mypipe" << 4 << "pipe";
    QTest::newRow("listening socket") << "socket"
                                      << "s.png" << 4 << "socket";
    QTest::newRow("full device") << "device"
                                 << "/dev/full" << 0 << "device";
    QTest::newRow("device named without extension") << "device"
                                                    << "/dev/null" << 4 << "device";
}

// Checks a refusal from several sides: the message, the bytes the pipe's reader got, the folder
// listing and the kind of the target afterwards. A second save then shows that the refusal did not
// block the saver.
void SaveFaultsTest::targetsThatAreNotFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, chosen);
    QFETCH(int, filter);
    QFETCH(QString, named);
    QTemporaryDir sandbox;
    QDir folder(sandbox.path());
    // QDir::filePath() returns an absolute path unchanged, so "/dev/full" is not moved into the
    // sandbox.
    const QString path = folder.filePath(chosen);
    // Declared after the sandbox and so destroyed before it: the destructor needs the pipe in
    // place to release its reader.
    SpecialFile target(kind, path);
    if (!target.made())
        QFAIL(qPrintable("no " + kind + " could be made at " + path));
    const DiskState before = DiskState::of(folder.path());

    CommandsFixture fixture;
    fixture.window.picture().resize(QSize(120, 90));
    fixture.setRunning();
    fixture.environment->saveAnswers = {SaveChoice{path, filter}};
    fixture.action("o3")->trigger();
    QVERIFY(fixture.waitForSaves(10000)); // refused at once, not held by the pipe

    // Refused with a message that says what the target is; nothing written into it, nothing
    // made beside it.
    const auto &messages = fixture.environment->messages;
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].text.contains("This is a " + named + ", not a file"),
             qPrintable(messages[0].text));
    // Asked for only after the save has ended, because received() itself opens and closes the pipe
    // to release the reader.
    QCOMPARE(target.received(), QByteArray());
    QCOMPARE(DiskState::of(folder.path()).names, before.names);
    // The filter number doubles as the PictureFormat value, which gives the extension that must
    // not have been added to the name.
    QVERIFY(!QFileInfo::exists(path + '.' + suffixFor(PictureFormat(filter))));
    // The target must still be what it was and not have been replaced by a regular file.
    QCOMPARE(specialFileKind(path), std::optional<QString>(named));

    // The program goes on: the next save, to a file, is written.
    const QImage picture = fixture.window.picture().snapshot();
    fixture.environment->saveAnswers = {SaveChoice{folder.filePath("after.png"), 4}};
    fixture.action("o3")->trigger();
    QVERIFY(fixture.waitForSaves());
    // messages refers to the fixture's own list, so a size that is still 1 means the second save
    // reported nothing.
    QCOMPARE(messages.size(), 1);
    compareDecoded(folder.filePath("after.png"), picture);
}

void SaveFaultsTest::dialogKeepsTheNameOfAPipeOrDevice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed"); // in the sandbox folder, or absolute
    QTest::addColumn<QString>("chosen");
    QTest::newRow("pipe") << "pipe"
                          << "mypipe"
                          << "mypipe";
    QTest::newRow("device") << "device"
                            << "/dev/full"
                            << "/dev/full";
    // A name typed with the extension is the new file, even beside a pipe of the bare name.
    QTest::newRow("extension typed beside a pipe") << "pipe"
                                                   << "mypipe.png"
                                                   << "mypipe.png";
}

// Tests the dialog by itself, without a fixture: a name is typed into its field and the path it
// would return is compared. For names that belong to a pipe or a device, accepting must then be
// turned down.
void SaveFaultsTest::dialogKeepsTheNameOfAPipeOrDevice()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QTemporaryDir sandbox;
    QDir folder(sandbox.path());
    // Everything from the first dot on is dropped, so typing "mypipe.png" is tested beside a pipe
    // called "mypipe"; "/dev/full" has no dot and stays whole.
    const SpecialFile target(kind, folder.filePath(typed.section('.', 0, 0)));
    QVERIFY(target.made());

    PictureSaveDialog dialog(nullptr, folder.path(),
                             parseFileFilter(QString::fromLatin1(SavePictureFilter)));
    // The line edit looked up below exists only in Qt's own dialog, not in a native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.start(4, QString()); // Png
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(field);
    field->setText(typed);
    QCOMPARE(dialog.chosenPath(), folder.filePath(chosen));
    if (chosen.endsWith(".png"))
        return;

    // Accepting explains, and the dialog stays open for another name.
    QString explained;
    // Queued before accept() because the message box runs its own event loop inside that call. The
    // timer fires there, keeps the text and closes the box; without a box the text stays empty and
    // the check below fails.
    QTimer::singleShot(0, [&explained] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            explained = box->text();
            box->accept();
        }
    });
    dialog.accept();
    QVERIFY2(explained.contains("This is a " + kind + ", not a file"), qPrintable(explained));
    // Rejected is also the result of a dialog that has not finished, so this shows that accept()
    // did not complete.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void SaveFaultsTest::veryLargePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bmp") << "large.bmp";
    QTest::newRow("gif") << "large.gif";
    QTest::newRow("jpeg") << "large.jpg";
    QTest::newRow("tiff") << "large.tif";
    QTest::newRow("png") << "large.png";
}

// Saves 7680 by 4320 pixels, about 133 million bytes at four bytes a pixel, and records which
// thread does the writing.
void SaveFaultsTest::veryLargePicture()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    CommandsFixture fixture;
    // Atomic because the saver's thread sets it and the test's thread reads it.
    std::atomic<QThread *> writer{nullptr};
    fixture.commands->pictureSaver().setWriter([&writer](const QImage &image, const QString &path,
                                                         PictureFormat format,
                                                         const PictureMetadata &metadata) {
        writer = QThread::currentThread();
        return writePicture(image, path, format, metadata);
    });
    fixture.window.picture().resize(QSize(7680, 4320));
    fixture.setRunning();
    const QImage picture = fixture.window.picture().snapshot();
    // Makes sure the window really holds a picture of this size, or the test would pass with a
    // smaller one.
    QCOMPARE(picture.size(), QSize(7680, 4320));
    fixture.environment->saveAnswers = {SaveChoice{folder.filePath(name), 0}};

    fixture.action("o3")->trigger();
    QVERIFY(fixture.waitForSaves(120000));

    QVERIFY2(fixture.environment->messages.isEmpty(),
             qPrintable(fixture.environment->messages.value(0).text));
    // Encoded away from the window's thread.
    QVERIFY(writer.load() != nullptr);
    QVERIFY(writer.load() != qApp->thread());
    QCOMPARE(filesUnder(folder.path()), QStringList{name});
    compareDecoded(folder.filePath(name), picture);
}

namespace {

using Fault = FaultyFileCalls::Fault;

// Put at the target before a save that must fail. Finding the same bytes afterwards proves that
// the earlier file was neither cut short nor replaced.
const QByteArray OldBytes = "the picture saved before";

// The formats with a name each, for tables.
const QList<std::pair<const char *, PictureFormat>> Formats = {{"bmp", PictureFormat::Bmp},
                                                               {"gif", PictureFormat::Gif},
                                                               {"jpeg", PictureFormat::Jpeg},
                                                               {"tiff", PictureFormat::Tiff},
                                                               {"png", PictureFormat::Png}};

// Saves the fixture's picture through the command, written with the given file calls.
void saveThrough(CommandsFixture &fixture, FileCalls &calls, const QString &path)
{
    // The writer keeps a reference to the caller's file calls, so they must outlive the save; the
    // wait at the end keeps the write from running on after a successful return.
    fixture.commands->pictureSaver().setWriter([&calls](const QImage &image, const QString &to,
                                                        PictureFormat as,
                                                        const PictureMetadata &metadata) {
        return writePicture(image, to, as, metadata, calls);
    });
    fixture.environment->saveAnswers = {SaveChoice{path, 0}};
    fixture.commands->SavePictureCommand();
    QVERIFY(fixture.waitForSaves());
}

// The one message of a failed save, checked for its form; its reason.
QString failureReason(const CommandsFixture &fixture, const QString &path)
{
    // Problems come back as text instead of failing here, because the Qt Test macros return
    // without a value. The caller's comparison then fails and prints that text.
    const auto &messages = fixture.environment->messages;
    if (messages.size() != 1)
        return QStringLiteral("%1 messages").arg(messages.size());
    const QString start =
        QStringLiteral("The picture was not saved to %1.\n\n").arg(QDir::toNativeSeparators(path));
    if (!messages[0].text.startsWith(start))
        return QStringLiteral("unexpected message: ") + messages[0].text;
    return messages[0].text.mid(start.size());
}

} // namespace

// Five formats, four faults and both kinds of temporary file give 40 rows. The reasons are the
// system's texts for ENOSPC, EIO and EROFS.
void SaveFaultsTest::injectedFaults_data()
{
    QTest::addColumn<PictureFormat>("format");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("named"); // no unnamed temporary files on this system
    QTest::addColumn<QString>("reason");
    const QList<std::tuple<const char *, Fault, const char *>> faults = {
        {"short last write", Fault::ShortLastWrite, "No space left on device"},
        {"full on the final flush", Fault::FullOnFinalFlush, "No space left on device"},
        {"sync fails", Fault::SyncFails, "Input/output error"},
        {"rename fails", Fault::RenameFails, "Read-only file system"}};
    for (const auto &[formatName, format] : Formats)
        for (const auto &[faultName, fault, reason] : faults)
            for (const bool named : {false, true})
                QTest::addRow("%s, %s%s", formatName, faultName, named ? ", named temporary" : "")
                    << format << fault << named << QString(reason);
}

// Saves twice: once without a fault to learn how many writes the format takes, then with the fault
// over an existing file. The second save must report the reason and leave the old file alone in
// the folder with its bytes intact.
void SaveFaultsTest::injectedFaults()
{
    QFETCH(PictureFormat, format);
    QFETCH(Fault, fault);
    QFETCH(bool, named);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    CommandsFixture fixture;
    fixture.window.picture().resize(QSize(400, 300)); // more than one block of writes as BMP
    fixture.setRunning();
    const QString path = folder.filePath(QStringLiteral("shot.") + suffixFor(format));

    // A save without faults counts the writes, so the fault can hit the last one.
    FaultyFileCalls counting;
    counting.noUnnamedFiles = named;
    const QString counted = folder.filePath(QStringLiteral("count.") + suffixFor(format));
    saveThrough(fixture, counting, counted);
    QVERIFY(fixture.environment->messages.isEmpty());
    QVERIFY(counting.writes >= 1);
    // Removed so that the listing at the end may hold the target and nothing else.
    QVERIFY(QFile::remove(counted));
    writeFile(path, OldBytes);

    FaultyFileCalls faulty;
    faulty.noUnnamedFiles = named;
    faulty.fault = fault;
    // Tells the faulty calls which write is the last, for the fault that shortens it.
    faulty.lastWrite = counting.writes;
    saveThrough(fixture, faulty, path);

    QVERIFY2(failureReason(fixture, path).contains(reason),
             qPrintable(failureReason(fixture, path)));
    QCOMPARE(contents(path), OldBytes);
    QCOMPARE(filesUnder(folder.path()), QStringList{QFileInfo(path).fileName()});
    // Confirms that the row took the intended way: one unnamed temporary was opened, or none where
    // named ones were asked for.
    QCOMPARE(faulty.unnamedOpens.load(), named ? 0 : 1);
}

// Fills a folder with names that match the temporary pattern and names that nearly do, then saves
// once. The two unlocked regular files that match must be gone and everything else must remain.
void SaveFaultsTest::staleTemporariesAreRemoved()
{
    QTemporaryDir folder;
    QDir dir(folder.path());
    const QStringList stale = {".prismora-AbC123.tmp", ".prismora-zz9ZZ9.tmp"};
    // Not this program's pattern, or held by a save in progress, or not a file.
    const QStringList others = {".prismora-notes.txt", ".prismora-AbC12.tmp", "prismora-AbC123.tmp",
                                "shot.png.Ab12Cd", ".prismora-Held01.tmp"};
    for (const QString &name : stale + others)
        writeFile(dir.filePath(name), "left over");
    // The link and the folder below have matching names, so only their type protects them from
    // removal.
    QVERIFY(QFile::link("shot.png.Ab12Cd", dir.filePath(".prismora-Link01.tmp")));
    QVERIFY(dir.mkdir(".prismora-Dir001.tmp"));
    const int held = ::open(QFile::encodeName(dir.filePath(".prismora-Held01.tmp")).constData(),
                            O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    // An flock() lock belongs to the open file description, so it also keeps out another open of
    // the file made within this same process.
    QCOMPARE(::flock(held, LOCK_EX), 0);

    CommandsFixture fixture;
    fixture.window.picture().resize(QSize(90, 60));
    fixture.setRunning();
    FaultyFileCalls calls;
    calls.noUnnamedFiles = true;
    saveThrough(fixture, calls, dir.filePath("new.png"));
    ::close(held);

    QVERIFY(fixture.environment->messages.isEmpty());
    // The two stale names are missing from this list, and so is any temporary the save made for
    // itself.
    QStringList expected =
        others + QStringList{".prismora-Link01.tmp", ".prismora-Dir001.tmp", "new.png"};
    expected.sort();
    QCOMPARE(filesUnder(folder.path()), expected);
    QCOMPARE(contents(dir.filePath(".prismora-Held01.tmp")), QByteArray("left over"));
}

// Looks into the folder from inside a running save, through the hook called before its first
// write. At that moment the temporary must exist, be locked and survive a cleaning.
void SaveFaultsTest::aSaveInProgressIsNotStale()
{
    QTemporaryDir folder;
    const QImage picture = busyPicture();
    QStringList during;
    QStringList afterCleaning;
    bool locked = false;
    FaultyFileCalls calls;
    calls.noUnnamedFiles = true;
    calls.beforeWrite = [&](int number) {
        if (number != 1)
            return;
        // Temporary names begin with a dot, so the listing needs the Hidden flag to show them.
        during = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        // Another save into the folder cleans up while this one writes.
        AtomicFile::removeStaleTemporaries(folder.path());
        afterCleaning = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        const int fd = ::open(QFile::encodeName(folder.filePath(during.value(0))).constData(),
                              O_RDONLY | O_CLOEXEC);
        // A fresh descriptor asks for the lock without waiting. Only a refusal with EWOULDBLOCK
        // counts, as it means that someone else holds the lock; errno is read directly after the
        // failed call.
        locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0)
            ::close(fd);
    };
    const QString path = folder.filePath("busy.png");
    QCOMPARE(writePicture(picture, path, PictureFormat::Png, {}, calls), std::nullopt);

    // One name during the write also means that busy.png was not there yet. The size is checked
    // before during[0] is used.
    QCOMPARE(during.size(), 1);
    QVERIFY2(AtomicFile::isTemporaryName(during[0]), qPrintable(during[0]));
    QVERIFY(locked);
    QCOMPARE(afterCleaning, during);
    QCOMPARE(filesUnder(folder.path()), QStringList{"busy.png"});
    QCOMPARE(decodedPicture(path), picture);
}

namespace {

// A tmpfs of the given size mounted on a folder for the life of the object.
struct TmpfsMount
{
    QByteArray where;
    // Zero once mounted, otherwise the errno of the failed mount, which also tells the destructor
    // that there is nothing to unmount.
    int error = 0;

    TmpfsMount(const QString &folder, qint64 bytes) : where(QFile::encodeName(folder))
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("prismora-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0)
            error = errno;
    }
    ~TmpfsMount()
    {
        // MNT_DETACH takes the mount out of the tree even if something still uses it, so the
        // folder beneath can then be removed.
        if (!error)
            ::umount2(where.constData(), MNT_DETACH);
    }
};

// Counts the blocks open to ordinary users and gives -1 if the file system cannot be asked.
qint64 freeBytes(const QString &folder)
{
    struct statvfs info = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_bsize);
}

} // namespace

void SaveFaultsTest::fullDisk_data()
{
    QTest::addColumn<PictureFormat>("format");
    QTest::addColumn<bool>("named");
    for (const auto &[name, format] : Formats)
        for (const bool named : {false, true})
            QTest::addRow("%s%s", name, named ? ", named temporary" : "") << format << named;
}

// A real file system with a few kilobytes less free space than the picture takes.
void SaveFaultsTest::fullDisk()
{
    QFETCH(PictureFormat, format);
    QFETCH(bool, named);
    QTemporaryDir mountPoint;
    CommandsFixture fixture;
    fixture.window.picture().resize(QSize(400, 300));
    fixture.setRunning();
    // Draws 30 more batches directly, without waiting for the step timer.
    for (int i = 0; i < 30; ++i)
        fixture.animation().DrawFigures();
    fixture.animation().StopTimers(); // both saves write this picture
    const QImage picture = fixture.window.picture().snapshot();
    // The file the command writes carries some text besides: it is at least this large.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    // Encoding into memory gives the size from which the free space is worked out; nullopt means
    // that it succeeded.
    QCOMPARE(encodePicture(picture, encoded, format), std::nullopt);
    const qint64 size = encoded.size();

    // 4 MiB is ample for 400 by 300 pixels, which take 480000 bytes at four bytes each. The mount
    // is declared after its folder and is therefore undone before the folder is removed.
    const TmpfsMount disk(mountPoint.path(), 4 << 20);
    if (disk.error)
        QFAIL(qPrintable(QStringLiteral("this test mounts a tmpfs and runs as root: ") +
                         qt_error_string(disk.error)));
    QDir dir(mountPoint.path());
    const QString path = dir.filePath(QStringLiteral("shot.") + suffixFor(format));
    // Written before the filler, so that its block is already taken when the free space is
    // measured.
    writeFile(path, OldBytes);
    struct statvfs info = {};
    QCOMPARE(::statvfs(QFile::encodeName(dir.path()).constData(), &info), 0);
    const qint64 block = qint64(info.f_bsize);
    // Rounds down to whole blocks but stays below the size even for an exact multiple. With blocks
    // of 4096, a size of 10000 leaves 8192 and a size of 8192 leaves 4096.
    const qint64 leave = (size - 1) / block * block; // just below the picture's size
    writeFile(dir.filePath("filler"), QByteArray(freeBytes(dir.path()) - leave, 'f'));
    QCOMPARE(freeBytes(dir.path()), leave);
    QVERIFY(leave >= size - block && leave < size);

    FaultyFileCalls calls;
    calls.noUnnamedFiles = named;
    saveThrough(fixture, calls, path);
    QVERIFY2(failureReason(fixture, path) == "No space left on device",
             qPrintable(failureReason(fixture, path)));
    QCOMPARE(contents(path), OldBytes);
    QCOMPARE(filesUnder(dir.path()), (QStringList{"filler", QFileInfo(path).fileName()}));
    // The same free space as before shows that the failed save gave its blocks back, which a
    // folder listing could not show for an unnamed temporary.
    QCOMPARE(freeBytes(dir.path()), leave);

    // With room for it the same save goes through.
    QVERIFY(dir.remove("filler"));
    // The message of the failed save has to go, or the check for no messages below would find it.
    fixture.environment->messages.clear();
    saveThrough(fixture, calls, path);
    QVERIFY2(fixture.environment->messages.isEmpty(),
             qPrintable(fixture.environment->messages.value(0).text));
    compareDecoded(path, picture);
    QCOMPARE(filesUnder(dir.path()), QStringList{QFileInfo(path).fileName()});
}

// QTEST_MAIN creates a QApplication, which the windows and dialogs used in these tests need.
QTEST_MAIN(SaveFaultsTest)
#include "test_savefaults.moc"
