// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "intervaltimer.h"

#include <utility>

namespace prismora {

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
    emit enabledChanged(enabled);
}

void IntervalTimer::setInterval(int intervalMs)
{
    const int previous = std::exchange(m_interval, qMax(0, intervalMs));
    rearm();
    if (m_interval != previous)
        emit intervalChanged(m_interval);
}

void IntervalTimer::rearm()
{
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

} // namespace prismora
