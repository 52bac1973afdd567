// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

namespace prismora {

class Animation;
class MainWindow;
class MenuCommands;

// The window's keys: Left saves the picture, Up pauses, Right does nothing, Down resumes without
// the clear timer, and every other key pauses. While the window's key preview is on, it sees the
// keys of the window and its widgets before they do; keys in dialogs, open menus and menu bar
// navigation are theirs. Menu shortcuts and Enter run their own command and never reach it.
class KeyboardCommands : public QObject
{
    Q_OBJECT
public:
    KeyboardCommands(MainWindow &window, MenuCommands &commands, QObject *parent = nullptr);

    // Runs the command of one pressed key (a Qt::Key).
    void keyDown(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isForWindow(QObject *receiver) const;
    void onKeyPress(int key, bool autoRepeat);
    void runRepeatedKey();

    MainWindow &m_window;
    MenuCommands &m_commands;
    Animation &m_animation;
    // A modifier pressed on its own, waiting for its release to count as a key.
    int m_loneModifier = 0;
    // The held key whose auto-repeat is waiting to run: repeats that pile up run once.
    int m_repeatedKey = 0;
    // The key whose press the window last handled itself: only its repeats act again. A key
    // whose press went elsewhere (Escape leaving full screen, taken by its shortcut) repeats
    // for nothing.
    int m_pressedKey = 0;
};

} // namespace prismora
