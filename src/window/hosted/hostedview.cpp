// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hostedview.h"

#include "framecopy.h"
#include "regionjoin.h"
#include "xdisplay.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cmath>
#include <thread>

namespace prismora {

namespace {

// The display's pace is not known without a screen of our own: the common 60 frames a second.
constexpr double FramePeriodMs = 1000.0 / 60.0;
// Threads that copy a frame together: past a few, the memory's speed is the limit.
constexpr int MaxCopyThreads = 4;

} // namespace

std::unique_ptr<HostedView> HostedView::open(quint32 window, Picture &picture, QString *error)
{
    std::unique_ptr<XDisplay> display = XDisplay::open(window, error);
    if (!display)
        return nullptr;
    return std::unique_ptr<HostedView>(new HostedView(std::move(display), picture));
}

HostedView::HostedView(std::unique_ptr<XDisplay> display, Picture &picture)
    : m_display(std::move(display)), m_window(m_display->window()), m_size(m_display->windowSize()),
      m_picture(picture),
      m_copyPool(std::clamp(int(std::thread::hardware_concurrency()), 1, MaxCopyThreads) - 1)
{
    m_events = new QSocketNotifier(m_display->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_events, &QSocketNotifier::activated, this, &HostedView::readEvents);
    m_frame.setSingleShot(true);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, &HostedView::showFrame);
}

HostedView::~HostedView() = default;

void HostedView::syncPicture()
{
    if (m_drawing)
        m_drawing->finish();
    m_picture.setPixelsPerTwip(Picture::DefaultPixelsPerTwip);
    m_picture.resize(m_size.expandedTo(QSize(1, 1)));
    m_exposed = QRect(QPoint(), m_size);
    scheduleFrame();
}

void HostedView::scheduleFrame()
{
    if (m_frame.isActive() || m_gone)
        return;
    if (!m_clock.isValid())
        m_clock.start();
    const double now = double(m_clock.nsecsElapsed()) / 1e6;
    // After a pause the change shows at once and the beat starts again from here.
    if (m_nextFrameMs < now - FramePeriodMs)
        m_nextFrameMs = now;
    m_frame.start(int(std::ceil(std::max(0.0, m_nextFrameMs - now))));
}

void HostedView::readEvents()
{
    if (m_gone)
        return;
    XDisplay::Events events = m_display->takeEvents();
    if (events.gone) {
        m_gone = true;
        m_events->setEnabled(false);
        m_frame.stop();
        emit windowGone();
        return;
    }
    if (events.resized) {
        m_size = *events.resized;
        syncPicture();
        emit resized();
    }
    if (!events.exposed.isEmpty()) {
        m_exposed += events.exposed;
        scheduleFrame();
    }
}

void HostedView::showFrame()
{
    m_nextFrameMs += FramePeriodMs;
    // Reading the buffer first waits for the server to have read the last frame out of it,
    // which must not hold up the drawing thread.
    QImage &buffer = m_display->buffer();
    QRegion region = std::exchange(m_exposed, QRegion());
    {
        const auto held = m_drawing ? m_drawing->hold() : std::unique_lock<std::mutex>();
        region += joinedAcrossGaps(m_picture.takeDirtyRegion());
        region &= QRect(QPoint(), buffer.size());
        // Batches handed over but not drawn yet show at the next frame.
        if (m_drawing && m_drawing->busy())
            scheduleFrame();
        if (!region.isEmpty())
            copyRegion(m_picture.image(), buffer, QPoint(), region, m_copyPool);
    }
    if (!region.isEmpty())
        m_display->put(region);
    // Waiting for the server may have read events that the socket no longer announces.
    readEvents();
}

} // namespace prismora
