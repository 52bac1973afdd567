// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "batchingsurface.h"
#include "drawingthread.h"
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

    // The step timer (object name Timer1): one tick, one batch. Disabled at start, 1 ms.
    IntervalTimer &stepTimer() { return m_stepTimer; }
    // The clear timer (Timer2): asks for a new figure. Enabled at start, 30000 ms.
    IntervalTimer &clearTimer() { return m_clearTimer; }
    // The restart timer (Timer3): enabled at start with interval 0, so dormant until given a
    // period.
    IntervalTimer &restartTimer() { return m_restartTimer; }

    // Batches are drawn on `drawing`'s thread from now on, or on this thread when it is null.
    void setDrawingThread(DrawingThread *drawing);

    FigureState &figure() { return m_figure; }
    // The picture as it stands after every batch so far: waits for the drawing thread to draw
    // them. Until the next batch the caller may read or change it at will.
    Picture &picture();
    // The surface batches are drawn on, once every batch so far is drawn; what is drawn on it
    // directly shows at once.
    Surface &surface();

    // Called by RestartFigures to maximise, show and activate the window before it draws. It
    // returns true when the picture already has the maximised window's size; otherwise the
    // window system still has to deliver that size, and the window calls finishRestart() once
    // it has.
    void setShowWindow(std::function<bool()> showWindow) { m_showWindow = std::move(showWindow); }

    // Brings the window up maximised and starts a new figure: at once when the picture has the
    // maximised size, else as soon as the window has it.
    void RestartFigures();
    // Draws the batch of a restart that waited for the maximised size. Until then no batch is
    // drawn: step ticks pass and calls of DrawFigures only arm the step timer.
    void finishRestart();
    bool restartPending() const { return m_restartPending; }
    // Disables the step, clear and restart timers.
    void StopTimers();

    // Whether anybody can see the picture (its window mapped and not wholly covered, its output
    // on). While it is unseen the step and restart timers are held: every path goes on setting
    // them, but they neither count nor tick, so no steps follow the one batch a call such as a
    // restart draws; seen again, they run as last set. The clear timer goes on: its tick only
    // asks for a new figure. Saying the same twice changes nothing.
    void setSeen(bool seen);
    bool seen() const { return m_seen; }
    // Whether the animation rests (to save power): the step and restart timers are held as
    // while unseen, and let go only when the animation is both seen and not resting. The
    // picture stays as it is.
    void setResting(bool resting);
    bool resting() const { return m_resting; }

    // The operations the menus, the keys and the start options share, each one sequence.
    // Enable: no more clearing; the next batch is drawn at once and the steps go on.
    void Enable();
    // Freeze: every timer stops (StopTimers).
    void Freeze() { StopTimers(); }
    // Reset: every timer stops and a new figure starts at once.
    void Reset();
    // Pauses the steps alone; the clear and restart timers go on counting.
    void pauseSteps() { m_stepTimer.setEnabled(false); }
    // The Speed and Complex periods: the step and the clear timer's intervals.
    void setStepInterval(int ms);
    // The step interval last chosen (Speed), whatever the floor makes of it.
    int stepInterval() const { return m_chosenStep; }
    // A floor on the step timer's interval: it counts the larger of the chosen interval and
    // this, so that batches come no more often than every `ms`; 0 removes it. The chosen
    // interval is kept, and applies again once the floor is lower or gone.
    void setStepFloor(int ms);
    int stepFloor() const { return m_stepFloor; }
    void setClearInterval(int ms) { m_clearTimer.setInterval(ms); }
    // The Interval and Rapid periods: the restart timer counts with this interval. Interval
    // sets the period and then switches the timer on, Rapid the other way round, as their
    // menus always have.
    void setRestartInterval(int ms);
    void setRapidRestartInterval(int ms);
    // The OFF entries of Interval and Rapid: no restarts, no clearing, and the animation runs.
    void restartOff();
    // Draws one batch, or hands it to the drawing thread, and re-arms the step timer.
    void DrawFigures();
    // Sets the picture's background colour, which erases the picture.
    void setBackColour(Colour colour);

signals:
    // The picture changed and wants showing.
    void pictureChanged();
    // The background colour was set (erasing the picture), whether or not its value changed.
    void backColourSet(Colour colour);

private:
    void onStepTick();
    void onClearTick();
    void holdTimers();

    // Shared with the drawing thread: reached through picture() and surface(), which wait for
    // the batches handed over, never directly.
    Picture &m_picture;
    Surface &m_surface;
    // A batch draws its spokes again and again; this draws each of them once.
    BatchingSurface m_batching{m_surface};
    DrawingThread *m_drawing = nullptr;
    std::unique_ptr<RandomSource> m_random;
    FigureState m_figure;
    IntervalTimer m_stepTimer{1, false, Qt::PreciseTimer};
    // Precise, so that no tick comes early: coarse timers may fire up to 5% before their time.
    IntervalTimer m_clearTimer{30000, true, Qt::PreciseTimer};
    IntervalTimer m_restartTimer{0, true, Qt::PreciseTimer};
    std::function<bool()> m_showWindow;
    bool m_restartPending = false;
    bool m_seen = true;
    bool m_resting = false;
    int m_chosenStep = m_stepTimer.interval();
    int m_stepFloor = 0;
};

} // namespace prismora
