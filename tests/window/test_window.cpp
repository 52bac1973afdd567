// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window and its animation cycle on the headless platform: design state, start, the
// three timers' ticks, the shared sequences, ending the program and keeping the picture.

#include "mainwindow.h"
#include "prismoraconfig.h"
#include "rastersurface.h"
#include "scriptedrandom.h"

#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace prismora;

namespace {

struct TimerState
{
    bool enabled;
    int interval;
    bool operator==(const TimerState &) const = default;
};

TimerState stateOf(IntervalTimer &timer)
{
    return {timer.isEnabled(), timer.interval()};
}

char *toString(const TimerState &state)
{
    return qstrdup(
        qPrintable(QString("%1/%2").arg(state.enabled ? "on" : "off").arg(state.interval)));
}

// A window whose random draws are counted, started and waited for until its first batch.
struct Started
{
    ScriptedRandom *random;
    MainWindow window;

    Started() : Started(new ScriptedRandom({}, 99)) {}
    explicit Started(ScriptedRandom *source)
        : random(source), window(std::unique_ptr<RandomSource>(source))
    {
    }

    bool start()
    {
        window.Load();
        return QTest::qWaitForWindowExposed(&window) &&
               QTest::qWaitFor([this] { return !window.startPending(); });
    }
};

// Runs the program's event loop, does `action` from inside it, and returns the loop's exit code:
// 0 when the program ended, 1 when it was still running two seconds later.
int runsUntilEnded(const std::function<void()> &action)
{
    QTimer::singleShot(0, action);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(2000);
    return QCoreApplication::exec();
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    void designState();
    void startDrawsOnTheMaximisedWindow();
    void stepTickDrawsOneBatch();
    void clearTickOnlyAsksForANewFigure();
    void restartWaitsForTheMaximisedSize_data();
    void restartWaitsForTheMaximisedSize();
    void commandsWhileARestartWaits();
    void ticksAreNeverEarly();
    void stopTimers();
    void intervalTimerSemantics();
    void enterEndsTheProgramButSpaceDoesNot();
    void closingEndsTheProgram();
    void resizingKeepsThePicture();
    void viewShowsThePicturePixelForPixel();
};

void TestWindow::designState()
{
    MainWindow window;
    QCOMPARE(window.objectName(), QString("frmmain"));
    QCOMPARE(window.windowTitle(), QString(PRISMORA_CAPTION));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(!window.keyPreview());
    auto &animation = window.animation();
    QCOMPARE(stateOf(animation.stepTimer()), (TimerState{false, 1}));
    QCOMPARE(stateOf(animation.clearTimer()), (TimerState{true, 30000}));
    QCOMPARE(stateOf(animation.restartTimer()), (TimerState{true, 0}));
    QVERIFY(!animation.restartTimer().isCounting());
    QCOMPARE(window.picture().backColour(), White);

    QPushButton &button = window.endButton();
    QCOMPARE(button.text(), QString("einde"));
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    QVERIFY(button.isDefault());
    // 0, 9000, 75 x 195 twips at the screen's logical density.
    const double perTwip = window.logicalDpiX() / 1440.0;
    QCOMPARE(button.geometry(),
             QRect(0, qRound(9000 * perTwip), qRound(75 * perTwip), qRound(195 * perTwip)));
}

void TestWindow::startDrawsOnTheMaximisedWindow()
{
    Started s;
    QVERIFY(s.start());
    MainWindow &window = s.window;
    QVERIFY(window.keyPreview());
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    QVERIFY(window.isActiveWindow());
    auto &animation = window.animation();
    QVERIFY(!animation.figure().NewFigure);
    // A new figure and one batch: 2 + 17 draws, and the step timer armed.
    QCOMPARE(s.random->used(), size_t(19));
    QCOMPARE(stateOf(animation.stepTimer()), (TimerState{true, 1}));
    QCOMPARE(stateOf(animation.clearTimer()), (TimerState{true, 30000}));
    QCOMPARE(stateOf(animation.restartTimer()), (TimerState{true, 0}));
    // The figure was sized on the maximised picture.
    const double width = window.picture().scaleWidth();
    const double height = window.picture().scaleHeight();
    const double ratio = window.view().devicePixelRatioF();
    QCOMPARE(window.picture().visibleSize(), window.view().size() * ratio);
    // Twips follow the logical size; lines are one device pixel wide.
    QCOMPARE(window.picture().pixelsPerTwip(), ratio * window.view().logicalDpiX() / 1440.0);
    QCOMPARE(width, window.view().width() * 1440.0 / window.view().logicalDpiX());
    const double radius = animation.figure().Radius;
    QVERIFY(qFuzzyCompare(radius, 0.9 * width / 2) || qFuzzyCompare(radius, 0.9 * height / 2));
}

void TestWindow::stepTickDrawsOneBatch()
{
    Started s;
    QVERIFY(s.start());
    auto &animation = s.window.animation();
    animation.StopTimers();
    animation.clearTimer().setEnabled(true);
    const size_t before = s.random->used();
    QSignalSpy changed(&animation, &Animation::pictureChanged);
    emit animation.stepTimer().tick();
    QCOMPARE(s.random->used(), before + 17);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(stateOf(animation.stepTimer()), (TimerState{true, 1}));
    QVERIFY(!animation.figure().NewFigure);

    // Left running, the step timer keeps drawing batches on its own.
    QTRY_VERIFY(s.random->used() >= before + 17 * 5);
}

void TestWindow::clearTickOnlyAsksForANewFigure()
{
    Started s;
    QVERIFY(s.start());
    auto &animation = s.window.animation();
    animation.StopTimers();
    const QImage before = s.window.picture().snapshot();
    const size_t draws = s.random->used();
    emit animation.clearTimer().tick();
    QVERIFY(animation.figure().NewFigure);
    QCOMPARE(s.random->used(), draws);
    QCOMPARE(s.window.picture().snapshot(), before);
    QVERIFY(!animation.stepTimer().isEnabled());

    // The next batch, whoever calls it, starts the new figure on a cleared picture.
    s.window.picture().setBackColour(Black);
    animation.DrawFigures();
    QVERIFY(!animation.figure().NewFigure);
    QCOMPARE(s.random->used(), draws + 2 + 17);
}

void TestWindow::restartWaitsForTheMaximisedSize_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("restored") << "restored";
    QTest::newRow("minimised") << "minimised";
    QTest::newRow("restored, then minimised") << "restored, then minimised";
}

// The restart timer's tick brings the window back maximised and draws the new figure's first
// batch once the window has that size: nothing is drawn before, not even by the step timer.
void TestWindow::restartWaitsForTheMaximisedSize()
{
    QFETCH(QString, state);
    Started s;
    QVERIFY(s.start());
    MainWindow &window = s.window;
    auto &animation = window.animation();
    const QSize maximised = window.view().size();
    animation.stepTimer().setInterval(60000); // only the ticks the test gives
    animation.restartTimer().setInterval(3000);
    if (state.startsWith("restored")) {
        window.showNormal();
        window.resize(300, 200);
        QTRY_VERIFY(window.view().width() < maximised.width());
    }
    if (state.endsWith("minimised"))
        window.showMinimized();
    QList<QSize> drawnOn;
    connect(&animation, &Animation::pictureChanged, &window,
            [&] { drawnOn.append(window.picture().visibleSize()); });
    const size_t draws = s.random->used();

    emit animation.restartTimer().tick();
    if (state != "minimised") {
        // The size changes: the batch waits for it, and step ticks meanwhile draw nothing.
        QVERIFY(window.startPending());
        emit animation.stepTimer().tick();
        QCOMPARE(s.random->used(), draws);
    }
    QTRY_VERIFY(!window.startPending());
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));
    QVERIFY(window.isVisible());
    QCOMPARE(window.view().size(), maximised);
    QCOMPARE(drawnOn, QList<QSize>{maximised * window.view().devicePixelRatioF()});
    QCOMPARE(s.random->used(), draws + 2 + 17);
    const double radius = animation.figure().Radius;
    const double perTwip = window.picture().pixelsPerTwip() / window.view().devicePixelRatioF();
    QVERIFY(qFuzzyCompare(radius, 0.45 * maximised.width() / perTwip) ||
            qFuzzyCompare(radius, 0.45 * maximised.height() / perTwip));
    // The step timer was counting and stays enabled; the others are untouched.
    QCOMPARE(stateOf(animation.stepTimer()), (TimerState{true, 60000}));
    QCOMPARE(stateOf(animation.clearTimer()), (TimerState{true, 30000}));
    QCOMPARE(stateOf(animation.restartTimer()), (TimerState{true, 3000}));
}

// What the timers are told while a restart waits holds when its batch is drawn; calls to draw
// meanwhile only arm the step timer.
void TestWindow::commandsWhileARestartWaits()
{
    Started s;
    QVERIFY(s.start());
    MainWindow &window = s.window;
    auto &animation = window.animation();
    const QSize maximised = window.view().size();
    window.showNormal();
    window.resize(300, 200);
    QTRY_VERIFY(window.view().width() < maximised.width());
    animation.StopTimers();
    const size_t draws = s.random->used();

    animation.RestartFigures();
    QVERIFY(window.startPending());
    QVERIFY(animation.stepTimer().isEnabled()); // as after the batch it waits to draw
    animation.StopTimers();
    animation.DrawFigures();
    QCOMPARE(s.random->used(), draws);
    QVERIFY(animation.stepTimer().isEnabled());
    animation.stepTimer().setEnabled(false);
    QTRY_VERIFY(!window.startPending());
    QCOMPARE(s.random->used(), draws + 2 + 17);
    QCOMPARE(window.view().size(), maximised);
    QVERIFY(!animation.stepTimer().isEnabled());
}

// No tick of the three timers comes before its interval has passed since the timer was
// enabled or given a new interval, and one comes as soon as it has.
void TestWindow::ticksAreNeverEarly()
{
    Picture picture(QSize(8, 8));
    RasterSurface surface(picture);
    Animation animation(picture, surface, std::make_unique<ScriptedRandom>(std::vector<float>{}));
    constexpr int IntervalMs = 150;
    qint64 now = 0;
    for (IntervalTimer *timer :
         {&animation.stepTimer(), &animation.clearTimer(), &animation.restartTimer()}) {
        timer->setClock([&now] { return now; });
        QSignalSpy ticks(timer, &IntervalTimer::tick);
        for (int trial = 0; trial < 8; ++trial) {
            animation.StopTimers();
            // Both ways of starting a count: enabling, and a new interval, also halfway through
            // a count.
            if (trial % 2 == 0) {
                timer->setInterval(IntervalMs);
                timer->setEnabled(true);
            } else {
                timer->setEnabled(true);
                now += IntervalMs / 2;
                timer->fireDue();
                timer->setInterval(IntervalMs);
            }
            now += IntervalMs - 1;
            timer->fireDue();
            QCOMPARE(ticks.count(), trial);
            now += 1;
            timer->fireDue();
            QCOMPARE(ticks.count(), trial + 1);
        }
        animation.StopTimers();
    }
}

void TestWindow::stopTimers()
{
    Started s;
    QVERIFY(s.start());
    auto &animation = s.window.animation();
    animation.restartTimer().setInterval(5000);
    animation.StopTimers();
    QCOMPARE(stateOf(animation.stepTimer()), (TimerState{false, 1}));
    QCOMPARE(stateOf(animation.clearTimer()), (TimerState{false, 30000}));
    QCOMPARE(stateOf(animation.restartTimer()), (TimerState{false, 5000}));
    // Frozen: nothing more is drawn, however long it waits.
    const size_t draws = s.random->used();
    qint64 now = 0;
    for (IntervalTimer *timer :
         {&animation.stepTimer(), &animation.clearTimer(), &animation.restartTimer()}) {
        timer->setClock([&now] { return now; });
        QVERIFY(!timer->isCounting());
    }
    now += 60000;
    for (IntervalTimer *timer :
         {&animation.stepTimer(), &animation.clearTimer(), &animation.restartTimer()})
        timer->fireDue();
    QCOMPARE(s.random->used(), draws);

    // RestartFigures draws at once and re-arms only the step timer.
    animation.RestartFigures();
    QCOMPARE(s.random->used(), draws + 19);
    QCOMPARE(stateOf(animation.stepTimer()), (TimerState{true, 1}));
    QCOMPARE(stateOf(animation.clearTimer()), (TimerState{false, 30000}));
    QCOMPARE(stateOf(animation.restartTimer()), (TimerState{false, 5000}));
}

void TestWindow::intervalTimerSemantics()
{
    qint64 now = 0;
    const TimerClock clock = [&now] { return now; };
    IntervalTimer dormant(0, true, Qt::PreciseTimer);
    dormant.setClock(clock);
    QSignalSpy dormantTicks(&dormant, &IntervalTimer::tick);
    QVERIFY(!dormant.isCounting());

    IntervalTimer timer(5, false, Qt::PreciseTimer);
    timer.setClock(clock);
    QSignalSpy ticks(&timer, &IntervalTimer::tick);
    // Each step: how long the clock moves on, then how many ticks there are in all.
    const auto step = [&](qint64 ms, int expected) {
        now += ms;
        timer.fireDue();
        return ticks.count() == expected;
    };
    QVERIFY(step(30, 0)); // disabled
    timer.setEnabled(true);
    QVERIFY(step(4, 0) && step(1, 1));
    QVERIFY(step(5, 2) && step(5, 3)); // it repeats while enabled
    // Enabled again while enabled, the count goes on.
    QVERIFY(step(3, 3));
    timer.setEnabled(true);
    QVERIFY(step(2, 4));
    // Ticks missed while another handler ran come as one, and the next a full interval later.
    QVERIFY(step(23, 5) && step(0, 5) && step(4, 5) && step(1, 6));
    timer.setEnabled(false);
    QVERIFY(!timer.isCounting());
    QVERIFY(step(30, 6));

    // Setting the interval of a disabled timer does not enable it.
    timer.setInterval(1);
    QVERIFY(!timer.isEnabled() && !timer.isCounting());
    QVERIFY(step(30, 6));
    QCOMPARE(dormantTicks.count(), 0);
    dormant.setInterval(2);
    QVERIFY(dormant.isCounting());
    now += 2;
    dormant.fireDue();
    QCOMPARE(dormantTicks.count(), 1);
}

void TestWindow::enterEndsTheProgramButSpaceDoesNot()
{
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        Started s;
        QVERIFY(s.start());
        QTest::keyClick(&s.window, Qt::Key_Space);
        QVERIFY(s.window.isVisible());
        QCOMPARE(runsUntilEnded([&] { QTest::keyClick(&s.window, key); }), 0);
        QVERIFY(!s.window.isVisible());
    }
}

void TestWindow::closingEndsTheProgram()
{
    Started s;
    QVERIFY(s.start());
    QCOMPARE(runsUntilEnded([&] { s.window.close(); }), 0);
}

void TestWindow::resizingKeepsThePicture()
{
    Started s;
    QVERIFY(s.start());
    MainWindow &window = s.window;
    window.animation().StopTimers();
    Picture &picture = window.picture();
    picture.setBackColour(Black);
    const QSize full = window.view().size();
    // Mark a pixel near the far corner through the surface.
    const QPoint corner(full.width() - 3, full.height() - 3);
    const double perTwip = picture.pixelsPerTwip();
    window.animation().surface().line(corner.x() / perTwip, corner.y() / perTwip,
                                      corner.x() / perTwip, corner.y() / perTwip, White);
    QCOMPARE(picture.image().pixel(corner), qRgb(255, 255, 255));

    window.showNormal();
    window.resize(200, 150);
    QTRY_VERIFY(window.view().width() < full.width());
    QCOMPARE(picture.scaleWidth(),
             window.view().width() * window.view().devicePixelRatioF() / perTwip);
    window.showMaximized();
    QTRY_COMPARE(window.view().size(), full);
    QCOMPARE(picture.image().pixel(corner), qRgb(255, 255, 255));
    QCOMPARE(picture.snapshot().pixel(corner), qRgb(255, 255, 255));
}

void TestWindow::viewShowsThePicturePixelForPixel()
{
    Started s;
    QVERIFY(s.start());
    MainWindow &window = s.window;
    window.animation().StopTimers();
    PictureView &view = window.view();
    if (view.devicePixelRatioF() != 1.0)
        QSKIP("grabs come at one pixel per logical pixel, not the picture's");
    // Only the picture: the small widgets that sit on it are out of the way for this.
    for (QWidget *child : view.findChildren<QWidget *>())
        child->hide();
    // A pattern with a value of its own at nearly every pixel: a row or column out of place shows.
    QImage &image = window.picture().image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 0xff, (y * 5 + x / 3) & 0xff, (x ^ y) & 0xff));
    const QImage expected = image.copy(QRect(QPoint(0, 0), window.picture().visibleSize()));
    QCOMPARE(expected.size(), view.size());

    // On the screen: the window's buffer.
    view.repaint();
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    const QRect placed(view.mapTo(&window, QPoint(0, 0)), view.size());
    QCOMPARE(screen.copy(placed).convertToFormat(QImage::Format_RGB32), expected);

    // Grabbed into images and pixmaps, placed anywhere in them, scaled or not.
    const QPoint offset(5, 3);
    for (QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        QImage target(view.size() + QSize(9, 9), format);
        target.fill(Qt::black);
        view.render(&target, offset);
        QCOMPARE(target.copy(QRect(offset, view.size())).convertToFormat(QImage::Format_RGB32),
                 expected);
    }
    QCOMPARE(view.grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
    QImage doubled(view.size() * 2, QImage::Format_RGB32);
    {
        QPainter painter(&doubled);
        painter.scale(2, 2);
        view.render(&painter);
    }
    QCOMPARE(doubled.pixel(2 * 100 + 1, 2 * 50 + 1), expected.pixel(100, 50));
    QCOMPARE(doubled.pixel(2 * 301, 2 * 77), expected.pixel(301, 77));

    // A painter's own clip and opacity hold for the view as for anything it draws.
    QImage clipped(view.size(), QImage::Format_RGB32);
    clipped.fill(Qt::black);
    {
        QPainter painter(&clipped);
        painter.setClipRect(QRect(0, 0, 200, 100));
        view.render(&painter);
    }
    QCOMPARE(clipped.pixel(150, 60), expected.pixel(150, 60));
    QCOMPARE(clipped.pixel(250, 60), qRgb(0, 0, 0));
    QCOMPARE(clipped.pixel(150, 150), qRgb(0, 0, 0));
    QImage faded(view.size(), QImage::Format_RGB32);
    faded.fill(Qt::black);
    {
        QPainter painter(&faded);
        painter.setOpacity(0.5);
        view.render(&painter);
    }
    const QRgb full = expected.pixel(150, 60), half = faded.pixel(150, 60);
    QVERIFY(qAbs(qRed(half) - qRed(full) / 2) <= 1 && qAbs(qGreen(half) - qGreen(full) / 2) <= 1 &&
            qAbs(qBlue(half) - qBlue(full) / 2) <= 1);
}

QTEST_MAIN(TestWindow)
#include "test_window.moc"
