// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "keyboardcommands.h"

#include "animation.h"
#include "mainwindow.h"
#include "menucommands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>

namespace prismora {

namespace {

bool isModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyboardCommands::KeyboardCommands(MainWindow &window, MenuCommands &commands, QObject *parent)
    : QObject(parent), m_window(window), m_commands(commands), m_animation(window.animation())
{
}

void KeyboardCommands::keyDown(int key)
{
    switch (key) {
    case Qt::Key_Left:
        m_commands.SavePictureCommand();
        break;
    case Qt::Key_Up:
        m_animation.pauseSteps();
        break;
    case Qt::Key_Right:
        break;
    case Qt::Key_Down:
        m_animation.Enable();
        break;
    default:
        m_animation.pauseSteps();
        break;
    }
}

bool KeyboardCommands::isForWindow(QObject *receiver) const
{
    if (!m_window.keyPreview() || !receiver->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(receiver);
    // The menu bar's own keyboard navigation and open menus keep their keys.
    if (qobject_cast<QMenuBar *>(widget) || QApplication::activePopupWidget())
        return false;
    return widget->window() == &m_window;
}

bool KeyboardCommands::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isForWindow(watched)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            onKeyPress(key->key(), key->isAutoRepeat());
            // Modifiers go on, so that the menu bar still sees a lone Alt.
            return !isModifier(key->key());
        }
        break;
    case QEvent::ShortcutOverride: {
        // A key that may become a shortcut (Alt+O) makes a held modifier part of a chord.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (!isModifier(key))
            m_loneModifier = 0;
        break;
    }
    case QEvent::KeyRelease:
        if (isForWindow(watched)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (!key->isAutoRepeat() && key->key() == m_loneModifier) {
                m_loneModifier = 0;
                keyDown(key->key());
            }
            return !isModifier(key->key());
        }
        break;
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        m_loneModifier = 0;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardCommands::onKeyPress(int key, bool autoRepeat)
{
    if (isModifier(key)) {
        // A modifier counts as a key of its own only when it is released without another key.
        if (!autoRepeat)
            m_loneModifier = key;
        return;
    }
    m_loneModifier = 0;
    if (!autoRepeat) {
        m_pressedKey = key;
        keyDown(key);
        return;
    }
    if (key != m_pressedKey)
        return;
    // Repeats of a held key that arrive faster than they are handled run once, so nothing is
    // left to catch up after the key is released.
    if (m_repeatedKey == key)
        return;
    m_repeatedKey = key;
    QTimer::singleShot(0, this, &KeyboardCommands::runRepeatedKey);
}

void KeyboardCommands::runRepeatedKey()
{
    const int key = std::exchange(m_repeatedKey, 0);
    if (key)
        keyDown(key);
}

} // namespace prismora
