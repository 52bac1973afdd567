// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How nearly screen grabs of the program are their own mirror images about the picture's middle
// column. For each grab, of the drawn pixels (any colour but the background's) within the
// picture, the share whose mirror pixel in the same row has the same colour: within one column
// either way, and exactly, about the mirror column that matches best.
//
//   mirror_share LEFT TOP WIDTH HEIGHT GRAB...
//   mirror_share --screen COUNT MILLISECONDS LEFT TOP WIDTH HEIGHT
//
// LEFT TOP WIDTH HEIGHT is the picture's rectangle in the grabs; the background is the colour of
// its top left pixel. The first form reads grabs from image files; the second grabs the screen
// COUNT times, evenly over MILLISECONDS (a grab of a screen of 1920 x 1080 takes a few
// milliseconds here, where a grab by a separate program takes most of a second). Prints one line
// per grab and the range over all of them.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Shares
{
    double withinOneColumn = 0, exact = 0;
    long long drawn = 0;
};

// The shares for one grab. Pixel x of the picture mirrors onto width - 1 - x + shift; the
// exact share is the best over shifts -1, 0 and 1, the other takes any of the three.
Shares mirrorShares(const QImage &picture)
{
    const QRgb background = picture.pixel(0, 0);
    const int width = picture.width();
    long long drawn = 0, near = 0;
    std::array<long long, 3> exact{};
    for (int y = 0; y < picture.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (row[x] == background)
                continue;
            ++drawn;
            bool any = false;
            for (int shift = -1; shift <= 1; ++shift) {
                const int m = width - 1 - x + shift;
                const bool same = m >= 0 && m < width && row[m] == row[x];
                exact[std::size_t(shift + 1)] += same;
                any = any || same;
            }
            near += any;
        }
    }
    if (drawn == 0)
        return {};
    return {double(near) / double(drawn),
            double(*std::max_element(exact.begin(), exact.end())) / double(drawn), drawn};
}

struct Range
{
    Shares low{1, 1, 0}, high{0, 0, 0};

    void add(const QString &what, const QImage &grab, const QRect &area)
    {
        const QImage picture = grab.copy(area).convertToFormat(QImage::Format_RGB32);
        const Shares shares = mirrorShares(picture);
        if (shares.drawn == 0) {
            std::printf("%s: nothing drawn yet\n", qPrintable(what));
            return;
        }
        std::printf("%s: %.3f within one column, %.3f exactly\n", qPrintable(what),
                    shares.withinOneColumn, shares.exact);
        low = {std::min(low.withinOneColumn, shares.withinOneColumn),
               std::min(low.exact, shares.exact), 0};
        high = {std::max(high.withinOneColumn, shares.withinOneColumn),
                std::max(high.exact, shares.exact), 0};
    }
    void print() const
    {
        std::printf("range: %.3f-%.3f within one column, %.3f-%.3f exactly\n", low.withinOneColumn,
                    high.withinOneColumn, low.exact, high.exact);
    }
};

QRect areaOf(char **numbers)
{
    return QRect(std::atoi(numbers[0]), std::atoi(numbers[1]), std::atoi(numbers[2]),
                 std::atoi(numbers[3]));
}

int grabScreen(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int count = std::max(1, std::atoi(argv[2])), milliseconds = std::atoi(argv[3]);
    const QRect area = areaOf(argv + 4);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::fprintf(stderr, "%s: no screen to grab\n", argv[0]);
        return 1;
    }
    std::vector<QImage> grabs;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const qint64 due = qint64(milliseconds) * i / std::max(1, count - 1);
        QThread::msleep(std::max<qint64>(0, due - clock.elapsed()));
        grabs.push_back(screen->grabWindow(0).toImage());
    }
    Range range;
    for (std::size_t i = 0; i < grabs.size(); ++i)
        range.add(QString("grab %1").arg(i + 1), grabs[i], area);
    range.print();
    return 0;
}

int readGrabs(int argc, char **argv)
{
    const QRect area = areaOf(argv + 1);
    Range range;
    for (int i = 5; i < argc; ++i) {
        const QImage grab(QString::fromLocal8Bit(argv[i]));
        if (grab.isNull()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 1;
        }
        range.add(QString::fromLocal8Bit(argv[i]), grab, area);
    }
    range.print();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 8 && std::string(argv[1]) == "--screen")
        return grabScreen(argc, argv);
    if (argc >= 6 && std::string(argv[1]) != "--screen")
        return readGrabs(argc, argv);
    std::fprintf(stderr,
                 "usage: %s LEFT TOP WIDTH HEIGHT GRAB...\n"
                 "       %s --screen COUNT MILLISECONDS LEFT TOP WIDTH HEIGHT\n",
                 argv[0], argv[0]);
    return 2;
}
