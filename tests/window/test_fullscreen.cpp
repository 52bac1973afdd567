// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Full screen on the headless platform: restarts keep it, Escape leaves it, the menus'
// shortcuts work with the menu bar hidden, and the pointer hides while it stands still.

#include "commandsfixture.h"
#include "menutable.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace prismora;

namespace {

// A window with its menus and keys, started full screen or in its maximised window.
struct Shown : CommandsFixture
{
    explicit Shown(bool fullScreen)
    {
        window.setFullScreenMode(fullScreen);
        window.Load();
    }

    bool started()
    {
        return QTest::qWaitForWindowExposed(&window) &&
               QTest::qWaitFor([this] { return !window.startPending(); });
    }

    // What the user sees of the timers and the background.
    QString state()
    {
        QString text;
        for (IntervalTimer *timer :
             {&animation().stepTimer(), &animation().clearTimer(), &animation().restartTimer()})
            text += QStringLiteral("%1/%2 ").arg(timer->isEnabled()).arg(timer->interval());
        return text + QString::number(picture().backColour(), 16);
    }

    // What a command changes: the timers and background, and what it asked of the desktop.
    QString effects()
    {
        return state() + QStringLiteral(" saves %1 colours %2 messages %3 starts %4 urls %5")
                             .arg(environment->saveRequests.size())
                             .arg(environment->colourInitials.size())
                             .arg(environment->messages.size())
                             .arg(environment->starts.size())
                             .arg(environment->openedUrls.size());
    }

    // Paused with a background neither White nor Black sets, so that every entry shows; active,
    // so that its shortcuts reach it.
    bool prepare()
    {
        animation().stepTimer().setEnabled(false);
        animation().setBackColour(0x123456);
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

const MenuEntry *entryNamed(const QString &objectName)
{
    for (const Menu &menu : menuTable())
        for (const MenuEntry &entry : menu.entries)
            if (entry.objectName == objectName)
                return &entry;
    return nullptr;
}

bool isFullScreen(MainWindow &window)
{
    return window.windowState().testFlag(Qt::WindowFullScreen) && !window.menuBar()->isVisible();
}

} // namespace

class TestFullScreen : public QObject
{
    Q_OBJECT
private slots:
    void restartsKeepItAndEscapeLeavesIt();
    void enterEndsItWithTheButtonHidden();
    void escapeInTheWindowPauses();
    void shortcutsWorkWithTheMenuBarHidden_data();
    void shortcutsWorkWithTheMenuBarHidden();
    void pointerHidesWhileStill();
};

void TestFullScreen::restartsKeepItAndEscapeLeavesIt()
{
    Shown shown(true);
    QVERIFY(shown.started());
    QVERIFY(isFullScreen(shown.window));
    QVERIFY(shown.window.showsFullScreen());
    // Nothing but the picture: the end button's sliver is gone, and Enter still ends.
    QVERIFY(!shown.window.endButton().isVisible());
    shown.action(QStringLiteral("o5"))->trigger(); // Reset
    QVERIFY(QTest::qWaitFor([&] { return !shown.window.startPending(); }));
    QVERIFY(isFullScreen(shown.window));

    QTest::keyClick(&shown.window, Qt::Key_Escape);
    QVERIFY(!shown.window.fullScreenMode());
    QTRY_VERIFY(shown.window.windowState().testFlag(Qt::WindowMaximized));
    QVERIFY(!shown.window.windowState().testFlag(Qt::WindowFullScreen));
    QVERIFY(shown.window.menuBar()->isVisible());
    QVERIFY(shown.window.endButton().isVisible());
    QVERIFY(!shown.window.showsFullScreen());
    QVERIFY(shown.animation().stepTimer().isEnabled()); // leaving is not a pause
    // Escape held down: its repeats, which no shortcut takes any more, do nothing more.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&shown.window, &repeat);
    }
    QTest::qWait(30);
    QVERIFY(shown.animation().stepTimer().isEnabled());

    // The next restart brings back the maximised window, not full screen.
    shown.action(QStringLiteral("o5"))->trigger();
    QVERIFY(QTest::qWaitFor([&] { return !shown.window.startPending(); }));
    QVERIFY(shown.window.windowState().testFlag(Qt::WindowMaximized));
    QVERIFY(shown.window.menuBar()->isVisible());
}

void TestFullScreen::enterEndsItWithTheButtonHidden()
{
    Shown shown(true);
    QVERIFY(shown.started());
    QVERIFY(!shown.window.endButton().isVisible());
    QSignalSpy ended(&shown.window.endButton(), &QPushButton::clicked);
    QTest::keyClick(&shown.window, Qt::Key_Return);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!shown.window.isVisible());
}

void TestFullScreen::escapeInTheWindowPauses()
{
    Shown shown(false);
    QVERIFY(shown.started());
    QTest::keyClick(&shown.window, Qt::Key_Escape);
    QVERIFY(!shown.animation().stepTimer().isEnabled());
    QVERIFY(shown.window.windowState().testFlag(Qt::WindowMaximized));
}

// Each shortcut of the menus, pressed full screen or in the window, does what its entry's
// command does when run directly, and that command changes something one can see.
void TestFullScreen::shortcutsWorkWithTheMenuBarHidden_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QKeySequence>("shortcut");
    for (const Menu &menu : menuTable())
        for (const MenuEntry &entry : menu.entries)
            if (!entry.shortcut.isEmpty())
                QTest::addRow("%s %s", qPrintable(entry.objectName),
                              qPrintable(entry.shortcut.toString()))
                    << entry.objectName << entry.shortcut;
}

void TestFullScreen::shortcutsWorkWithTheMenuBarHidden()
{
    QFETCH(QString, objectName);
    QFETCH(QKeySequence, shortcut);
    const MenuEntry *entry = entryNamed(objectName);
    QVERIFY(entry);

    QString expected;
    {
        Shown direct(false);
        QVERIFY(direct.started());
        QVERIFY(direct.prepare());
        const QString untouched = direct.effects();
        entry->action(*direct.commands);
        QVERIFY(QTest::qWaitFor([&] { return !direct.window.startPending(); }));
        expected = direct.effects();
        QVERIFY2(expected != untouched, qPrintable(untouched));
    }

    Shown fullScreen(true);
    Shown window(false);
    QVERIFY(fullScreen.started());
    QVERIFY(window.started());
    for (Shown *shown : {&fullScreen, &window}) {
        QVERIFY(shown->prepare());
        QTest::keySequence(&shown->window, shortcut);
        QVERIFY(QTest::qWaitFor([&] { return !shown->window.startPending(); }));
    }
    QVERIFY(!fullScreen.window.menuBar()->isVisible());
    QCOMPARE(fullScreen.effects(), expected);
    QCOMPARE(window.effects(), expected);
}

void TestFullScreen::pointerHidesWhileStill()
{
    constexpr int Still = PointerHider::HideAfterMs;
    qint64 now = 0;
    const TimerClock clock = [&now] { return now; };

    // Switched on, the pointer hides once it has stood still long enough.
    QWidget widget;
    PointerHider standalone(widget);
    standalone.setClock(clock);
    standalone.setOn(true);
    now += Still - 1;
    standalone.fireDue();
    QCOMPARE(widget.cursor().shape(), Qt::ArrowCursor);
    now += 1;
    standalone.fireDue();
    QCOMPARE(widget.cursor().shape(), Qt::BlankCursor);

    // Full screen, likewise; a move shows it again and starts the stillness again.
    Shown shown(true);
    QVERIFY(shown.started());
    PictureView &view = shown.window.view();
    PointerHider &hider = shown.window.pointerHider();
    hider.setClock(clock);
    now += Still;
    hider.fireDue();
    QCOMPARE(view.cursor().shape(), Qt::BlankCursor);
    for (const QPoint to : {QPoint(10, 10), QPoint(50, 40)}) {
        // The pointer brought onto the view, then moved within it.
        QTest::mouseMove(&view, to);
        QTest::mouseMove(&view, to + QPoint(20, 10));
        QTRY_COMPARE(view.cursor().shape(), Qt::ArrowCursor);
        now += Still - 1;
        hider.fireDue();
        QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
        now += 1;
        hider.fireDue();
        QCOMPARE(view.cursor().shape(), Qt::BlankCursor);
    }

    // In the window the pointer stays, however long it stands still.
    QTest::keyClick(&shown.window, Qt::Key_Escape);
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    now += 10 * Still;
    hider.fireDue();
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(TestFullScreen)
#include "test_fullscreen.moc"
