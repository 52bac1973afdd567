// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandsfixture.h"
#include "picture.h"
#include "picturefiles.h"
#include "picturesavedialog.h"
#include "picturewriter.h"
#include "prismoraconfig.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#endif

using namespace prismora;

// Writes pictures to disk and reads them back, checking formats, quality, file names and what
// remains after a failure. The first tests call writePicture() and formatForPath() directly. The
// later ones run the save command in a CommandsFixture, whose environment answers the dialogs from
// the list saveAnswers and records the filters, requests and messages that the tests then inspect.
// The command writes on another thread, so a test calls waitForSaves() before it looks at the file
// or the messages. Two scope guards make writing fail on purpose and undo that when they are
// destroyed.
class SavePictureTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: it runs the slot ending in _data first to fill a table,
    // then calls the slot without the suffix once per row. Renaming one of a pair means renaming
    // the other.
    void formatFromName_data();
    void formatFromName();
    void roundTrip_data();
    void roundTrip();
    void fullColour();
    void pngCarriesProgramAndSymmetry();
    void gifOfManyColoursGetsAPalette();
    void encoderErrorLeavesExistingFile();
    void quality_data();
    void quality();
    void jpegKeepsFullColourResolution();
    void command_data();
    void command();
    void dialogStartsWhereTheLastSaveWent();
    void fileNameTooLong_data();
    void fileNameTooLong();
    void cancelWritesNothing();
    void savesThePictureOfTheMomentOfTheCommand();
    void failedSave_data();
    void failedSave();

private:
    // One folder serves the whole run, so the tests that write here use different base names
    // (round, depth, meta, gradient, busy, samples). Tests that check which files a folder holds
    // make a QTemporaryDir of their own instead.
    QTemporaryDir m_sandbox;
};

namespace {

// A small picture of flat colours with edges in every direction: lossless formats keep it exactly.
QImage flatPicture(QSize size = QSize(64, 48))
{
    // The format has no alpha channel. QImage's comparison is false for images of different
    // formats, so the tests convert decoded files to Format_RGB32 before they compare them with
    // this picture.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    // QPainter does not smooth edges unless asked to, so only four colours appear here: white, the
    // red of the pen, the blue of the brush and the near-black of the rectangle. Turning on
    // antialiasing would add blended colours.
    QPainter painter(&image);
    painter.setPen(QColor(200, 30, 40));
    painter.drawLine(0, 0, size.width() - 1, size.height() - 1);
    painter.setBrush(QColor(20, 90, 220));
    painter.drawEllipse(QRect(QPoint(10, 8), size / 2));
    painter.fillRect(QRect(size.width() / 2, 4, 16, 12), QColor(1, 2, 3));
    return image;
}

// Takes away root's right to write anywhere, for the current thread's file access, so that a
// folder without write permission refuses this process too.
class WithoutFileAdminRights
{
public:
    // The file system user id belongs to one thread on Linux, so the guard must be created on the
    // thread that does the writing and destroyed there too. For a process that is not root, or on
    // another system, it does nothing.
    WithoutFileAdminRights()
    {
#ifdef Q_OS_LINUX
        // setfsuid() returns the id that was in force before the call, and that is what the
        // destructor puts back. Moving from id 0 to a non-zero id also drops root's power to
        // ignore file permissions.
        if (geteuid() == 0)
            m_previous = setfsuid(65534);
#endif
    }
    ~WithoutFileAdminRights()
    {
#ifdef Q_OS_LINUX
        if (m_previous >= 0)
            setfsuid(uid_t(m_previous));
#endif
    }

private:
    // Stays -1 when nothing was changed. Zero cannot serve as the mark, because it is root's own
    // id and the very value that has to be restored.
    int m_previous = -1;
};

// Makes every file this process writes stop growing at a few kilobytes, as on a full disk.
class FileSizeLimit
{
public:
    // The limit holds for the whole process, including the thread that writes the picture, so keep
    // the object's life short.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // The signal is ignored before the limit goes down: by default SIGXFSZ ends the process,
        // while an ignored one lets the write fail with an error the writer can report.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard limit keeps its value, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // This undoes the constructor in reverse: the old limit returns first, so the signal is
        // still ignored for as long as the low limit is in force.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
};

} // namespace

// Lets the test tables carry PictureFormat as a column value. The macro has to stand outside any
// namespace, and before the first table that uses the type.
Q_DECLARE_METATYPE(PictureFormat)

void SavePictureTest::formatFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<PictureFormat>("format");
    QTest::newRow("bmp") << "a.bmp" << PictureFormat::Bmp;
    QTest::newRow("upper case") << "A.BMP" << PictureFormat::Bmp;
    QTest::newRow("gif") << "a.gif" << PictureFormat::Gif;
    QTest::newRow("jpeg") << "a.jpeg" << PictureFormat::Jpeg;
    QTest::newRow("jpg") << "a.jpg" << PictureFormat::Jpeg;
    QTest::newRow("jpe") << "a.Jpe" << PictureFormat::Jpeg;
    QTest::newRow("jfif") << "a.jfif" << PictureFormat::Jpeg;
    QTest::newRow("tiff") << "a.tiff" << PictureFormat::Tiff;
    QTest::newRow("tif") << "a.tif" << PictureFormat::Tiff;
    // With several dots the last one decides: "a.b.png" is a PNG.
    QTest::newRow("png") << "/x/a.b.png" << PictureFormat::Png;
    // An unknown extension and a missing one both fall back to Bmp, so formatForPath() has an
    // answer for them and reports no failure.
    QTest::newRow("unknown") << "a.xyz" << PictureFormat::Bmp;
    QTest::newRow("none") << "picture" << PictureFormat::Bmp;
    // Only the last part of the path is searched for a dot. Here the ".png" belongs to the folder,
    // and "picture" has no extension.
    QTest::newRow("folder's dot") << "/x/y.png/picture" << PictureFormat::Bmp;
}

void SavePictureTest::formatFromName()
{
    QFETCH(QString, name);
    QFETCH(PictureFormat, format);
    QCOMPARE(formatForPath(name), format);
}

void SavePictureTest::roundTrip_data()
{
    QTest::addColumn<PictureFormat>("format");
    QTest::addColumn<double>("tolerance"); // mean difference per channel, 0 for exact
    QTest::newRow("bmp") << PictureFormat::Bmp << 0.0;
    QTest::newRow("gif") << PictureFormat::Gif << 0.0; // few colours: exact palette
    QTest::newRow("jpeg") << PictureFormat::Jpeg << 8.0;
    QTest::newRow("tiff") << PictureFormat::Tiff << 0.0;
    QTest::newRow("png") << PictureFormat::Png << 0.0;
}

void SavePictureTest::roundTrip()
{
    QFETCH(PictureFormat, format);
    QFETCH(double, tolerance);
    const QImage picture = flatPicture();
    const QString path = m_sandbox.filePath("round." + formatName(format));
    // writePicture() returns an empty optional on success and a text describing the problem on
    // failure; encoderErrorLeavesExistingFile() reads that text.
    QCOMPARE(writePicture(picture, path, format), std::nullopt);
    QCOMPARE(decodedFormat(path), formatName(format));
    const QImage decoded(path);
    QCOMPARE(decoded.size(), picture.size());
    // Zero selects an exact comparison of pixels. Only the lossy JPEG row takes the other branch,
    // where the mean difference per channel may reach 8.
    if (tolerance == 0)
        QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), picture);
    else
        QVERIFY2(meanDifference(decoded, picture) <= tolerance,
                 qPrintable(QString::number(meanDifference(decoded, picture))));
}

void SavePictureTest::fullColour()
{
    const QImage picture = flatPicture();
    const QString bmp = m_sandbox.filePath("depth.bmp");
    const QString png = m_sandbox.filePath("depth.png");
    const QString tiff = m_sandbox.filePath("depth.tiff");
    QCOMPARE(writePicture(picture, bmp, PictureFormat::Bmp), std::nullopt);
    QCOMPARE(writePicture(picture, png, PictureFormat::Png), std::nullopt);
    QCOMPARE(writePicture(picture, tiff, PictureFormat::Tiff), std::nullopt);
    const QByteArray bmpBytes = contents(bmp);
    // A BMP file starts with a 14-byte file header, and the bit count lies 14 bytes into the
    // header that follows, hence offset 28. It is a little-endian 16-bit number, so its low byte
    // is enough for 24.
    QCOMPARE(int(quint8(bmpBytes.at(28))), 24); // bits per pixel
    const QByteArray pngBytes = contents(png);
    // In a PNG, 8 bytes of signature, 4 of length, 4 of chunk type, 4 of width and 4 of height
    // come first: 24 bytes. The bit depth is therefore at offset 24 and the colour type right
    // after it.
    QCOMPARE(int(pngBytes.at(24)), 8); // bits per channel
    QCOMPARE(int(pngBytes.at(25)), 2); // true colour, no alpha
    QVERIFY(!QImage(tiff).hasAlphaChannel());
    QVERIFY(QImage(tiff).depth() >= 24);
}

void SavePictureTest::pngCarriesProgramAndSymmetry()
{
    const QString path = m_sandbox.filePath("meta.png");
    // The last argument is the metadata: the program's name is stored as it is, and the number 10
    // becomes the text "10-fold".
    QCOMPARE(writePicture(flatPicture(), path, PictureFormat::Png, {"prismora 2.2", 10}),
             std::nullopt);
    QImageReader reader(path);
    QCOMPARE(reader.text("Software"), QString("prismora 2.2"));
    QCOMPARE(reader.text("Symmetry"), QString("10-fold"));
}

void SavePictureTest::gifOfManyColoursGetsAPalette()
{
    // Red follows x and green follows y, so no two pixels share a colour: 256 * 96 = 24576
    // colours, which the writer has to reduce to the 256 a GIF palette can hold.
    QImage gradient(256, 96, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x, y * 2, (x + y) / 2));
    const QString path = m_sandbox.filePath("gradient.gif");
    QCOMPARE(writePicture(gradient, path, PictureFormat::Gif), std::nullopt);
    const QImage decoded(path);
    QCOMPARE(decoded.size(), gradient.size());
    QVERIFY(decoded.convertToFormat(QImage::Format_Indexed8).colorCount() <= 256);
    QVERIFY2(meanDifference(decoded, gradient) < 10,
             qPrintable(QString::number(meanDifference(decoded, gradient))));
}

void SavePictureTest::encoderErrorLeavesExistingFile()
{
    // A folder of its own lets the last check demand that the old file is the only one left, with
    // no partly written file beside it.
    QTemporaryDir folder;
    const QString path = folder.filePath("wide.gif");
    writeFile(path, "the picture saved before");
    // GIF stores the width in 16 bits, so 65535 is the largest possible and 70000 cannot be
    // encoded. The failure thus comes from the encoder and not from the disk.
    const auto error =
        writePicture(QImage(70000, 1, QImage::Format_RGB32), path, PictureFormat::Gif);
    QVERIFY(error);
    QVERIFY(error->contains("GIF"));
    QCOMPARE(contents(path), QByteArray("the picture saved before"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"wide.gif"});
}

void SavePictureTest::quality_data()
{
    QTest::addColumn<PictureFormat>("format");
    // Higher is better. With the usual peak of 255, 30 dB means a root mean square error of about
    // 8 levels and 28 dB about 10.
    QTest::addColumn<double>("floor"); // dB against the lossless picture
    QTest::newRow("jpeg") << PictureFormat::Jpeg << 30.0;
    QTest::newRow("gif") << PictureFormat::Gif << 28.0;
}

// A busy picture of many colours keeps its thin coloured lines.
void SavePictureTest::quality()
{
    QFETCH(PictureFormat, format);
    QFETCH(double, floor);
    const QImage picture = busyPicture();
    // Checks the input before the result: if busyPicture() had few colours, the GIF row would pass
    // without testing how colours are reduced.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    QVERIFY(colours.size() > 1000); // far more than a GIF palette holds
    const QString path = m_sandbox.filePath("busy." + formatName(format));
    QCOMPARE(writePicture(picture, path, format), std::nullopt);
    const QImage decoded = decodedPicture(path);
    QCOMPARE(decoded.size(), picture.size());
    const double measured = psnr(decoded, picture);
    qInfo("%s: %.1f dB, %lld bytes", formatName(format).constData(), measured,
          QFileInfo(path).size());
    QVERIFY2(measured >= floor, qPrintable(QString::number(measured)));
}

// Every colour component of the JPEG is sampled at the full resolution (4:4:4).
void SavePictureTest::jpegKeepsFullColourResolution()
{
    const QString path = m_sandbox.filePath("samples.jpeg");
    QCOMPARE(writePicture(busyPicture(), path, PictureFormat::Jpeg), std::nullopt);
    const QByteArray bytes = contents(path);
    // The frame header: FF C0..C2, length, precision, height, width, components, and for
    // each component its id, its sampling factors and its table.
    qsizetype frame = -1;
    // The length 2 is given because the markers are raw bytes, not text. Once one marker is found,
    // the later ones are not searched for.
    for (const char *marker : {"\xff\xc0", "\xff\xc1", "\xff\xc2"})
        if (frame < 0)
            frame = bytes.indexOf(QByteArray(marker, 2));
    QVERIFY(frame >= 0);
    const int components = quint8(bytes.at(frame + 9));
    QCOMPARE(components, 3);
    // Counting from the marker, the number of components is at offset 9 and each component takes 3
    // bytes from offset 10, so the sampling bytes are at 11, 14 and 17. Each holds the horizontal
    // factor in its high half and the vertical one in its low half; 0x11 means 1 by 1.
    for (int i = 0; i < components; ++i)
        QCOMPARE(quint8(bytes.at(frame + 11 + 3 * i)), quint8(0x11));
}

void SavePictureTest::command_data()
{
    // The name as typed in the dialog. A known extension in it decides the format in any letter
    // case and the name stays as typed; otherwise the chosen filter decides and its extension is
    // added.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("filter"); // Bmp, Gif, Jpeg, TIFF, Png
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("extension wins over filter")
        << "shot.png" << 0 << "shot.png" << QByteArray("png");
    QTest::newRow("bmp by filter") << "shot" << 0 << "shot.bmp" << QByteArray("bmp");
    QTest::newRow("gif by filter") << "shot" << 1 << "shot.gif" << QByteArray("gif");
    QTest::newRow("jpeg by filter") << "shot" << 2 << "shot.jpeg" << QByteArray("jpeg");
    QTest::newRow("tiff by filter") << "shot" << 3 << "shot.tiff" << QByteArray("tiff");
    QTest::newRow("png by filter") << "shot" << 4 << "shot.png" << QByteArray("png");
    // The dot already typed is not doubled: "shot." becomes "shot.png", not "shot..png".
    QTest::newRow("trailing dot") << "shot." << 4 << "shot.png" << QByteArray("png");
    QTest::newRow("upper-case jpg") << "Shot.JPG" << 0 << "Shot.JPG" << QByteArray("jpeg");
    // An unknown extension counts as part of the name and is kept, with the real one added after
    // it. The "5" in "Rosette v1.5" is treated the same way.
    QTest::newRow("unknown extension") << "shot.xyz" << 4 << "shot.xyz.png" << QByteArray("png");
    QTest::newRow("dot in the name")
        << "Rosette v1.5" << 4 << "Rosette v1.5.png" << QByteArray("png");
    QTest::newRow("dot in the name, jpeg")
        << "Rosette v1.5" << 2 << "Rosette v1.5.jpeg" << QByteArray("jpeg");
    QTest::newRow("upper-case extension of another type")
        << "SHOT.PNG" << 2 << "SHOT.PNG" << QByteArray("png");
    QTest::newRow("upper-case tif") << "a.TIF" << 0 << "a.TIF" << QByteArray("tiff");
    QTest::newRow("gif while jpeg is chosen") << "shot.gif" << 2 << "shot.gif" << QByteArray("gif");
}

void SavePictureTest::command()
{
    QFETCH(QString, chosen);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    QTemporaryDir folder;
    CommandsFixture fixture;
    fixture.window.picture().resize(QSize(90, 70));
    fixture.setRunning();
    // Taken directly before the command, with no event loop run in between, so it is the picture
    // the file has to hold even if the animation moves on while the test waits.
    const QImage picture = fixture.window.picture().snapshot();
    fixture.environment->saveAnswers = {SaveChoice{folder.filePath(chosen), filter}};

    fixture.action("o3")->trigger();
    QVERIFY(fixture.waitForSaves());

    // The order of the filters gives the indexes used in the table, from 0 for Bmp to 4 for Png. A
    // list of one entry also shows that the dialog opened once.
    QCOMPARE(fixture.environment->saveFilters,
             QStringList{"Bmp (*.bmp)|*.bmp|Gif (*.gif)|*.gif|Jpeg (*.jpeg;*.jpg;*.jpe;*.jfif)|"
                         "*.jpeg;*.jpg;*.jpe;*.jfif|TIFF (*.tiff;*.tif)|*.tiff;*.tif|Png "
                         "(*.png)|*.png"});
    QVERIFY(fixture.environment->messages.isEmpty());
    // The folder was empty, so this checks the final name and also that no temporary file stays
    // behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
    const QString path = folder.filePath(written);
    QCOMPARE(decodedFormat(path), format);
    const QImage decoded(path);
    QCOMPARE(decoded.size(), picture.size());
    if (format == "jpeg")
        QVERIFY(meanDifference(decoded, picture) < 8);
    else if (format == "gif") // a few batches: at most 256 colours, kept exactly
        QVERIFY(meanDifference(decoded, picture) < 4);
    else
        QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), picture);
    // Saving leaves the animation as it was.
    QVERIFY(fixture.animation().stepTimer().isEnabled());
}

void SavePictureTest::dialogStartsWhereTheLastSaveWent()
{
    QTemporaryDir first;
    QTemporaryDir second;
    CommandsFixture fixture;
    fixture.window.picture().resize(QSize(40, 30));
    fixture.setRunning();
    // One answer for each of the four dialogs: a save, a cancel, a save elsewhere, a cancel. Each
    // dialog's start shows what the answer before it left behind. The third answer pairs filter 4
    // (Png) with a .JPG name, so the fourth dialog must start with type 2, the format written, and
    // not with the filter chosen.
    fixture.environment->saveAnswers = {SaveChoice{first.filePath("plain"), 4}, std::nullopt,
                                        SaveChoice{second.filePath("Shot.JPG"), 4}, std::nullopt};
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    for (int i = 0; i < 4; ++i) {
        fixture.commands->SavePictureCommand();
        // Each save ends before the next dialog opens, so the recorded starts do not depend on how
        // quickly a file is written.
        QVERIFY(fixture.waitForSaves());
    }
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY(fixture.environment->messages.isEmpty());
    QVERIFY(QFileInfo::exists(first.filePath("plain.png")));
    QVERIFY(QFileInfo::exists(second.filePath("Shot.JPG")));

    struct Start
    {
        QString folder;
        int type;
        QString extension;
    };
    // The first dialog opens in the desktop's pictures folder with the first type; a cancel
    // changes nothing; the type is the one the last picture was written in.
    const QList<Start> starts = {{"", 0, "bmp"},
                                 {first.path(), 4, "png"},
                                 {first.path(), 4, "png"},
                                 {second.path(), 2, "jpeg"}};
    const auto &requests = fixture.environment->saveRequests;
    // A failed QCOMPARE leaves the test function, so the loop below can index both lists safely.
    QCOMPARE(requests.size(), starts.size());
    static const QRegularExpression proposal("^rosette-(\\d{4}-\\d\\d-\\d\\d-\\d{6})\\.([a-z]+)$");
    for (qsizetype i = 0; i < starts.size(); ++i) {
        QCOMPARE(requests[i].folder, starts[i].folder);
        QCOMPARE(requests[i].filterIndex, starts[i].type);
        const auto match = proposal.match(requests[i].fileName);
        QVERIFY2(match.hasMatch(), qPrintable(requests[i].fileName));
        QCOMPARE(match.captured(2), starts[i].extension);
        const QDateTime proposed = QDateTime::fromString(match.captured(1), "yyyy-MM-dd-HHmmss");
        // The proposed name holds whole seconds only, so the lower bound is cut to a whole second
        // as well: 12:00:04.700 becomes 12:00:04.000.
        QVERIFY2(proposed >= before.addMSecs(-before.time().msec()) && proposed <= after,
                 qPrintable(match.captured(1)));
    }
}

void SavePictureTest::fileNameTooLong_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("tooLong");
    // 251 letters and the 4 bytes of ".png" make 255, the longest name allowed; one letter more is
    // refused.
    QTest::newRow("255 bytes") << QString(251, 'n') + ".png" << false;
    QTest::newRow("256 bytes") << QString(252, 'n') + ".png" << true;
    // The letter takes two bytes in UTF-8: 125 * 2 + 5 = 255 here, and 126 * 2 + 4 = 256 in the
    // next row. Both names have 130 letters but only one is refused, so bytes are what counts.
    QTest::newRow("255 bytes in 130 letters") << QString(125, QChar(0xe9)) + "x.png" << false;
    QTest::newRow("256 bytes in 130 letters") << QString(126, QChar(0xe9)) + ".png" << true;
    QTest::newRow("short") << "shot.png" << false;
}

// The save dialog explains a name the file system would refuse.
void SavePictureTest::fileNameTooLong()
{
    QFETCH(QString, name);
    QFETCH(bool, tooLong);
    // The whole path goes in, but only the file name is measured: the message expected below says
    // 256 although the folder's path makes the full string longer. An empty result means the name
    // is fine.
    const auto problem = fileNameProblem(m_sandbox.filePath(name));
    QCOMPARE(bool(problem), tooLong);
    if (tooLong) {
        QVERIFY2(problem->startsWith("The file name is too long."), qPrintable(*problem));
        QVERIFY2(problem->contains("at most 255 bytes") && problem->contains("this one takes 256"),
                 qPrintable(*problem));
    }
}

void SavePictureTest::cancelWritesNothing()
{
    QTemporaryDir folder;
    CommandsFixture fixture;
    fixture.environment->saveAnswers = {std::nullopt};
    fixture.action("o3")->trigger();
    // Shows that the dialog did open, so the cancel was really answered and the command did not
    // just stop earlier.
    QCOMPARE(fixture.environment->saveFilters.size(), 1);
    QVERIFY(QDir(folder.path()).isEmpty());
    QVERIFY(fixture.environment->messages.isEmpty());
}

void SavePictureTest::savesThePictureOfTheMomentOfTheCommand()
{
    QTemporaryDir folder;
    CommandsFixture fixture;
    fixture.picture().resize(QSize(80, 60));
    fixture.setRunning();
    const QImage atCommand = fixture.picture().snapshot();
    // The clear and step timers fire while the dialog is open.
    fixture.environment->whileOpen = [&fixture] {
        fixture.animation().figure().NewFigure = true;
        fixture.animation().DrawFigures();
        fixture.commands->Black();
    };
    // PNG is lossless, so the file can be compared with the snapshot pixel by pixel.
    const QString path = folder.filePath("moment.png");
    fixture.environment->saveAnswers = {SaveChoice{path, 4}};
    fixture.action("o3")->trigger();
    QVERIFY(fixture.waitForSaves());
    // Makes sure the hook did change the picture while the dialog was open. Without a difference
    // the next comparison would hold whichever moment was saved.
    QVERIFY(fixture.picture().snapshot() != atCommand);
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), atCommand);
}

void SavePictureTest::failedSave_data()
{
    QTest::addColumn<QString>("name"); // in the sandbox folder, or absolute
    // Says whether a picture already lies at the path before the save; such a file must survive
    // the failure unchanged.
    QTest::addColumn<bool>("existing");
    // A text the message must contain. Empty means that any explanation will do, as long as there
    // is one.
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "missing/shot.png" << false << "";
    QTest::newRow("file as folder") << "plain.txt/shot.png" << false << "";
    QTest::newRow("full device") << "/dev/full" << false << "This is a device, not a file";
    QTest::newRow("unwritable folder") << "locked/shot.bmp" << true << "";
    QTest::newRow("disk full") << "small/shot.bmp" << true << "";
}

void SavePictureTest::failedSave()
{
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QFETCH(QString, reason);
    const QString tag = QTest::currentDataTag();
    if (tag == "full device" && !QFileInfo::exists("/dev/full"))
        QSKIP("this system has no /dev/full");

    QTemporaryDir folder;
    writeFile(folder.filePath("plain.txt"), "text");
    // Only these two rows get their folder, "locked" or "small", cut from the name before the
    // slash. For "missing/shot.png" its absence is the cause of the failure.
    if (tag == "unwritable folder" || tag == "disk full")
        QDir(folder.path()).mkdir(name.section('/', 0, 0));
    const QString path = QDir::isAbsolutePath(name) ? name : folder.filePath(name);
    const QByteArray before = "the picture saved before";
    // The old file is written before the folder is locked or the size limit set, as either would
    // hinder the test's own writing.
    if (existing)
        writeFile(path, before);
    const QString parent = QFileInfo(path).absolutePath();

    CommandsFixture fixture;
    fixture.window.picture().resize(QSize(200, 150));
    fixture.setRunning();
    fixture.environment->saveAnswers = {SaveChoice{path, 0}};
    QThread *messageThread = nullptr;
    fixture.environment->whileOpen = [&messageThread] { messageThread = QThread::currentThread(); };
    {
        // Empty unless the row needs it. The inner block ends the limit before the checks begin,
        // and the wait inside the block keeps it in force until the save is over.
        std::optional<FileSizeLimit> nearlyFull;
        if (tag == "unwritable folder") {
            // Without write permission no file can be created or replaced in the folder. Read and
            // execute stay, for others too, so that the changed user id can still enter it.
            QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
            // The picture is written on the saver's thread: that is where the rights go.
            fixture.commands->pictureSaver().setWriter([](const QImage &image, const QString &to,
                                                          PictureFormat format,
                                                          const PictureMetadata &metadata) {
                // Lives until writePicture() has returned its result, then gives the thread its
                // former id back.
                const WithoutFileAdminRights asUser;
                return writePicture(image, to, format, metadata);
            });
        }
        // A 24-bit BMP of 200 by 150 pixels needs 200 * 3 * 150 = 90000 bytes of pixels, far
        // beyond 4096, so the write fails partway through.
        if (tag == "disk full")
            nearlyFull.emplace(4096);
        fixture.action("o3")->trigger();
        QVERIFY(fixture.waitForSaves());
    }
    QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const auto &messages = fixture.environment->messages;
    QCOMPARE(messages.size(), 1);
    // Message boxes belong to the window's thread, not the one that wrote the picture.
    QCOMPARE(messageThread, qApp->thread());
    QCOMPARE(messages[0].icon, MessageIcon::Warning);
    QCOMPARE(messages[0].title, QString(PRISMORA_CAPTION));
    QVERIFY2(
        messages[0].text.startsWith(
            QString("The picture was not saved to %1.\n\n").arg(QDir::toNativeSeparators(path))),
        qPrintable(messages[0].text));
    // Everything after the first blank line is the reason; the part before it, with the path, was
    // checked above.
    const QString why = messages[0].text.section("\n\n", 1);
    QVERIFY(!why.trimmed().isEmpty());
    if (!reason.isEmpty())
        QVERIFY2(why.contains(reason), qPrintable(why));
    if (existing) {
        QCOMPARE(contents(path), before);
        // The old picture must also be the only file in its folder, so a failed save may leave no
        // partial file next to it.
        QCOMPARE(QDir(parent).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    } else if (!path.startsWith("/dev/")) {
        QVERIFY(!QFileInfo::exists(path));
    }
    if (path == "/dev/full") {
        // The word struct is needed because stat is also the name of the function called below.
        // The check shows that /dev/full is still a character device and was not replaced by an
        // ordinary file.
        struct stat info = {};
        QCOMPARE(stat("/dev/full", &info), 0);
        QVERIFY(S_ISCHR(info.st_mode));
    }
}

// Supplies main(), which creates the application object that qApp refers to and then runs the
// slots. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(SavePictureTest)
#include "test_savepicture.moc"
