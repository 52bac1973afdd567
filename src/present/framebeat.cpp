// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "framebeat.h"

#include "animatedpicture.h"
#include "frametarget.h"
#include "regionjoin.h"

#include <algorithm>
#include <cmath>

namespace prismora {

namespace {

constexpr double DefaultFramePeriodMs = 1000.0 / 60.0;

} // namespace

FrameBeat::FrameBeat(AnimatedPicture &engine, FrameTarget &target, QObject *parent)
    : QObject(parent), m_engine(engine), m_target(target),
      m_periodMs([] { return DefaultFramePeriodMs; })
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { tryFrame(true); });
    m_clock.start();
}

void FrameBeat::setFrameRateLimit(int framesPerSecond)
{
    m_rateLimit = std::max(0, framesPerSecond);
}

double FrameBeat::nowMs()
{
    return double(m_clock.nsecsElapsed()) / 1e6;
}

void FrameBeat::schedule()
{
    m_wanted = true;
    tryFrame();
}

void FrameBeat::displayReady()
{
    ++m_readies;
    m_displayReady = true;
    tryFrame();
}

void FrameBeat::stop()
{
    ++m_stops;
    m_wanted = false;
    m_timer.stop();
}

// Shows the change waiting now, or sets the timer for when it falls due. On the own beat a
// frame always waits for the timer, at least until the event loop turns, so that the batches
// of one turn share a frame.
void FrameBeat::tryFrame(bool fromTimer)
{
    if (!m_wanted || m_timer.isActive() || (m_displayPaced && !m_displayReady))
        return;
    const double now = nowMs();
    double due = m_rateLimit > 0 ? m_lastFrameMs + 1000.0 / m_rateLimit : now;
    if (!m_displayPaced) {
        // A steady beat: the time a change waits for its frame does not stretch the period.
        if (m_nextBeatMs < now - m_periodMs())
            m_nextBeatMs = now;
        due = std::max(due, m_nextBeatMs);
    }
    // The timer counts whole milliseconds: a frame due within a tenth of one goes now.
    if (due > now + 0.1 || (!m_displayPaced && !fromTimer)) {
        m_timer.start(int(std::ceil(std::max(0.0, due - now))));
        return;
    }
    showFrame(now);
}

void FrameBeat::showFrame(double now)
{
    // The view has no buffer for it: the changes wait in the picture for its next request.
    if (!m_target.beginFrame())
        return;
    m_wanted = false;
    m_lastFrameMs = now;
    const unsigned stops = m_stops;
    if (!m_displayPaced)
        m_nextBeatMs += m_periodMs();
    {
        const auto held = m_engine.hold();
        Picture &picture = m_engine.heldPicture();
        const QRegion changed = picture.takeDirtyRegion();
        // Batches handed over but not drawn yet show at a later frame.
        m_leftWork = m_engine.drawingBusy();
        m_target.frameChanged(picture, changed.isEmpty() ? changed : joinedAcrossGaps(changed));
    }
    const unsigned readies = m_readies;
    const bool sent = m_target.endFrame();
    // Busy until the display says it showed the frame, unless it said so already.
    if (m_displayPaced && sent && readies == m_readies)
        m_displayReady = false;
    // Stopped by the view as the frame went out (its window gone, say): nothing more.
    if (!m_leftWork || stops != m_stops)
        return;
    m_wanted = true;
    if (!m_displayPaced)
        tryFrame();
    else if (m_displayReady)
        // Nothing went to the display, so no word of it comes: look again in a period.
        m_timer.start(int(std::ceil(m_periodMs())));
}

} // namespace prismora
