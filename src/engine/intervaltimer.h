// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QTimer>

namespace prismora {

// A timer with an enabled switch and an interval in milliseconds. It ticks once per interval
// while it is enabled and its interval is above 0. Changing the interval, or switching it from
// disabled to enabled, starts a full interval; enabling it while it is already enabled leaves
// the count alone. A tick that falls due while another handler runs comes once afterwards.
class IntervalTimer : public QObject
{
    Q_OBJECT
public:
    explicit IntervalTimer(int intervalMs, bool enabled, Qt::TimerType type,
                           QObject *parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    int interval() const { return m_interval; }
    // Whether a tick is due at some point: enabled with an interval above 0.
    bool isCounting() const { return m_timer.isActive(); }

    void setEnabled(bool enabled);
    void setInterval(int intervalMs);

signals:
    void tick();
    // The enabled switch or the interval took a new value.
    void enabledChanged(bool enabled);
    void intervalChanged(int intervalMs);

private:
    void rearm();

    QTimer m_timer;
    int m_interval;
    bool m_enabled;
};

} // namespace prismora
