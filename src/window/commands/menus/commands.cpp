// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands.h"

#include "accessibleentry.h"
#include "keyboardcommands.h"
#include "mainwindow.h"
#include "menucommands.h"
#include "menumarks.h"
#include "menutable.h"
#include "qtenvironment.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace prismora {

namespace {

// Keeps the environment and the commands alive as long as the window.
class CommandSet : public QObject
{
public:
    CommandSet(MainWindow &window, std::unique_ptr<Environment> environment)
        : QObject(&window), m_environment(std::move(environment)),
          m_commands(window.animation(), *m_environment)
    {
        setObjectName("commands");
    }

    MenuCommands &commands() { return m_commands; }

private:
    std::unique_ptr<Environment> m_environment;
    MenuCommands m_commands;
};

} // namespace

MenuCommands &installCommands(MainWindow &window, std::unique_ptr<Environment> environment)
{
    if (!environment)
        environment = std::make_unique<QtEnvironment>(&window);
    auto *set = new CommandSet(window, std::move(environment));
    installAccessibleEntries();
    buildMenuBar(*window.menuBar(), set->commands());
    // The entries' shortcuts belong to the window too, so that they work while the menu bar is
    // hidden (full screen).
    for (QAction *menu : window.menuBar()->actions())
        if (menu->menu())
            window.addActions(menu->menu()->actions());
    new MenuMarks(*window.menuBar(), window.animation(), set);
    auto *keys = new KeyboardCommands(window, set->commands(), set);
    qApp->installEventFilter(keys);
    return set->commands();
}

} // namespace prismora
