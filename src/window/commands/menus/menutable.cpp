// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "menutable.h"

#include "animation.h"
#include "menucommands.h"
#include "menumarks.h"
#include "timedentries.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace prismora {

namespace {

// A period in words, as a screen reader says it: "second", "3 seconds", "0.4 s", "40 ms".
QString period(int ms, bool inSeconds)
{
    // Comes before the unit is looked at, so 1000 reads "every second" in all the timed menus and
    // not "1 seconds" or "1000 ms".
    if (ms == 1000)
        return QStringLiteral("second");
    // Whole seconds only: 3000 gives "3 seconds", while 1500 leaves a remainder of 500 and falls
    // through to "1.5 s".
    if (inSeconds && ms % 1000 == 0)
        return QStringLiteral("%1 seconds").arg(ms / 1000);
    // Dividing by 1000.0 keeps the fraction, which an integer division would drop: 400 gives "0.4
    // s", not "0 s".
    if (inSeconds)
        return QStringLiteral("%1 s").arg(QString::number(ms / 1000.0));
    // Menus that count in milliseconds keep that unit for larger values too, so 2000 reads "2000
    // ms".
    return QStringLiteral("%1 ms").arg(ms);
}

// The entries of one timed menu: each sets a period (the animation's setter) and is checked
// while that period is in force (the mark); what it does reads "<what> every <period>".
QList<MenuEntry> menuEntries(TimedMenu menu, void (Animation::*set)(int), EntryMark::Kind mark,
                             const char *what, bool inSeconds)
{
    QList<MenuEntry> list;
    for (const TimedEntry &entry : timedEntries(menu)) {
        // Copied so that the command holds the number itself and no reference to the loop's entry.
        // The same value goes to the setter, the mark and the description, which keeps the three
        // in step.
        const int ms = entry.ms;
        list.append(
            {QString::fromLatin1(entry.objectName), QString::fromLatin1(entry.caption),
             QKeySequence(), [set, ms](MenuCommands &commands) { (commands.animation().*set)(ms); },
             EntryMark{mark, ms},
             QStringLiteral("%1 every %2").arg(QLatin1String(what), period(ms, inSeconds))});
    }
    return list;
}

// What an entry's command is called on: the commands themselves, or the animation whose
// operation it is.
template <typename Receiver> Receiver &receiverOf(MenuCommands &commands);
// entry() deduces the receiver from the member pointer it is given, so &C::Clear is called on the
// commands. Only the two specialisations here exist; a member of another class would compile but
// fail to link.
template <> MenuCommands &receiverOf(MenuCommands &commands)
{
    return commands;
}
// For example, &A::Freeze makes the receiver Animation and is called on commands.animation().
template <> Animation &receiverOf(MenuCommands &commands)
{
    return commands.animation();
}

template <typename Receiver>
MenuEntry entry(const char *objectName, const char *caption, QKeySequence shortcut,
                void (Receiver::*command)(), EntryMark::Kind mark = EntryMark::Kind::None,
                const char *description = "")
{
    // The receiver is looked up when the entry runs, not when the table is built, so the table
    // holds no MenuCommands object. The mark's period is 0 here: kinds that compare a period must
    // come from menuEntries instead.
    return {QString::fromLatin1(objectName),
            QString::fromLatin1(caption),
            shortcut,
            [command](MenuCommands &commands) { (receiverOf<Receiver>(commands).*command)(); },
            {mark, 0},
            QString::fromLatin1(description)};
}

// The OFF entries of Interval and Rapid: checked while no restart is due.
MenuEntry offEntry(const char *objectName)
{
    // Both OFF entries run the same command and carry the same mark, so they are checked and
    // unchecked together; only their object names differ.
    return entry(objectName, "OFF", QKeySequence(), &Animation::restartOff,
                 EntryMark::Kind::RestartOff,
                 "no automatic restart; choosing it also stops automatic clearing and resumes");
}

QList<Menu> makeMenuTable()
{
    using C = MenuCommands;
    using A = Animation;
    // An empty key sequence gives an entry no shortcut.
    const QKeySequence none;
    QList<Menu> menus;
    // Freeze is listed twice, under F2 and F5, with the same command; the object names o2 and o4
    // tell the entries apart. The names do not follow the menu order, and lookups go by name, not
    // by position.
    menus.append({"mnuinstellingen",
                  "&Options",
                  {
                      entry("o1", "Enable", Qt::Key_F1, &A::Enable),
                      entry("o2", "Freeze", Qt::Key_F2, &A::Freeze),
                      entry("o6", "Clear", Qt::Key_F3, &C::Clear),
                      entry("o3", "Save", Qt::Key_F4, &C::SavePictureCommand),
                      entry("o4", "Freeze", Qt::Key_F5, &A::Freeze),
                      entry("o5", "Reset", Qt::Key_F6, &A::Reset),
                      entry("o7", "Display", none, &C::Display),
                      entry("o8", "Mixer", none, &C::Mixer),
                      entry("mnuend", "Exit", none, &C::Exit),
                  }});
    using M = EntryMark::Kind;
    // The flag false selects milliseconds: a period of 40 is described as "a batch every 40 ms".
    menus.append(
        {"s0", "&Speed",
         menuEntries(TimedMenu::Speed, &A::setStepInterval, M::StepInterval, "a batch", false)});
    menus.append(
        {"c0", "&Complex",
         menuEntries(TimedMenu::Complex, &A::setClearInterval, M::ClearInterval, "clears", false)});
    // Kept in a variable so that OFF can be added after the periods, as the last entry.
    Menu interval{"i0", "&Interval",
                  menuEntries(TimedMenu::Interval, &A::setRestartInterval, M::RestartPeriod,
                              "restarts", true)};
    interval.entries.append(offEntry(IntervalOffName));
    menus.append(interval);
    // The first entry is a plain command without a mark. The other three cover every possible
    // background, so one of them is always in force.
    menus.append({"cl0",
                  "&BackGround",
                  {
                      entry("cl4", "Clear", Qt::Key_F7, &C::Clear),
                      entry("cl1", "White", Qt::Key_F8, &C::White, M::WhiteBack),
                      entry("cl2", "Black", Qt::Key_F9, &C::Black, M::BlackBack),
                      entry("cl3", "Color", Qt::Key_F11, &C::ChooseColour, M::OtherBack,
                            "chooses a background colour"),
                  }});
    // Has the same mark kind as Interval but another setter. Both menus read the one restart
    // timer, so a period chosen in either can change the marks in both.
    Menu rapid{"ar0", "&Rapid",
               menuEntries(TimedMenu::Rapid, &A::setRapidRestartInterval, M::RestartPeriod,
                           "restarts", true)};
    rapid.entries.append(offEntry(RapidOffName));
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
    // Built once, at the first call, and kept until the program ends, so the returned reference
    // stays valid and building the bar and marking it work from the same rows.
    static const QList<Menu> table = makeMenuTable();
    return table;
}

void buildMenuBar(QMenuBar &bar, MenuCommands &commands)
{
    for (const Menu &menuRow : menuTable()) {
        QMenu *menu = bar.addMenu(menuRow.caption);
        // MenuMarks finds the menu by this name; without it the menu's entries would get no check
        // marks.
        menu->setObjectName(menuRow.objectName);
        // The title's action is an object of its own and does not take the menu's name by itself.
        menu->menuAction()->setObjectName(menuRow.objectName);
        for (const MenuEntry &item : menuRow.entries) {
            QAction *action = menu->addAction(item.caption);
            // The name by which MenuMarks pairs the action with its table row, so it must be
            // unique within the menu.
            action->setObjectName(item.objectName);
            action->setShortcut(item.shortcut);
            if (!item.description.isEmpty()) {
                setEntryDescription(*action, item.description);
                // Qt menus hide tooltips by default. The switch is for the whole menu, so one
                // described entry turns it on for its neighbours, whose tooltips fall back to
                // their captions.
                menu->setToolTipsVisible(true);
            }
            // The function is copied into the connection, while the commands are only referred to.
            const auto run = item.action;
            // With the menu as context, the connection ends when the menu is destroyed. The lambda
            // ignores the checked flag of triggered, so a command runs the same whether the click
            // checked or unchecked its entry.
            QObject::connect(action, &QAction::triggered, menu,
                             [run, &commands] { run(commands); });
        }
    }
}

} // namespace prismora
