// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The check marks of the Speed, Complex, Interval, Rapid and BackGround entries, and what a screen
// reader learns of the entries: their descriptions in words, their checks, their Press action.
#include "commandsfixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QtTest>

using namespace prismora;

// Plays menu choices, keys, colour answers and timer ticks against a CommandsFixture and compares
// the check marks that result with a full expected list. Each test function builds its own
// fixture, so no mark carries over from one table row to the next. The marks are read twice, from
// the QAction objects and from the accessible interfaces Qt returns for them, and both must agree.
// The description tests read the same interfaces for their wording, and the last test triggers an
// entry through its Press action.
class MenuMarksTest : public QObject
{
    Q_OBJECT
private slots:
    void checks_data();
    void checks();
    void descriptions_data();
    void descriptions();
    void everyNumberedEntryIsDescribed();
    void complexEntriesSayWhenClearingIsOff();
    void pressThroughAccessibility();
};

namespace {

// Returns the object names of the checked entries, leaving out actions that only open a submenu.
// Expected lists must be in string order to match the sorted result: ar10, c5, cl1, i11, s1, with
// c5 before cl1 because digits sort before letters.
QStringList checkedEntries(CommandsFixture &fixture)
{
    QStringList names;
    for (const QAction *action : fixture.window.menuBar()->findChildren<QAction *>())
        if (!action->menu() && action->isChecked())
            names << action->objectName();
    names.sort();
    return names;
}

// Keys reach the commands in a window that is shown, active and sees keys first.
void showForKeys(CommandsFixture &fixture)
{
    fixture.window.setKeyPreview(true);
    fixture.window.show();
    fixture.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
}

// Gives null for an unknown object name. Qt keeps ownership of the interface, so callers must not
// delete it.
QAccessibleInterface *accessible(CommandsFixture &fixture, const char *objectName)
{
    QAction *action = fixture.action(objectName);
    return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
}

} // namespace

// A row names the complete set of checked entries, so a mark too many fails just like a missing
// one. i11 and ar10 go together: both are checked while restarts are off, and choosing a period in
// either menu unchecks both.
void MenuMarksTest::checks_data()
{
    // Steps: an entry's object name, "key:<name>" for a key, "colour:<rrggbb>" or
    // "colour:cancel" for the colour dialog's next answer, "tick:<1|2|3>" for a timer's tick.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("checked");
    using L = QStringList;
    QTest::newRow("start") << L{} << L{"ar10", "cl1", "i11", "s1"};
    QTest::newRow("speed") << L{"s10"} << L{"ar10", "cl1", "i11", "s10"};
    // A lone checkable QAction flips its mark on each trigger; here the second s10 must leave the
    // mark on.
    QTest::newRow("the checked entry again") << L{"s10", "s10"} << L{"ar10", "cl1", "i11", "s10"};
    QTest::newRow("complex") << L{"c5"} << L{"ar10", "c5", "cl1", "i11", "s1"};
    // The later c3 gets no mark either: choosing a period after o1 does not turn clearing back on.
    QTest::newRow("complex after Enable") << L{"c5", "o1", "c3"} << L{"ar10", "cl1", "i11", "s1"};
    QTest::newRow("complex after Down") << L{"c5", "key:Down"} << L{"ar10", "cl1", "i11", "s1"};
    QTest::newRow("interval") << L{"i6"} << L{"cl1", "i6", "s1"};
    QTest::newRow("rapid") << L{"ar2"} << L{"ar2", "cl1", "s1"};
    QTest::newRow("rapid, then interval") << L{"ar2", "i1"} << L{"cl1", "i1", "s1"};
    QTest::newRow("restart ticks keep it") << L{"ar2", "tick:3", "tick:1"} << L{"ar2", "cl1", "s1"};
    // Two marks must go here, the restart mark of i1 and the clearing mark of c2.
    QTest::newRow("Freeze stops restarts") << L{"i1", "c2", "o2"} << L{"ar10", "cl1", "i11", "s1"};
    QTest::newRow("F6 stops restarts") << L{"ar9", "key:F6"} << L{"ar10", "cl1", "i11", "s1"};
    QTest::newRow("Display") << L{"ar9", "o7"} << L{"ar10", "cl1", "i11", "s1"};
    QTest::newRow("OFF while off") << L{"i11"} << L{"ar10", "cl1", "i11", "s1"};
    QTest::newRow("speed while frozen") << L{"o2", "s4"} << L{"ar10", "cl1", "i11", "s4"};
    QTest::newRow("black") << L{"cl2"} << L{"ar10", "cl2", "i11", "s1"};
    QTest::newRow("black, then Clear") << L{"cl2", "o6"} << L{"ar10", "cl1", "i11", "s1"};
    QTest::newRow("F9") << L{"key:F9"} << L{"ar10", "cl2", "i11", "s1"};
    QTest::newRow("a chosen colour") << L{"colour:336699", "cl3"} << L{"ar10", "cl3", "i11", "s1"};
    // The mark follows the colour and not the entry used: black picked through cl3 checks cl2.
    QTest::newRow("black chosen in the dialog")
        << L{"colour:000000", "cl3"} << L{"ar10", "cl2", "i11", "s1"};
    // A cancelled dialog leaves the mark where it was, here on cl1 and in the next row on cl2.
    QTest::newRow("colour cancelled") << L{"colour:cancel", "cl3"} << L{"ar10", "cl1", "i11", "s1"};
    QTest::newRow("F11 cancelled after black")
        << L{"cl2", "colour:cancel", "key:F11"} << L{"ar10", "cl2", "i11", "s1"};
}

// Runs the steps in order on one fixture and tells their kind by the prefix. A colour step only
// queues an answer, so it must stand before the step that opens the dialog.
void MenuMarksTest::checks()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, checked);
    CommandsFixture fixture;
    showForKeys(fixture);
    fixture.setRunning();
    for (const QString &step : steps) {
        // Gives "3" for "tick:3"; a step without a colon gives an empty argument, which the entry
        // branch does not use.
        const QString argument = step.section(':', 1);
        if (step.startsWith("key:")) {
            QTest::keyClick(&fixture.window, QKeySequence(argument)[0].key());
        } else if (step.startsWith("colour:")) {
            bool ok = false;
            // The flag, not the value, tells a colour from a cancel: "000000" parses to 0 with ok
            // true and stays black, while "cancel" is no hexadecimal number and becomes nullopt.
            const auto colour = argument.toUInt(&ok, 16);
            fixture.environment->colourAnswers.push_back(ok ? std::optional<Colour>(fromRgb(colour))
                                                            : std::nullopt);
        } else if (step.startsWith("tick:")) {
            // The order must match the digits of the tick steps: 1 is the step timer, 2 the clear
            // timer, 3 the restart timer.
            IntervalTimer *timers[] = {&fixture.animation().stepTimer(),
                                       &fixture.animation().clearTimer(),
                                       &fixture.animation().restartTimer()};
            emit timers[argument.toInt() - 1]->tick();
        } else {
            QAction *action = fixture.action(step);
            // A mistyped object name in the table stops the row here instead of being passed over.
            QVERIFY2(action, qPrintable(step));
            action->trigger();
        }
    }
    QCOMPARE(checkedEntries(fixture), checked);
    // The accessibility interface reports the same.
    for (QAction *action : fixture.window.menuBar()->findChildren<QAction *>()) {
        if (action->menu())
            continue;
        QAccessibleInterface *entry = QAccessible::queryAccessibleInterface(action);
        QVERIFY(entry);
        QCOMPARE(entry->state().checked, checked.contains(action->objectName()));
    }
}

// The row names are object names, which descriptions() uses to find the entry. The expected unit
// varies: 500 ms in Speed, 3 seconds in Interval, 0.1 s in Rapid, and plain "second" for a period
// of one second.
void MenuMarksTest::descriptions_data()
{
    QTest::addColumn<QString>("description");
    QTest::newRow("s1") << "a batch every 1 ms";
    QTest::newRow("s7") << "a batch every 250 ms";
    QTest::newRow("s10") << "a batch every 500 ms";
    QTest::newRow("c1") << "clears every second";
    QTest::newRow("c4") << "clears every 200 ms";
    QTest::newRow("c10") << "clears every 10 ms";
    QTest::newRow("i1") << "restarts every 3 seconds";
    QTest::newRow("i10") << "restarts every 60 seconds";
    QTest::newRow("ar1") << "restarts every 0.1 s";
    QTest::newRow("ar6") << "restarts every second";
    QTest::newRow("ar9") << "restarts every 1.6 s";
}

void MenuMarksTest::descriptions()
{
    QFETCH(QString, description);
    CommandsFixture fixture;
    QAction *action = fixture.action(QTest::currentDataTag());
    QVERIFY(action);
    QAccessibleInterface *entry = QAccessible::queryAccessibleInterface(action);
    QVERIFY(entry);
    QCOMPARE(entry->role(), QAccessible::MenuItem);
    QCOMPARE(entry->text(QAccessible::Name), action->text());
    QCOMPARE(entry->text(QAccessible::Description), description);
    QVERIFY(entry->state().checkable);
    // Sighted users see the same words as the entry's tooltip.
    QCOMPARE(action->toolTip(), description);
}

// Finds the entries by a digit in their visible text rather than by a list of names, so a numbered
// entry added later is checked as well.
void MenuMarksTest::everyNumberedEntryIsDescribed()
{
    CommandsFixture fixture;
    int numbered = 0;
    for (QAction *action : fixture.window.menuBar()->findChildren<QAction *>()) {
        if (action->menu() || !action->text().contains(QRegularExpression("[0-9]")))
            continue;
        ++numbered;
        QAccessibleInterface *entry = QAccessible::queryAccessibleInterface(action);
        QVERIFY(entry);
        const QString words = entry->text(QAccessible::Description);
        // The anchors make the whole description fit: "restarts every 0.1 s" and "clears every
        // second" pass, but a description with a note appended would not.
        QVERIFY2(QRegularExpression("^(a batch|clears|restarts) every (second|[0-9.]+ (ms|s|"
                                    "seconds))$")
                     .match(words)
                     .hasMatch(),
                 qPrintable(action->objectName() + ": " + words));
    }
    // The count of 38 also keeps the test from passing when the loop finds no entries.
    QCOMPARE(numbered, 10 + 10 + 9 + 9); // Speed, Complex, Interval, Rapid
}

void MenuMarksTest::complexEntriesSayWhenClearingIsOff()
{
    CommandsFixture fixture;
    showForKeys(fixture);
    fixture.setRunning();
    // The same interface is asked before and after the key, so it has to report the current state
    // and not a copy from when it was fetched.
    QAccessibleInterface *entry = accessible(fixture, "c1");
    QVERIFY(entry);
    fixture.action("c1")->trigger();
    QVERIFY(entry->state().checked);
    QCOMPARE(entry->text(QAccessible::Description), QString("clears every second"));

    QTest::keyClick(&fixture.window, Qt::Key_Down); // clearing off for the rest of the run
    QVERIFY(!entry->state().checked);
    QCOMPARE(entry->text(QAccessible::Description),
             QString("clears every second; automatic clearing is off for the rest of the run"));
    fixture.action("c1")->trigger();
    QVERIFY(!entry->state().checked);
    QCOMPARE(fixture.animation().clearTimer().interval(), 1000); // the entry still sets the period
}

void MenuMarksTest::pressThroughAccessibility()
{
    CommandsFixture fixture;
    fixture.setRunning();
    QAccessibleInterface *slowest = accessible(fixture, "s10");
    QVERIFY(slowest && slowest->actionInterface());
    QCOMPARE(slowest->actionInterface()->actionNames(),
             QStringList(QAccessibleActionInterface::pressAction()));
    slowest->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The entry runs once the screen reader's call has returned.
    QCOMPARE(fixture.animation().stepTimer().interval(), 1);
    // Waiting runs the event loop, which lets the deferred press happen; 500 ms is the period s10
    // describes.
    QTRY_COMPARE(fixture.animation().stepTimer().interval(), 500);
    QVERIFY(slowest->state().checked);
    QVERIFY(!accessible(fixture, "s1")->state().checked);

    // A shortcut reaches the screen reader as the Press action's key.
    QAccessibleInterface *white = accessible(fixture, "cl1");
    QVERIFY(white && white->actionInterface());
    // Compared as native text because the spelling of shortcuts depends on the platform.
    QCOMPARE(
        white->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
        QStringList(QKeySequence(Qt::Key_F8).toString(QKeySequence::NativeText)));
    QCOMPARE(accessible(fixture, "h1")->text(QAccessible::Name), QString("About"));
}

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included at the end
// for the test to link.
QTEST_MAIN(MenuMarksTest)
#include "test_menumarks.moc"
