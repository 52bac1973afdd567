// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "batchingsurface.h"
#include "figures.h"
#include "intervaltimer.h"
#include "picture.h"
#include "random.h"

#include <QObject>

#include <functional>
#include <memory>

namespace prismora {

// The animation cycle: the step, clear and restart timers, the figure in progress, and the
// shared sequences that menus and keys call. It draws through a Surface and knows the window
// only through the callback that brings it up maximised.
class Animation : public QObject
{
    Q_OBJECT
public:
    Animation(Picture &picture, Surface &surface, std::unique_ptr<RandomSource> random,
              QObject *parent = nullptr);

    // The step timer: one tick, one batch. Disabled at start, 1 ms.
    IntervalTimer &Timer1() { return m_timer1; }
    // The clear timer: asks for a new figure. Enabled at start, 30000 ms.
    IntervalTimer &Timer2() { return m_timer2; }
    // The restart timer: enabled at start with interval 0, so dormant until given a period.
    IntervalTimer &Timer3() { return m_timer3; }

    FigureState &figure() { return m_figure; }
    Picture &picture() { return m_picture; }
    // The surface batches are drawn on; what is drawn on it directly shows at once.
    Surface &surface() { return m_surface; }

    // Called by RestartFigures to maximise, show and activate the window before it draws.
    void setShowWindow(std::function<void()> showWindow) { m_showWindow = std::move(showWindow); }

    // Brings the window up maximised and starts a new figure at once.
    void RestartFigures();
    // Disables the step, clear and restart timers.
    void StopTimers();
    // Draws one batch and re-arms the step timer.
    void DrawFigures();
    // Sets the picture's background colour, which erases the picture.
    void setBackColour(Colour colour);

    const Batch &lastBatch() const { return m_lastBatch; }

signals:
    // The picture changed and wants showing.
    void pictureChanged();
    // The background colour was set (erasing the picture), whether or not its value changed.
    void backColourSet(Colour colour);

private:
    void onStepTick();
    void onClearTick();

    Picture &m_picture;
    Surface &m_surface;
    // A batch draws its spokes again and again; this draws each of them once.
    BatchingSurface m_batching{m_surface};
    std::unique_ptr<RandomSource> m_random;
    FigureState m_figure;
    Batch m_lastBatch;
    IntervalTimer m_timer1{1, false, Qt::PreciseTimer};
    IntervalTimer m_timer2{30000, true, Qt::CoarseTimer};
    IntervalTimer m_timer3{0, true, Qt::CoarseTimer};
    std::function<void()> m_showWindow;
};

} // namespace prismora
