// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessibleObject>
#include <QPointer>

class QAction;
class QMenu;

namespace prismora {

// What assistive technology sees of one entry of the program's menus: its caption as its name,
// its description in words (the entry's status tip), its shortcut, whether it is checked, and
// one action, "Press", that runs the entry as a click would, after the call has returned, so
// that a dialog the entry opens does not hold up the screen reader.
class AccessibleEntry : public QAccessibleObject, public QAccessibleActionInterface
{
public:
    AccessibleEntry(QAction *action, QMenu *menu);

    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QWindow *window() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QAction *action() const;

    QPointer<QMenu> m_menu;
};

// Lets the entries of the program's menus be seen as AccessibleEntry (once per process).
void installAccessibleEntries();

} // namespace prismora
