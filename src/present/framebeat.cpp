// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "framebeat.h"

#include "animatedpicture.h"
#include "regionjoin.h"

#include <algorithm>
#include <cmath>

namespace prismora {

namespace {

constexpr double DefaultFramePeriodMs = 1000.0 / 60.0;

} // namespace

FrameBeat::FrameBeat(AnimatedPicture &engine, Show show, QObject *parent)
    : QObject(parent), m_engine(engine), m_show(std::move(show)),
      m_periodMs([] { return DefaultFramePeriodMs; })
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FrameBeat::showFrame);
}

void FrameBeat::schedule()
{
    if (m_timer.isActive())
        return;
    if (!m_clock.isValid())
        m_clock.start();
    const double now = double(m_clock.nsecsElapsed()) / 1e6;
    if (m_nextFrameMs < now - m_periodMs())
        m_nextFrameMs = now;
    m_timer.start(int(std::ceil(std::max(0.0, m_nextFrameMs - now))));
}

void FrameBeat::showNow()
{
    m_viewPaced = true;
    m_timer.stop();
    showFrame();
}

void FrameBeat::showFrame()
{
    m_nextFrameMs += m_periodMs();
    emit frameDue();
    {
        const auto held = m_engine.hold();
        const QRegion changed = m_engine.heldPicture().takeDirtyRegion();
        // Batches handed over but not drawn yet show at the next frame.
        m_leftWork = m_engine.drawingBusy();
        if (m_leftWork && !m_viewPaced)
            schedule();
        m_show(changed.isEmpty() ? changed : joinedAcrossGaps(changed));
    }
    emit frameShown();
}

} // namespace prismora
