// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "intervaltimer.h"

#include <QObject>
#include <QTimer>

class QWidget;

namespace prismora {

// While on, hides the pointer over a widget once it has not moved for a while, and shows it
// again as soon as it moves. Off, the widget keeps its usual pointer.
class PointerHider : public QObject
{
    Q_OBJECT
public:
    static constexpr int HideAfterMs = 2000;

    explicit PointerHider(QWidget &widget);

    void setOn(bool on);
    bool isOn() const { return m_on; }

    // Counts the stillness by `clock` from now on; a count under way starts again by it.
    void setClock(TimerClock clock);
    // Hides the pointer when it has stood still for HideAfterMs by the clock, or waits for the
    // rest. The timer calls it when it wakes; a test that moves its own clock on calls it itself.
    void fireDue();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startStillness();

    QWidget &m_widget;
    TimerClock m_clock = steadyMilliseconds;
    QTimer m_stillness; // wakes the hider when the pointer may have stood still long enough
    qint64 m_stillSince = 0;
    bool m_on = false;
};

} // namespace prismora
