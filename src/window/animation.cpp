// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "animation.h"

namespace prismora {

// Runs a loop of batches: drawing one arms the step timer, whose tick disarms it and draws the
// next. The clear timer only asks for a new figure, which the next batch takes up, while a restart
// shows the window and draws at once.
Animation::Animation(Picture &picture, Surface &surface, std::unique_ptr<RandomSource> random,
                     QObject *parent)
    : QObject(parent), m_picture(picture), m_surface(surface), m_random(std::move(random))
{
    connect(&m_timer1, &IntervalTimer::tick, this, &Animation::onStepTick);
    connect(&m_timer2, &IntervalTimer::tick, this, &Animation::onClearTick);
    connect(&m_timer3, &IntervalTimer::tick, this, &Animation::RestartFigures);
}

void Animation::RestartFigures()
{
    if (m_showWindow)
        m_showWindow();
    m_figure.NewFigure = true;
    DrawFigures();
}

void Animation::StopTimers()
{
    m_timer1.setEnabled(false);
    m_timer2.setEnabled(false);
    m_timer3.setEnabled(false);
}

void Animation::DrawFigures()
{
    m_lastBatch = prismora::DrawFigures(m_figure, m_batching, *m_random);
    // Flushed before the signal, so that whoever shows the picture finds the whole batch on the
    // surface.
    m_batching.flush();
    m_timer1.setEnabled(true);
    emit pictureChanged();
}

void Animation::setBackColour(Colour colour)
{
    m_picture.setBackColour(colour);
    emit pictureChanged();
    emit backColourSet(m_picture.backColour());
}

void Animation::onStepTick()
{
    m_timer1.setEnabled(false);
    DrawFigures();
}

void Animation::onClearTick()
{
    m_figure.NewFigure = true;
}

} // namespace prismora
