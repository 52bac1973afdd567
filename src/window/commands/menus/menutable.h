// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QMenuBar;

namespace prismora {

class MenuCommands;

// The state a checkable entry stands for: it is checked while that state is in force.
struct EntryMark
{
    enum class Kind {
        None,          // not checkable
        StepInterval,  // the step timer has this interval
        ClearInterval, // the clear timer is on with this interval
        RestartPeriod, // the restart timer counts with this interval
        RestartOff,    // the restart timer does not count
        WhiteBack,
        BlackBack,
        OtherBack, // a background neither white nor black
    };
    Kind kind = Kind::None;
    int ms = 0;
};

// One menu entry: its object name, caption ("&" marks the access letter), shortcut and command,
// what it marks when checkable, and what it does in words where the caption does not say it
// (empty otherwise).
struct MenuEntry
{
    QString objectName;
    QString caption;
    QKeySequence shortcut;
    std::function<void(MenuCommands &)> action;
    EntryMark mark = {};
    QString description = {};
};

// One menu of the menu bar: its title's object name and caption, and its entries in order.
struct Menu
{
    QString objectName;
    QString caption;
    QList<MenuEntry> entries;
};

// The seven menus of the menu bar, in order.
const QList<Menu> &menuTable();

// Fills the menu bar from the table; each entry runs its command on the given commands, which
// must outlive the menu bar.
void buildMenuBar(QMenuBar &bar, MenuCommands &commands);

} // namespace prismora
