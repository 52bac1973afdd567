// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandsfixture.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>

using namespace prismora;

// Checks a MainWindow's menu bar against fixed expectations: menu names and captions, each entry's
// place, caption and shortcut, the Alt letters, and the size of the view under the bar. Qt Test
// runs a slot with the suffix _data first, and its partner then runs once per row of that table.
// One list of expected entries feeds both the per-entry test and the total count. Each test builds
// its own CommandsFixture, so no window state passes from one test or row to the next.
class MenuBarTest : public QObject
{
    Q_OBJECT
private slots:
    void menuTitles();
    void entries_data();
    void entries();
    void everyEntryIsListed();
    void accessLetterOpensItsMenu_data();
    void accessLetterOpensItsMenu();
    void clientAreaBelowMenuBarKeepsDesignSize();
};

namespace {

// Follows the order of the bar's titles. A title without a menu adds a null pointer, so positions
// in the list still match the bar.
QList<QMenu *> menus(MainWindow &window)
{
    QList<QMenu *> list;
    for (QAction *title : window.menuBar()->actions())
        list.append(title->menu());
    return list;
}

struct Row
{
    const char *menu;
    const char *name;
    const char *caption;
    // An empty sequence means the entry must have no shortcut.
    QKeySequence shortcut;
};

// Every entry in menu order.
const QList<Row> &expectedEntries()
{
    // Order matters within a menu, because an entry's expected position is counted from its rows.
    // Names also serve as test row tags, so keep them unique.
    static const QList<Row> rows = {
        {"mnuinstellingen", "o1", "Enable", Qt::Key_F1},
        {"mnuinstellingen", "o2", "Freeze", Qt::Key_F2},
        {"mnuinstellingen", "o6", "Clear", Qt::Key_F3},
        {"mnuinstellingen", "o3", "Save", Qt::Key_F4},
        {"mnuinstellingen", "o4", "Freeze", Qt::Key_F5},
        {"mnuinstellingen", "o5", "Reset", Qt::Key_F6},
        {"mnuinstellingen", "o7", "Display", {}},
        {"mnuinstellingen", "o8", "Mixer", {}},
        {"mnuinstellingen", "mnuend", "Exit", {}},
        {"s0", "s1", "10", {}},
        {"s0", "s2", "09", {}},
        {"s0", "s3", "08", {}},
        {"s0", "s4", "07", {}},
        {"s0", "s5", "06", {}},
        {"s0", "s6", "05", {}},
        {"s0", "s7", "04", {}},
        {"s0", "s8", "03", {}},
        {"s0", "s9", "02", {}},
        {"s0", "s10", "01", {}},
        {"c0", "c1", "10", {}},
        {"c0", "c2", "20", {}},
        {"c0", "c3", "30", {}},
        {"c0", "c4", "40", {}},
        {"c0", "c5", "50", {}},
        {"c0", "c6", "60", {}},
        {"c0", "c7", "70", {}},
        {"c0", "c8", "80", {}},
        {"c0", "c9", "90", {}},
        {"c0", "c10", "100", {}},
        {"i0", "i1", "03Sec", {}},
        {"i0", "i2", "05Sec", {}},
        {"i0", "i4", "08Sec", {}},
        {"i0", "i5", "10Sec", {}},
        {"i0", "i6", "15Sec", {}},
        {"i0", "i7", "20Sec", {}},
        {"i0", "i8", "30Sec", {}},
        {"i0", "i9", "45Sec", {}},
        {"i0", "i10", "60sec", {}},
        {"i0", "i11", "OFF", {}},
        {"cl0", "cl4", "Clear", Qt::Key_F7},
        {"cl0", "cl1", "White", Qt::Key_F8},
        {"cl0", "cl2", "Black", Qt::Key_F9},
        {"cl0", "cl3", "Color", Qt::Key_F11},
        {"ar0", "ar1", "003sec", {}},
        {"ar0", "ar2", "005Sec", {}},
        {"ar0", "ar3", "010sec", {}},
        {"ar0", "ar4", "015Sec", {}},
        {"ar0", "ar5", "020Sec", {}},
        {"ar0", "ar6", "025Sec", {}},
        {"ar0", "ar7", "030Sec", {}},
        {"ar0", "ar8", "040Sec", {}},
        {"ar0", "ar9", "050Sec", {}},
        {"ar0", "ar10", "OFF", {}},
        {"h0", "h3", "UpComing", {}},
        {"h0", "h2", "Website", {}},
        {"h0", "h1", "&About", {}},
    };
    return rows;
}

} // namespace

void MenuBarTest::menuTitles()
{
    CommandsFixture fixture;
    const QList<QMenu *> list = menus(fixture.window);
    const QStringList names = {"mnuinstellingen", "s0", "c0", "i0", "cl0", "ar0", "h0"};
    const QStringList captions = {"&Options",    "&Speed", "&Complex", "&Interval",
                                  "&BackGround", "&Rapid", "&Help"};
    // QCOMPARE leaves the test on failure, so the loop never indexes past the seven names and
    // captions.
    QCOMPARE(list.size(), 7);
    for (int i = 0; i < list.size(); ++i) {
        QVERIFY(list[i]);
        QCOMPARE(list[i]->objectName(), names[i]);
        QCOMPARE(list[i]->title(), captions[i]);
    }
}

void MenuBarTest::entries_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    // Counts per menu, starting from 0 when a menu is first met: cl4 gets position 0 in cl0, cl1
    // gets 1, and s1 starts at 0 again in s0.
    QHash<QString, int> positions;
    for (const Row &row : expectedEntries())
        QTest::newRow(row.name) << row.menu << positions[row.menu]++ << row.caption << row.shortcut;
}

void MenuBarTest::entries()
{
    QFETCH(QString, menu);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    CommandsFixture fixture;
    QMenu *owner = fixture.window.menuBar()->findChild<QMenu *>(menu);
    QVERIFY(owner);
    // Guards the at() below, which must not be given an index out of range.
    QVERIFY(position < owner->actions().size());
    QAction *entry = owner->actions().at(position);
    QCOMPARE(entry->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(entry->text(), caption);
    QCOMPARE(entry->shortcut(), shortcut);
    QVERIFY(entry->isEnabled());
    // Compares pointers: looking the entry up by name must give the same action as looking it up
    // by position.
    QCOMPARE(fixture.action(QTest::currentDataTag()), entry);
}

void MenuBarTest::everyEntryIsListed()
{
    CommandsFixture fixture;
    // The per-entry rows would still pass if a menu had an extra action at its end. The total
    // catches that, and separators count too, being actions.
    qsizetype count = 0;
    for (QMenu *menu : menus(fixture.window))
        count += menu->actions().size();
    QCOMPARE(count, expectedEntries().size());
}

void MenuBarTest::accessLetterOpensItsMenu_data()
{
    QTest::addColumn<Qt::Key>("letter");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+O") << Qt::Key_O << "mnuinstellingen";
    QTest::newRow("Alt+S") << Qt::Key_S << "s0";
    QTest::newRow("Alt+C") << Qt::Key_C << "c0";
    QTest::newRow("Alt+I") << Qt::Key_I << "i0";
    QTest::newRow("Alt+B") << Qt::Key_B << "cl0";
    QTest::newRow("Alt+R") << Qt::Key_R << "ar0";
    QTest::newRow("Alt+H") << Qt::Key_H << "h0";
}

void MenuBarTest::accessLetterOpensItsMenu()
{
    QFETCH(Qt::Key, letter);
    QFETCH(QString, menu);
    CommandsFixture fixture;
    fixture.window.show();
    fixture.window.activateWindow();
    // Qt matches a menu's Alt letter only in the active window, so the key must wait for
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
    QTest::keyClick(&fixture.window, letter, Qt::AltModifier);
    // Polls, since the popup may open only after further events are handled.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), menu);
    // The active popup is application-wide, so none is left open for the next row.
    QApplication::activePopupWidget()->close();
}

void MenuBarTest::clientAreaBelowMenuBarKeepsDesignSize()
{
    CommandsFixture fixture;
    fixture.window.resizeToDesignSize();
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    const double dpi = fixture.window.logicalDpiX();
    // Scales design units to pixels by the horizontal DPI, for both sides. At 96 DPI this gives
    // 592 by 554.
    const QSize expected(qRound(8880 * dpi / 1440), qRound(8310 * dpi / 1440));
    // Measures the view, not the window, so the menu bar's height must come on top of the design
    // size. It retries because a resize can settle after the window is shown.
    QTRY_COMPARE(fixture.window.view().size(), expected);
    QVERIFY(fixture.window.menuBar()->isVisible());
}

QTEST_MAIN(MenuBarTest)
#include "test_menubar.moc"
