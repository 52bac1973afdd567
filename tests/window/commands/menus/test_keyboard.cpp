// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandsfixture.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace prismora;

// Sends simulated key presses to the main window and checks the animation's timers, its pictures,
// the save dialog and the end button afterwards. QtTest calls init() before each test function and
// each data row, so every case starts with a new fixture and an active window. The table test
// crosses keys with starting states and takes its expected timers from before() and after(); the
// other tests cover focus, modifiers, dialogs, key preview and key repeat. QtTest runs the slots
// in declaration order, so a new test belongs above the one that ends the program.
class KeyboardTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void keys_data();
    void keys();
    void keysOfChildWidgetsComeFirstToTheWindow();
    void accessLetterDoesNotPause();
    void modifierWithAnotherKeyDoesNotPause();
    void keysOfDialogsAreTheirs();
    void nothingWithoutKeyPreview();
    void heldKeyRepeatsWithoutBacklog();
    void enterEndsTheProgram(); // last: it ends the application's event loops

private:
    std::unique_ptr<CommandsFixture> m_fixture;
};

namespace {

using Start = CommandsFixture::Start;

// What a key does to the animation.
enum class Effect {
    Save,  // opens the save dialog, changes nothing else
    Pause, // the step timer stops
    Nothing,
    Resume,    // a batch now, the step timer runs, the clear timer stops
    Freeze,    // the F2 menu entry: every timer stops
    Unchanged, // a menu entry that leaves the timers alone (F8, White)
};

// The braced lists in before(), after() and current() fill these by position, so reordering the
// fields would silently swap timers, all three being bool.
struct TimerStates
{
    bool step;
    bool clear;
    bool restart;
};

TimerStates before(Start start)
{
    switch (start) {
    case Start::Running:
        return {true, true, true};
    case Start::Paused:
        return {false, true, true};
    case Start::Frozen:
        return {false, false, false};
    case Start::AfterEnable:
        return {true, false, true};
    }
    return {};
}

// Applies the effect to the starting states, so timers the effect does not name keep their value.
// Paused {false, true, true} with Resume gives {true, false, true}; Frozen with Resume gives
// {true, false, false}, as the restart timer stays off.
TimerStates after(Start start, Effect effect)
{
    TimerStates states = before(start);
    switch (effect) {
    case Effect::Pause:
        states.step = false;
        break;
    case Effect::Resume:
        states.step = true;
        states.clear = false;
        break;
    case Effect::Freeze:
        states = {false, false, false};
        break;
    // Save, Nothing and Unchanged expect the same timers as before; keys() tells them apart by
    // drawings and save dialogs.
    default:
        break;
    }
    return states;
}

TimerStates current(Animation &animation)
{
    return {animation.stepTimer().isEnabled(), animation.clearTimer().isEnabled(),
            animation.restartTimer().isEnabled()};
}

bool operator==(const TimerStates &a, const TimerStates &b)
{
    return a.step == b.step && a.clear == b.clear && a.restart == b.restart;
}

// QCOMPARE finds this overload through the argument's namespace and prints its text on a mismatch.
// It frees the result with delete[], hence qstrdup.
char *toString(const TimerStates &states)
{
    return qstrdup(QStringLiteral("step %1, clear %2, restart %3")
                       .arg(states.step ? "on" : "off", states.clear ? "on" : "off",
                            states.restart ? "on" : "off")
                       .toLatin1());
}

} // namespace

// addColumn and QFETCH need these types registered as metatypes, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Effect)

void KeyboardTest::init()
{
    // The new fixture is built before the assignment destroys the previous one, so two exist for a
    // moment.
    m_fixture = std::make_unique<CommandsFixture>();
    MainWindow &window = m_fixture->window;
    window.setKeyPreview(true);
    window.show();
    window.activateWindow();
    // A failure here makes QtTest skip the test function rather than run it on an inactive window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

void KeyboardTest::keys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Start>("start");
    QTest::addColumn<Effect>("effect");
    // 15 keys from 3 starting states make 45 rows, named like "Left from running".
    const QList<std::tuple<const char *, Qt::Key, Effect>> keys = {
        {"Left", Qt::Key_Left, Effect::Save},
        {"Up", Qt::Key_Up, Effect::Pause},
        {"Right", Qt::Key_Right, Effect::Nothing},
        {"Down", Qt::Key_Down, Effect::Resume},
        {"A", Qt::Key_A, Effect::Pause},
        {"5", Qt::Key_5, Effect::Pause},
        {"Escape", Qt::Key_Escape, Effect::Pause},
        {"F10", Qt::Key_F10, Effect::Pause},
        {"F12", Qt::Key_F12, Effect::Pause},
        {"Space", Qt::Key_Space, Effect::Pause},
        {"Tab", Qt::Key_Tab, Effect::Pause},
        {"Shift", Qt::Key_Shift, Effect::Pause},
        {"Control", Qt::Key_Control, Effect::Pause},
        {"F2", Qt::Key_F2, Effect::Freeze},
        {"F8", Qt::Key_F8, Effect::Unchanged},
    };
    const QList<std::pair<const char *, Start>> starts = {
        {"running", Start::Running}, {"paused", Start::Paused}, {"frozen", Start::Frozen}};
    for (const auto &[name, key, effect] : keys)
        for (const auto &[startName, start] : starts)
            QTest::addRow("%s from %s", name, startName) << key << start << effect;
}

void KeyboardTest::keys()
{
    QFETCH(Qt::Key, key);
    QFETCH(Start, start);
    QFETCH(Effect, effect);
    CommandsFixture &fixture = *m_fixture;
    fixture.setState(start);
    // Confirms the starting state first, as after() is computed from it and not from the real
    // timers.
    QCOMPARE(current(fixture.animation()), before(start));
    // The spies are created after setState(), so drawings made while setting up are not counted.
    QSignalSpy drawn(&fixture.animation(), &Animation::pictureChanged);
    QSignalSpy ended(&fixture.window.endButton(), &QPushButton::clicked);

    QTest::keyClick(&fixture.window, key);

    QCOMPARE(current(fixture.animation()), after(start, effect));
    // F8 leaves the timers alone but still draws once, so the effect alone cannot give the
    // expected count.
    const bool draws = effect == Effect::Resume || key == Qt::Key_F8;
    QCOMPARE(drawn.count(), draws ? 1 : 0);
    QCOMPARE(fixture.environment->saveFilters.size(), effect == Effect::Save ? 1 : 0);
    // Keys such as Space and Escape must not press the end button.
    QCOMPARE(ended.count(), 0);
    QVERIFY(fixture.window.isVisible());
}

void KeyboardTest::keysOfChildWidgetsComeFirstToTheWindow()
{
    CommandsFixture &fixture = *m_fixture;
    // The view owns the field, which goes away with the fixture's window.
    auto *field = new QLineEdit(&fixture.window.view());
    field->show();
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    fixture.setRunning();
    // A focused line edit would take X as text, so a stopped timer shows that the window saw the
    // key first.
    QTest::keyClick(field, Qt::Key_X);
    QVERIFY(!fixture.animation().stepTimer().isEnabled());
    QTest::keyClick(field, Qt::Key_Down);
    QVERIFY(fixture.animation().stepTimer().isEnabled());
    QVERIFY(!fixture.animation().clearTimer().isEnabled());
}

void KeyboardTest::accessLetterDoesNotPause()
{
    CommandsFixture &fixture = *m_fixture;
    fixture.setRunning();
    QTest::keyClick(&fixture.window, Qt::Key_B, Qt::AltModifier);
    // The menu may open only after events are processed, so this polls.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), QString("cl0"));
    QVERIFY(fixture.animation().stepTimer().isEnabled());
    QApplication::activePopupWidget()->close();
}

void KeyboardTest::modifierWithAnotherKeyDoesNotPause()
{
    CommandsFixture &fixture = *m_fixture;
    fixture.setRunning();
    // Shift+Down: Down resumes, and the Shift released after it is no key of its own.
    QTest::keyPress(&fixture.window, Qt::Key_Shift);
    QVERIFY(fixture.animation().stepTimer().isEnabled()); // not at the press
    QTest::keyClick(&fixture.window, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyRelease(&fixture.window, Qt::Key_Shift);
    QVERIFY(fixture.animation().stepTimer().isEnabled()); // Down resumed, Shift did not pause
    // A running step timer could also mean that Down was ignored; the clear timer, which a resume
    // stops, rules that out.
    QVERIFY(!fixture.animation().clearTimer().isEnabled());
}

void KeyboardTest::keysOfDialogsAreTheirs()
{
    CommandsFixture &fixture = *m_fixture;
    fixture.setRunning();
    QDialog dialog(&fixture.window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // In the main window A would pause and Left would open the save dialog; here neither may
    // happen.
    QTest::keyClick(&dialog, Qt::Key_A);
    QTest::keyClick(&dialog, Qt::Key_Left);
    QVERIFY(fixture.animation().stepTimer().isEnabled());
    QVERIFY(fixture.environment->saveFilters.isEmpty());
}

void KeyboardTest::nothingWithoutKeyPreview()
{
    CommandsFixture &fixture = *m_fixture;
    fixture.window.setKeyPreview(false);
    fixture.setRunning();
    QTest::keyClick(&fixture.window, Qt::Key_A);
    QTest::keyClick(&fixture.window, Qt::Key_Up);
    QVERIFY(fixture.animation().stepTimer().isEnabled());
    // Menu shortcuts are the menu bar's and still work.
    QTest::keyClick(&fixture.window, Qt::Key_F2);
    QVERIFY(!fixture.animation().stepTimer().isEnabled());
}

void KeyboardTest::heldKeyRepeatsWithoutBacklog()
{
    CommandsFixture &fixture = *m_fixture;
    fixture.setFrozen();
    // Down starts the step timer, whose own ticks would otherwise add to the drawings counted
    // below.
    fixture.animation().stepTimer().setInterval(60000); // only the keys draw
    QSignalSpy drawn(&fixture.animation(), &Animation::pictureChanged);
    const auto press = [&fixture](bool repeat) {
        // Built by hand to set the auto-repeat flag. sendEvent() delivers at once without running
        // the event loop, so the calls in a row below leave no time for deferred work in between.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(&fixture.window, &event);
    };

    press(false);
    QCOMPARE(drawn.count(), 1);
    // Repeats that pile up while the program is busy run once.
    for (int i = 0; i < 6; ++i)
        press(true);
    // One drawing from the first press plus one for all six repeats.
    QTRY_COMPARE(drawn.count(), 2);
    // Gives any surplus drawing time to show up before the count is checked again.
    QTest::qWait(30);
    QCOMPARE(drawn.count(), 2);
    // Repeats handled as they come each act like a press.
    for (int i = 0; i < 3; ++i) {
        press(true);
        // Waiting runs the event loop before the next repeat, so the count climbs 3, 4, 5.
        QTRY_COMPARE(drawn.count(), 3 + i);
    }
}

void KeyboardTest::enterEndsTheProgram()
{
    CommandsFixture &fixture = *m_fixture;
    fixture.setRunning();
    QSignalSpy ended(&fixture.window.endButton(), &QPushButton::clicked);
    QTest::keyClick(&fixture.window, Qt::Key_Return);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!fixture.window.isVisible());
}

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
