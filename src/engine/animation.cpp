// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "animation.h"

#include <algorithm>
#include <utility>

namespace prismora {

// Runs the cycle that draws figures batch by batch. A step tick switches its timer off and draws,
// and DrawFigures switches it on again, so each tick leads to the next. The clear tick only marks
// the figure as new, while the restart tick goes through RestartFigures, which may leave its batch
// to finishRestart. Whatever touches the picture or surface directly first waits for the drawing
// thread.
Animation::Animation(Picture &picture, Surface &surface, std::unique_ptr<RandomSource> random,
                     QObject *parent)
    : QObject(parent), m_picture(picture), m_surface(surface), m_random(std::move(random))
{
    m_stepTimer.setObjectName("Timer1");
    m_clearTimer.setObjectName("Timer2");
    m_restartTimer.setObjectName("Timer3");
    connect(&m_stepTimer, &IntervalTimer::tick, this, &Animation::onStepTick);
    connect(&m_clearTimer, &IntervalTimer::tick, this, &Animation::onClearTick);
    connect(&m_restartTimer, &IntervalTimer::tick, this, &Animation::RestartFigures);
}

void Animation::setDrawingThread(DrawingThread *drawing)
{
    // The old thread draws what it was handed before the pointer changes, so later batches can't
    // overtake earlier ones.
    if (m_drawing)
        m_drawing->finish();
    m_drawing = drawing;
}

Picture &Animation::picture()
{
    if (m_drawing)
        m_drawing->finish();
    return m_picture;
}

Surface &Animation::surface()
{
    if (m_drawing)
        m_drawing->finish();
    return m_surface;
}

void Animation::RestartFigures()
{
    const bool sized = !m_showWindow || m_showWindow();
    m_figure.NewFigure = true;
    // Without a callback the picture counts as sized. A restart already waiting keeps waiting even
    // if the callback now returns true: only finishRestart() ends the wait.
    if (sized && !m_restartPending) {
        DrawFigures();
        return;
    }
    // The step timer counts as after the batch, so that what the timers are told meanwhile
    // holds when the batch is drawn.
    m_restartPending = true;
    m_stepTimer.setEnabled(true);
}

void Animation::finishRestart()
{
    // The flag is cleared before drawing, as DrawFigures() would otherwise only arm the step timer
    // and return.
    if (!std::exchange(m_restartPending, false))
        return;
    // The next step tick comes a full interval after this batch, if the step timer still runs.
    const bool stepping = m_stepTimer.isEnabled();
    // Enabling a running timer doesn't restart its count, so it is switched off first. A stop made
    // during the wait is put back after the batch.
    m_stepTimer.setEnabled(false);
    DrawFigures();
    m_stepTimer.setEnabled(stepping);
}

void Animation::StopTimers()
{
    m_stepTimer.setEnabled(false);
    m_clearTimer.setEnabled(false);
    m_restartTimer.setEnabled(false);
}

void Animation::setSeen(bool seen)
{
    m_seen = seen;
    holdTimers();
}

void Animation::setResting(bool resting)
{
    m_resting = resting;
    holdTimers();
}

void Animation::holdTimers()
{
    const bool held = !m_seen || m_resting;
    m_stepTimer.setHeld(held);
    m_restartTimer.setHeld(held);
}

void Animation::setStepInterval(int ms)
{
    m_chosenStep = ms;
    // With a floor of 40, a chosen 1 counts as 40 and a chosen 80 stays 80.
    m_stepTimer.setInterval(std::max(ms, m_stepFloor));
}

void Animation::setStepFloor(int ms)
{
    // An unchanged floor returns early because setting even the same interval would restart the
    // count. Negative floors count as 0.
    if (std::exchange(m_stepFloor, std::max(ms, 0)) == std::max(ms, 0))
        return;
    setStepInterval(m_chosenStep);
}

void Animation::Enable()
{
    m_clearTimer.setEnabled(false);
    DrawFigures();
}

void Animation::Reset()
{
    StopTimers();
    RestartFigures();
}

void Animation::setRestartInterval(int ms)
{
    m_restartTimer.setInterval(ms);
    m_restartTimer.setEnabled(true);
}

void Animation::setRapidRestartInterval(int ms)
{
    m_restartTimer.setEnabled(true);
    m_restartTimer.setInterval(ms);
}

void Animation::restartOff()
{
    // This stops all three timers; DrawFigures() then switches only the step timer back on.
    StopTimers();
    DrawFigures();
}

void Animation::DrawFigures()
{
    if (m_restartPending) {
        m_stepTimer.setEnabled(true);
        return;
    }
    if (m_drawing) {
        prismora::DrawFigures(m_figure, m_drawing->recorder(), *m_random);
        // The batch may still be undrawn when pictureChanged() goes out below.
        m_drawing->submit();
    } else {
        prismora::DrawFigures(m_figure, m_batching, *m_random);
        m_batching.flush();
    }
    m_stepTimer.setEnabled(true);
    emit pictureChanged();
}

void Animation::setBackColour(Colour colour)
{
    // Through picture(): the batches handed over before the colour are drawn first, on the old
    // background, and then erased with it.
    Picture &drawn = picture();
    drawn.setBackColour(colour);
    emit pictureChanged();
    emit backColourSet(drawn.backColour());
}

void Animation::onStepTick()
{
    if (m_restartPending)
        return;
    m_stepTimer.setEnabled(false);
    DrawFigures();
}

void Animation::onClearTick()
{
    m_figure.NewFigure = true;
}

} // namespace prismora
