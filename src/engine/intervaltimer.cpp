// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "intervaltimer.h"

#include <chrono>
#include <utility>

namespace prismora {

qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

IntervalTimer::IntervalTimer(int intervalMs, bool enabled, Qt::TimerType type, QObject *parent)
    : QObject(parent), m_interval(qMax(0, intervalMs)), m_enabled(enabled)
{
    m_timer.setTimerType(type);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IntervalTimer::fireDue);
    rearm();
}

void IntervalTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    rearm();
    emit enabledChanged(enabled);
}

void IntervalTimer::setInterval(int intervalMs)
{
    const int previous = std::exchange(m_interval, qMax(0, intervalMs));
    rearm();
    if (m_interval != previous)
        emit intervalChanged(m_interval);
}

void IntervalTimer::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    rearm();
}

void IntervalTimer::setClock(TimerClock clock)
{
    m_clock = std::move(clock);
    rearm();
}

void IntervalTimer::fireDue()
{
    if (!counts())
        return;
    const qint64 now = m_clock();
    if (now < m_dueAt) {
        m_timer.start(int(m_dueAt - now)); // woken early
        return;
    }
    // Ticks missed while another handler ran make one; the next is due a full interval on.
    m_dueAt += m_interval;
    if (m_dueAt < now)
        m_dueAt = now + m_interval;
    // Armed before the tick, so that a handler that stops or changes the timer has the last word.
    m_timer.start(int(m_dueAt - now));
    emit tick();
}

void IntervalTimer::rearm()
{
    if (counts()) {
        m_dueAt = m_clock() + m_interval;
        m_timer.start(m_interval);
    } else {
        m_timer.stop();
    }
}

} // namespace prismora
