// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace prismora {

// Milliseconds on a clock that never goes back: what the program's timers count by. Tests hand a
// timer a clock of their own and move it on themselves.
using TimerClock = std::function<qint64()>;
// The steady clock, in milliseconds.
qint64 steadyMilliseconds();

// A timer with an enabled switch and an interval in milliseconds. It ticks once per interval
// while it is enabled and its interval is above 0. Changing the interval, or switching it from
// disabled to enabled, starts a full interval; enabling it while it is already enabled leaves
// the count alone. A tick that falls due while another handler runs comes once afterwards, and
// the next a full interval after it.
//
// A held timer keeps its switch and interval as the program sets them, but does not count and
// never ticks; let go, it starts a full interval if it is then enabled with an interval above 0.
class IntervalTimer : public QObject
{
    Q_OBJECT
public:
    explicit IntervalTimer(int intervalMs, bool enabled, Qt::TimerType type,
                           QObject *parent = nullptr);

    // What the program asked, held or not.
    bool isEnabled() const { return m_enabled; }
    int interval() const { return m_interval; }
    // Whether a tick is due at some point: enabled with an interval above 0, and not held.
    bool isCounting() const { return m_timer.isActive(); }
    bool isHeld() const { return m_held; }

    void setEnabled(bool enabled);
    void setInterval(int intervalMs);
    // Holds the timer or lets it go. Saying the same twice changes nothing.
    void setHeld(bool held);

    // Counts by `clock` from now on; a count under way starts again by it.
    void setClock(TimerClock clock);
    // Ticks when a tick is due by the clock, and waits for the next one. The timer calls it when
    // it wakes; a test that moves its own clock on calls it itself.
    void fireDue();

signals:
    void tick();
    // The enabled switch or the interval took a new value.
    void enabledChanged(bool enabled);
    void intervalChanged(int intervalMs);

private:
    void rearm();
    bool counts() const { return m_enabled && m_interval > 0 && !m_held; }

    TimerClock m_clock = steadyMilliseconds;
    QTimer m_timer; // wakes the timer when the next tick is due
    qint64 m_dueAt = 0;
    int m_interval;
    bool m_enabled;
    bool m_held = false;
};

} // namespace prismora
