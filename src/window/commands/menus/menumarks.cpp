// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "menumarks.h"

#include "animation.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace prismora {

namespace {

// Starts with a separator because refresh appends it to an entry's own description.
constexpr char ClearingOff[] = "; automatic clearing is off for the rest of the run";

QAction *entryAction(QMenu &menu, const QString &objectName)
{
    // Looks only at the menu's own actions, not those of submenus. The first exact match wins, and
    // null tells the constructor to skip the entry.
    for (QAction *action : menu.actions())
        if (action->objectName() == objectName)
            return action;
    return nullptr;
}

// Tells assistive technology that the entry's check changed, whoever changed it.
void announceChecked(QAction &action)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    // The bit names which state changed, not its new value, so it is set for unchecking too.
    changed.checked = true;
    QAccessibleStateChangeEvent event(&action, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void setEntryDescription(QAction &action, const QString &description)
{
    if (action.toolTip() != description)
        action.setToolTip(description);
    // refresh calls this for the Complex entries on every pass; returning here keeps an unchanged
    // description from being announced again.
    if (action.statusTip() == description)
        return;
    action.setStatusTip(description); // what screen readers read as its description
    if (QAccessible::isActive()) {
        QAccessibleEvent event(&action, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Needs a bar that buildMenuBar has already filled: menus and entries are looked up by object
// name, and missing ones are skipped. The order also matters for clicks. Slots run in the order
// they were connected, so an entry's command runs first and refresh then sees the state it left.
MenuMarks::MenuMarks(QMenuBar &bar, Animation &animation, QObject *parent)
    : QObject(parent), m_animation(animation)
{
    for (const Menu &row : menuTable()) {
        QMenu *menu = bar.findChild<QMenu *>(row.objectName);
        if (!menu)
            continue;
        QActionGroup *group = nullptr;
        for (const MenuEntry &item : row.entries) {
            QAction *action = entryAction(*menu, item.objectName);
            if (!action || item.mark.kind == EntryMark::Kind::None)
                continue;
            // One check per menu; none where no entry holds (30 s of clearing at start).
            if (!group) {
                group = new QActionGroup(menu);
                // The optional policy allows a menu without any check, which occurs when the state
                // in force matches none of its entries.
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            action->setCheckable(true);
            group->addAction(action);
            // Keeps the plain description. refresh builds the longer text from this copy each
            // time, so the added words do not pile up and can be taken away again.
            m_entries.append({action, item.mark, item.description});
            // A click toggles the check before the command runs; the state decides after it.
            connect(action, &QAction::triggered, this, &MenuMarks::refresh);
        }
    }
    // Keys and ticks change the timers without triggering an entry, so the marks follow the
    // timers' own signals as well as the clicks.
    for (IntervalTimer *timer :
         {&animation.stepTimer(), &animation.clearTimer(), &animation.restartTimer()}) {
        connect(timer, &IntervalTimer::intervalChanged, this, &MenuMarks::refresh);
        // The step timer's switch flips at every batch and marks nothing.
        if (timer != &animation.stepTimer())
            connect(timer, &IntervalTimer::enabledChanged, this, &MenuMarks::refresh);
    }
    connect(&animation, &Animation::backColourSet, this, &MenuMarks::refresh);
    // The signals report later changes only; this sets the marks for the state at start.
    refresh();
}

void MenuMarks::refresh()
{
    const bool clearingOff = !m_animation.clearTimer().isEnabled();
    for (const Marked &entry : std::as_const(m_entries)) {
        const bool checked = inForce(entry.mark);
        // Clicking the entry already in force unchecks it, yet its command sets the same value
        // again, so inForce still holds and the check is put back here. A second refresh for the
        // same change finds nothing to do.
        if (entry.action->isChecked() != checked) {
            entry.action->setChecked(checked);
            announceChecked(*entry.action);
        }
        if (entry.mark.kind == EntryMark::Kind::ClearInterval)
            setEntryDescription(*entry.action, clearingOff
                                                   ? entry.description + QLatin1String(ClearingOff)
                                                   : entry.description);
    }
}

bool MenuMarks::inForce(const EntryMark &mark) const
{
    IntervalTimer &clear = m_animation.clearTimer();
    IntervalTimer &restart = m_animation.restartTimer();
    const Colour back = m_animation.picture().backColour();
    switch (mark.kind) {
    case EntryMark::Kind::None:
        break;
    case EntryMark::Kind::StepInterval:
        // The timer's switch is left out, so the Speed mark does not flicker between batches.
        return m_animation.stepTimer().interval() == mark.ms;
    case EntryMark::Kind::ClearInterval:
        return clear.isEnabled() && clear.interval() == mark.ms;
    case EntryMark::Kind::RestartPeriod:
        // Interval and Rapid share this kind but have separate groups, so a period listed in both
        // menus is checked in both.
        return restart.isCounting() && restart.interval() == mark.ms;
    case EntryMark::Kind::RestartOff:
        // The exact opposite of the counting test above, so OFF and a period are not in force
        // together.
        return !restart.isCounting();
    case EntryMark::Kind::WhiteBack:
        return back == White;
    case EntryMark::Kind::BlackBack:
        return back == Black;
    case EntryMark::Kind::OtherBack:
        // Exactly one of the three background kinds holds for any colour. White picked in the
        // colour dialog therefore marks the White entry, not Color.
        return back != White && back != Black;
    }
    return false;
}

} // namespace prismora
