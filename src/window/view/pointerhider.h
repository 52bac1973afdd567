// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hide();

    QWidget &m_widget;
    QTimer m_stillness;
    bool m_on = false;
};

} // namespace prismora
