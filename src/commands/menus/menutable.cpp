// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "menutable.h"

#include "menucommands.h"
#include "menumarks.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace prismora {

namespace {

// An entry of the Speed, Complex, Interval or Rapid menu: a period in milliseconds.
struct TimedEntry
{
    // Serves as the object name of the finished action, so it has to be distinct for a lookup by
    // name to find the right entry.
    const char *objectName;
    // The label shown, which need not state the period: "09" in the Speed menu means 40 ms.
    const char *caption;
    int ms;
};

// A higher caption means a shorter period, from 500 ms at "01" down to 1 ms at "10".
constexpr TimedEntry SpeedEntries[] = {
    {"s1", "10", 1},   {"s2", "09", 40},  {"s3", "08", 80},  {"s4", "07", 120}, {"s5", "06", 160},
    {"s6", "05", 200}, {"s7", "04", 250}, {"s8", "03", 300}, {"s9", "02", 400}, {"s10", "01", 500},
};

// A higher caption clears more often here: "10" waits 1000 ms between clearings and "100" only 10
// ms.
constexpr TimedEntry ComplexEntries[] = {
    {"c1", "10", 1000}, {"c2", "20", 800}, {"c3", "30", 600}, {"c4", "40", 200}, {"c5", "50", 100},
    {"c6", "60", 80},   {"c7", "70", 60},  {"c8", "80", 40},  {"c9", "90", 20},  {"c10", "100", 10},
};

constexpr TimedEntry IntervalEntries[] = {
    {"i1", "03Sec", 3000},  {"i2", "05Sec", 5000},  {"i4", "08Sec", 8000},
    {"i5", "10Sec", 10000}, {"i6", "15Sec", 15000}, {"i7", "20Sec", 20000},
    {"i8", "30Sec", 30000}, {"i9", "45Sec", 45000}, {"i10", "60sec", 60000},
};

// These periods run from 100 to 1600 ms, all below the 3000 ms at which IntervalEntries begins.
// The two menus share one timer and one kind of mark, and as no period occurs in both, a period in
// force matches an entry in just one of them.
constexpr TimedEntry RapidEntries[] = {
    {"ar1", "003sec", 100},  {"ar2", "005Sec", 200},  {"ar3", "010sec", 400},
    {"ar4", "015Sec", 600},  {"ar5", "020Sec", 800},  {"ar6", "025Sec", 1000},
    {"ar7", "030Sec", 1200}, {"ar8", "040Sec", 1400}, {"ar9", "050Sec", 1600},
};

// A period in words, as a screen reader says it: "second", "3 seconds", "0.4 s", "40 ms".
QString period(int ms, bool inSeconds)
{
    // This test comes first because the text follows "every": 1000 ms gives "every second" in both
    // styles, where the later tests would give "1 seconds" or "1000 ms".
    if (ms == 1000)
        return QStringLiteral("second");
    if (inSeconds && ms % 1000 == 0)
        return QStringLiteral("%1 seconds").arg(ms / 1000);
    // What is left is not a whole number of seconds. The division is done in floating point to
    // keep the fraction: 400 gives "0.4 s" and 1200 gives "1.2 s".
    if (inSeconds)
        return QStringLiteral("%1 s").arg(QString::number(ms / 1000.0));
    return QStringLiteral("%1 ms").arg(ms);
}

// The entries of one timed menu: each sets a period (the setter) and is checked while that
// period is in force (the mark); what it does reads "<what> every <period>".
template <size_t N>
QList<MenuEntry> timedEntries(const TimedEntry (&entries)[N], void (MenuCommands::*set)(int),
                              EntryMark::Kind mark, const char *what, bool inSeconds)
{
    // The array is taken by reference so that its length N is deduced and a table can grow without
    // a count to update. With SpeedEntries, "s2" becomes an entry that calls setStepInterval(40),
    // carries the mark value 40 and reads "a batch every 40 ms".
    QList<MenuEntry> list;
    for (const TimedEntry &entry : entries) {
        // Copied so that the stored function holds the number itself and does not depend on the
        // loop's reference.
        const int ms = entry.ms;
        list.append(
            {QString::fromLatin1(entry.objectName), QString::fromLatin1(entry.caption),
             QKeySequence(), [set, ms](MenuCommands &commands) { (commands.*set)(ms); },
             EntryMark{mark, ms},
             QStringLiteral("%1 every %2").arg(QLatin1String(what), period(ms, inSeconds))});
    }
    return list;
}

// Builds an entry for a command that takes no argument. The command is kept as a member pointer
// and gets its object only when the entry runs, so the table is tied to no particular
// MenuCommands. The mark's value is 0 because these kinds compare with no period.
MenuEntry entry(const char *objectName, const char *caption, QKeySequence shortcut,
                void (MenuCommands::*command)(), EntryMark::Kind mark = EntryMark::Kind::None,
                const char *description = "")
{
    return {QString::fromLatin1(objectName),
            QString::fromLatin1(caption),
            shortcut,
            [command](MenuCommands &commands) { (commands.*command)(); },
            {mark, 0},
            QString::fromLatin1(description)};
}

// The OFF entries of Interval and Rapid: checked while no restart is due.
MenuEntry offEntry(const char *objectName)
{
    // Both OFF entries share the command and the mark, so they are checked together. Only the
    // object name tells them apart.
    return entry(objectName, "OFF", QKeySequence(), &MenuCommands::stopAndDraw,
                 EntryMark::Kind::RestartOff,
                 "no automatic restart; choosing it also stops automatic clearing and resumes");
}

QList<Menu> makeMenuTable()
{
    using C = MenuCommands;
    // An empty key sequence, which gives an action no shortcut.
    const QKeySequence none;
    QList<Menu> menus;
    menus.append({"mnuinstellingen",
                  "&Options",
                  {
                      entry("o1", "Enable", Qt::Key_F1, &C::Enable),
                      entry("o2", "Freeze", Qt::Key_F2, &C::Freeze),
                      entry("o6", "Clear", Qt::Key_F3, &C::Clear),
                      entry("o3", "Save", Qt::Key_F4, &C::SavePictureCommand),
                      entry("o4", "Freeze", Qt::Key_F5, &C::Freeze),
                      entry("o5", "Reset", Qt::Key_F6, &C::Reset),
                      entry("o7", "Display", none, &C::Display),
                      entry("o8", "Mixer", none, &C::Mixer),
                      entry("mnuend", "Exit", none, &C::Exit),
                  }});
    using M = EntryMark::Kind;
    // Speed and Complex have no OFF entry and spell their periods in milliseconds, except for a
    // full second.
    menus.append(
        {"s0", "&Speed",
         timedEntries(SpeedEntries, &C::setStepInterval, M::StepInterval, "a batch", false)});
    menus.append(
        {"c0", "&Complex",
         timedEntries(ComplexEntries, &C::setClearInterval, M::ClearInterval, "clears", false)});
    Menu interval{
        "i0", "&Interval",
        timedEntries(IntervalEntries, &C::setRestartInterval, M::RestartPeriod, "restarts", true)};
    // Added after the timed entries, so OFF stands last in the menu. It has no period and cannot
    // come from timedEntries().
    interval.entries.append(offEntry("i11"));
    menus.append(interval);
    menus.append({"cl0",
                  "&BackGround",
                  {
                      entry("cl4", "Clear", Qt::Key_F7, &C::Clear),
                      entry("cl1", "White", Qt::Key_F8, &C::White, M::WhiteBack),
                      entry("cl2", "Black", Qt::Key_F9, &C::Black, M::BlackBack),
                      entry("cl3", "Color", Qt::Key_F11, &C::ChooseColour, M::OtherBack,
                            "chooses a background colour"),
                  }});
    Menu rapid{"ar0", "&Rapid",
               timedEntries(RapidEntries, &C::setRapidRestartInterval, M::RestartPeriod, "restarts",
                            true)};
    rapid.entries.append(offEntry("ar10"));
    menus.append(rapid);
    menus.append({"h0",
                  "&Help",
                  {
                      entry("h3", "UpComing", none, &C::UpComing),
                      entry("h2", "Website", none, &C::Website),
                      entry("h1", "&About", none, &C::About),
                  }});
    return menus;
}

} // namespace

const QList<Menu> &menuTable()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // The language makes this first construction happen once even if several threads call at the
    // same time.
    static const QList<Menu> table = makeMenuTable();
    return table;
}

void buildMenuBar(QMenuBar &bar, MenuCommands &commands)
{
    // Menus and entries are added in table order, which is therefore the order on screen. Calling
    // this twice on one bar would add every menu a second time.
    for (const Menu &menuRow : menuTable()) {
        QMenu *menu = bar.addMenu(menuRow.caption);
        menu->setObjectName(menuRow.objectName);
        // A menu shows up in the bar through an action of its own, so both objects get the name
        // and either can be found by it.
        menu->menuAction()->setObjectName(menuRow.objectName);
        for (const MenuEntry &item : menuRow.entries) {
            QAction *action = menu->addAction(item.caption);
            action->setObjectName(item.objectName);
            action->setShortcut(item.shortcut);
            // Only described entries get a description, and tooltips are switched on only for a
            // menu that has one, since a QMenu does not show its actions' tooltips by default.
            if (!item.description.isEmpty()) {
                setEntryDescription(*action, item.description);
                menu->setToolTipsVisible(true);
            }
            // The function is copied into the connection, while the commands are held by
            // reference. With the menu as context, the connection is gone once the menu is
            // destroyed.
            const auto run = item.action;
            QObject::connect(action, &QAction::triggered, menu,
                             [run, &commands] { run(commands); });
        }
    }
}

} // namespace prismora
