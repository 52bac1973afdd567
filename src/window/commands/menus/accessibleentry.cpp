// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "accessibleentry.h"

#include "menutable.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace prismora {

namespace {

// The caption without its access-letter marker ("&About" reads "About").
QString spoken(QString caption)
{
    // After a removal the next character slides into position i and the loop steps past it. In
    // "R&&D" the first "&" goes, the second moves to index 1 and is skipped, leaving "R&D".
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i] == u'&')
            caption.remove(i, 1); // "&&" keeps one "&"
    return caption;
}

bool isProgramEntry(const QAction &action)
{
    for (const Menu &menu : menuTable())
        for (const MenuEntry &entry : menu.entries)
            if (entry.objectName == action.objectName())
                return true;
    return false;
}

// Returning null declines the object and leaves it to Qt's other handling. Actions that open a
// submenu, aren't in the menu table or have no QMenu as parent are declined.
QAccessibleInterface *entryFactory(const QString &key, QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    if (key != QLatin1String("QAction") || !action || action->menu() || !isProgramEntry(*action))
        return nullptr;
    auto *menu = qobject_cast<QMenu *>(action->parent());
    return menu ? new AccessibleEntry(action, menu) : nullptr;
}

} // namespace

AccessibleEntry::AccessibleEntry(QAction *action, QMenu *menu)
    : QAccessibleObject(action), m_menu(menu)
{
}

QAction *AccessibleEntry::action() const
{
    // The cast relies on the constructor accepting nothing but a QAction. Callers dereference the
    // result unchecked, so they need the action to be alive.
    return static_cast<QAction *>(object());
}

QAccessibleInterface *AccessibleEntry::parent() const
{
    return m_menu ? QAccessible::queryAccessibleInterface(m_menu.data()) : nullptr;
}

QAccessibleInterface *AccessibleEntry::child(int) const
{
    return nullptr;
}

int AccessibleEntry::childCount() const
{
    return 0;
}

int AccessibleEntry::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

QWindow *AccessibleEntry::window() const
{
    return m_menu ? m_menu->windowHandle() : nullptr;
}

QString AccessibleEntry::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return spoken(action()->text());
    case QAccessible::Description:
        return action()->statusTip();
    case QAccessible::Accelerator:
        return action()->shortcut().toString(QKeySequence::NativeText);
    default:
        return {};
    }
}

QRect AccessibleEntry::rect() const
{
    // A hidden menu has no place on screen, so the rectangle is empty. Otherwise only the corner
    // needs mapping from menu to screen coordinates; the size stays the same.
    if (!m_menu || !m_menu->isVisible())
        return {};
    const QRect local = m_menu->actionGeometry(action());
    return QRect(m_menu->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role AccessibleEntry::role() const
{
    return QAccessible::MenuItem;
}

QAccessible::State AccessibleEntry::state() const
{
    QAccessible::State s;
    const QAction *entry = action();
    const bool shown = m_menu && m_menu->isVisible();
    s.invisible = !shown;
    s.offscreen = !shown;
    s.disabled = !entry->isEnabled();
    s.focusable = entry->isEnabled();
    // The active action counts as focused only while the menu is shown, so a closed menu reports
    // no focused entry.
    s.focused = shown && m_menu->activeAction() == entry;
    s.hotTracked = s.focused;
    s.checkable = entry->isCheckable();
    s.checked = entry->isChecked();
    return s;
}

void *AccessibleEntry::interface_cast(QAccessible::InterfaceType type)
{
    // The cast to the second base class matters: it adjusts the pointer before the type is lost in
    // void *, and a plain "this" would address the wrong base.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList AccessibleEntry::actionNames() const
{
    return action()->isEnabled() ? QStringList(pressAction()) : QStringList();
}

void AccessibleEntry::doAction(const QString &actionName)
{
    if (actionName != pressAction() || !action()->isEnabled())
        return;
    // The menu closes before the queued trigger runs, so the command doesn't start beneath an open
    // popup.
    if (m_menu && m_menu->isVisible())
        m_menu->close();
    // The lambda holds the action rather than this interface, which may be gone by then. The
    // enabled state is tested again because it can change before the event loop gets here.
    QTimer::singleShot(0, action(), [entry = QPointer<QAction>(action())] {
        if (entry && entry->isEnabled())
            entry->trigger();
    });
}

QStringList AccessibleEntry::keyBindingsForAction(const QString &actionName) const
{
    if (actionName != pressAction() || action()->shortcut().isEmpty())
        return {};
    return {action()->shortcut().toString(QKeySequence::NativeText)};
}

void installAccessibleEntries()
{
    // The static initialiser runs on the first call only, so further calls don't register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(entryFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace prismora
