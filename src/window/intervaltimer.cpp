// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "intervaltimer.h"

namespace prismora {

// Keeps the wanted interval and the enabled flag apart from the QTimer and derives its running
// state from both in rearm(), so that either can change without losing the other.
IntervalTimer::IntervalTimer(int intervalMs, bool enabled, Qt::TimerType type, QObject *parent)
    : QObject(parent), m_interval(qMax(0, intervalMs)), m_enabled(enabled)
{
    m_timer.setTimerType(type);
    connect(&m_timer, &QTimer::timeout, this, &IntervalTimer::tick);
    rearm();
}

void IntervalTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    rearm();
}

void IntervalTimer::setInterval(int intervalMs)
{
    m_interval = qMax(0, intervalMs);
    rearm();
}

void IntervalTimer::rearm()
{
    // An interval of 0 means no ticks; a QTimer started with 0 would fire on every pass of the
    // event loop.
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

} // namespace prismora
