// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandsfixture.h"
#include "menutable.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>

using namespace prismora;

// Compares the window's menu bar with literal lists of titles and access letters and with the rows
// of menuTable(). Each test builds its own CommandsFixture, so no window state passes from one
// test or data row to the next. entries() goes from the table to the window and takes the row name
// as the object name to look for, so it cannot notice an entry the table lacks.
// everyEntryIsListed() closes that gap by comparing the totals. The last two tests show the
// window, because popups and layout need it on screen.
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

// Keeps the order of the menu bar, one item per title. A title without a menu gives a null item,
// so the caller has to check before it uses one.
QList<QMenu *> menus(MainWindow &window)
{
    QList<QMenu *> list;
    for (QAction *title : window.menuBar()->actions())
        list.append(title->menu());
    return list;
}

} // namespace

void MenuBarTest::menuTitles()
{
    CommandsFixture fixture;
    const QList<QMenu *> list = menus(fixture.window);
    const QStringList names = {"mnuinstellingen", "s0", "c0", "i0", "cl0", "ar0", "h0"};
    const QStringList captions = {"&Options",    "&Speed", "&Complex", "&Interval",
                                  "&BackGround", "&Rapid", "&Help"};
    // The size has to be checked first: the loop indexes names and captions by the window's count,
    // and an eighth menu would read past their end.
    QCOMPARE(list.size(), 7);
    for (int i = 0; i < list.size(); ++i) {
        QVERIFY(list[i]);
        QCOMPARE(list[i]->objectName(), names[i]);
        QCOMPARE(list[i]->title(), captions[i]);
    }
}

// The menu bar holds the product's menu table as it stands: each entry in its menu at its place,
// with its object name, caption and shortcut. What the table itself says is held apart from it:
// the captions, access letters and shortcuts by the manual (test_manual), what each entry does
// by the command model (test_commandsequences).
void MenuBarTest::entries_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    for (const Menu &menu : menuTable()) {
        // Positions count from 0 again in each menu, to match the index into that menu's own
        // actions().
        int position = 0;
        for (const MenuEntry &entry : menu.entries)
            QTest::newRow(qPrintable(entry.objectName))
                << menu.objectName << position++ << entry.caption << entry.shortcut;
    }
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
    // A failed check leaves the function here, so at() below never gets an index out of range.
    QVERIFY(position < owner->actions().size());
    QAction *entry = owner->actions().at(position);
    QCOMPARE(entry->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(entry->text(), caption);
    QCOMPARE(entry->shortcut(), shortcut);
    QVERIFY(entry->isEnabled());
    // Compares pointers: the fixture's lookup by name must give the very action that sits in the
    // menu, not another one of the same name.
    QCOMPARE(fixture.action(QTest::currentDataTag()), entry);
}

void MenuBarTest::everyEntryIsListed()
{
    CommandsFixture fixture;
    qsizetype count = 0;
    // QMenu::actions() includes separators, so one that the table does not list would also make
    // the totals differ.
    for (QMenu *menu : menus(fixture.window))
        count += menu->actions().size();
    qsizetype listed = 0;
    for (const Menu &menu : menuTable())
        listed += menu.entries.size();
    QCOMPARE(count, listed);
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
    // Qt matches access letters for the active window only, so a key sent before activation could
    // be lost.
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
    QTest::keyClick(&fixture.window, letter, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), menu);
    QApplication::activePopupWidget()->close();
}

void MenuBarTest::clientAreaBelowMenuBarKeepsDesignSize()
{
    CommandsFixture fixture;
    fixture.window.resizeToDesignSize();
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    const double dpi = fixture.window.logicalDpiX();
    // At 96 dpi this gives 8880 * 96 / 1440 = 592 by 8310 * 96 / 1440 = 554 pixels. The horizontal
    // dpi serves both directions.
    const QSize expected(qRound(8880 * dpi / 1440), qRound(8310 * dpi / 1440));
    // The size of the view is compared, not that of the window, so the height of the menu bar must
    // not be taken out of it. The check retries because the layout may settle after the window is
    // exposed.
    QTRY_COMPARE(fixture.window.view().size(), expected);
    QVERIFY(fixture.window.menuBar()->isVisible());
}

QTEST_MAIN(MenuBarTest)
#include "test_menubar.moc"
