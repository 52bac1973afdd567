// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "menutable.h"

#include <QList>
#include <QObject>

class QAction;
class QMenuBar;

namespace prismora {

class Animation;

// Keeps the check marks of the Speed, Complex, Interval, Rapid and BackGround entries on the
// state in force: the timers' intervals and switches and the picture's background, whatever
// changed them (an entry, a key, a tick). Each of those menus checks at most one entry. While
// automatic clearing is off, no Complex entry is checked and their descriptions say why.
class MenuMarks : public QObject
{
    Q_OBJECT
public:
    // Makes the marked entries of the bar (built by buildMenuBar) checkable and marks them.
    MenuMarks(QMenuBar &bar, Animation &animation, QObject *parent = nullptr);

    // Sets every mark from the animation's state.
    void refresh();

private:
    struct Marked
    {
        QAction *action;
        EntryMark mark;
        QString description;
    };

    bool inForce(const EntryMark &mark) const;

    Animation &m_animation;
    QList<Marked> m_entries;
};

// Gives an entry its description in words, for screen readers and as its tooltip.
void setEntryDescription(QAction &action, const QString &description);

} // namespace prismora
