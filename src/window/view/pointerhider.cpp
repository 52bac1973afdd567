// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pointerhider.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace prismora {

// Hides the pointer with two pieces of state: the time of the last sign of movement and a
// single-shot timer. The event filter renews both; when the timer wakes, the clock decides between
// hiding now and waiting for the rest. Filter and timer work only while the hider is on.
PointerHider::PointerHider(QWidget &widget) : QObject(&widget), m_widget(widget)
{
    m_stillness.setSingleShot(true);
    connect(&m_stillness, &QTimer::timeout, this, &PointerHider::fireDue);
}

void PointerHider::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    // Moves without a button held reach the widget only while it tracks the mouse.
    m_widget.setMouseTracking(on);
    if (on) {
        m_widget.installEventFilter(this);
        startStillness();
    } else {
        m_widget.removeEventFilter(this);
        m_stillness.stop();
        m_widget.unsetCursor();
    }
}

bool PointerHider::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::MouseButtonPress:
        m_widget.unsetCursor();
        startStillness();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PointerHider::setClock(TimerClock clock)
{
    // Times read from the old clock mean nothing by the new one, so a running count must start
    // over.
    m_clock = std::move(clock);
    if (m_on)
        startStillness();
}

void PointerHider::fireDue()
{
    if (!m_on)
        return;
    // With 1500 of the 2000 ms passed by the clock, the timer is set again for 500.
    const qint64 still = m_clock() - m_stillSince;
    if (still < HideAfterMs)
        m_stillness.start(int(HideAfterMs - still));
    else
        m_widget.setCursor(Qt::BlankCursor);
}

void PointerHider::startStillness()
{
    m_stillSince = m_clock();
    m_stillness.start(HideAfterMs);
}

} // namespace prismora
