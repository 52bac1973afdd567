// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A long run at 3840 x 2160: many batches with new figures, resizes and saves in between. The
// program's resident memory at the end may exceed that at the start by less than one picture:
// anything more is memory that the run keeps losing.
//
// PRISMORA_LONGRUN_BATCHES sets the number of batches (100000 by default).

#include "commandsfixture.h"

#include <QDir>
#include <QImageReader>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <fstream>

using namespace prismora;

namespace {

constexpr QSize Large(3840, 2160);

// The resident set size of this process in bytes.
qint64 residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    qint64 pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void resizeView(MainWindow &window, QSize size)
{
    window.resize(size.width(), size.height() + window.menuBar()->sizeHint().height());
    QTRY_COMPARE(window.view().size(), size);
}

} // namespace

class TestLongRun : public QObject
{
    Q_OBJECT
private slots:
    void memoryStaysFlat();
};

void TestLongRun::memoryStaysFlat()
{
    const int batches = qEnvironmentVariableIntValue("PRISMORA_LONGRUN_BATCHES") > 0
                            ? qEnvironmentVariableIntValue("PRISMORA_LONGRUN_BATCHES")
                            : 100000;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CommandsFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    resizeView(f.window, Large);
    f.animation().StopTimers();

    const QStringList formats{"png", "bmp", "jpg", "gif", "tif"};
    int saves = 0;
    const auto save = [&] {
        const QString path = folder.filePath(
            QString("picture-%1.%2").arg(saves % 3).arg(formats[saves % formats.size()]));
        ++saves;
        f.environment->saveAnswers.push_back(SaveChoice{path, 0});
        f.commands->SavePictureCommand();
        // Saves are written in the background: wait until this one is done, so that no
        // picture being encoded counts towards the memory measured.
        QVERIFY(f.waitForSaves());
        QVERIFY(QImageReader(path).canRead());
        QVERIFY(f.environment->messages.isEmpty());
    };

    // Warm up: the picture at its full size, the caches of every format filled.
    for (int i = 0; i < 200; ++i)
        f.animation().DrawFigures();
    for (int i = 0; i < formats.size(); ++i)
        save();
    QCoreApplication::processEvents();
    const qint64 before = residentBytes();

    for (int i = 1; i <= batches; ++i) {
        if (i % 400 == 0)
            f.animation().figure().NewFigure = true;
        f.animation().DrawFigures();
        if (i % 100 == 0)
            QCoreApplication::processEvents();
        if (i % 10000 == 0) {
            resizeView(f.window, QSize(1920, 1080));
            f.animation().DrawFigures();
            resizeView(f.window, Large);
        }
        if (i % 20000 == 0)
            save();
    }
    QCoreApplication::processEvents();
    const qint64 after = residentBytes();
    const qint64 pictureBytes = f.window.picture().image().sizeInBytes();

    qInfo("%d batches at %dx%d, %d saves: resident memory %.1f MB before, %.1f MB after "
          "(one picture is %.1f MB)",
          batches, Large.width(), Large.height(), saves, double(before) / 1e6, double(after) / 1e6,
          double(pictureBytes) / 1e6);
    QCOMPARE(f.window.picture().image().size(), Large);
    QVERIFY2(after - before < pictureBytes,
             qPrintable(QString("grew by %1 MB").arg(double(after - before) / 1e6)));
}

QTEST_MAIN(TestLongRun)
#include "test_longrun.moc"
