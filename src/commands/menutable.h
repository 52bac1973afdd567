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

// One menu entry: its object name, caption ("&" marks the access letter), shortcut and command.
struct MenuEntry
{
    QString objectName;
    QString caption;
    QKeySequence shortcut;
    std::function<void(MenuCommands &)> action;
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
