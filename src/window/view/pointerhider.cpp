// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pointerhider.h"

#include <QEvent>
#include <QWidget>

namespace prismora {

PointerHider::PointerHider(QWidget &widget) : QObject(&widget), m_widget(widget)
{
    m_stillness.setSingleShot(true);
    m_stillness.setInterval(HideAfterMs);
    connect(&m_stillness, &QTimer::timeout, this, &PointerHider::hide);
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
        m_stillness.start();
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
        m_stillness.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PointerHider::hide()
{
    m_widget.setCursor(Qt::BlankCursor);
}

} // namespace prismora
