// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hostedview.h"

#include "animatedpicture.h"
#include "framecopy.h"
#include "xdisplay.h"

#include <QSocketNotifier>

namespace prismora {

std::unique_ptr<HostedView> HostedView::open(const QString &displayName, quint32 window,
                                             AnimatedPicture &engine, QString *error)
{
    std::unique_ptr<XDisplay> display = XDisplay::open(displayName, window, error);
    if (!display)
        return nullptr;
    std::unique_ptr<HostedView> view(new HostedView(std::move(display), engine));
    view->syncPicture();
    connect(&engine.animation(), &Animation::pictureChanged, view.get(),
            &HostedView::scheduleFrame);
    return view;
}

// The display's pace is not known without a screen of our own: the beat's common 60 frames a
// second.
HostedView::HostedView(std::unique_ptr<XDisplay> display, AnimatedPicture &engine)
    : m_display(std::move(display)), m_window(m_display->window()), m_size(m_display->windowSize()),
      m_engine(engine), m_beat(engine, *this), m_copyPool(frameCopyHelpers())
{
    m_events = new QSocketNotifier(m_display->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_events, &QSocketNotifier::activated, this, &HostedView::readEvents);
}

HostedView::~HostedView() = default;

void HostedView::syncPicture()
{
    Picture &picture = m_engine.picture();
    picture.setPixelsPerTwip(Picture::DefaultPixelsPerTwip);
    picture.fitTo(m_size);
    m_exposed = QRect(QPoint(), m_size);
    scheduleFrame();
}

void HostedView::scheduleFrame()
{
    if (!m_gone)
        m_beat.schedule();
}

void HostedView::readEvents()
{
    if (m_gone)
        return;
    XDisplay::Events events = m_display->takeEvents();
    if (events.gone) {
        m_gone = true;
        m_events->setEnabled(false);
        m_beat.stop();
        emit windowGone();
        return;
    }
    if (events.resized) {
        m_size = *events.resized;
        syncPicture();
        emit resized();
    }
    if (events.seen)
        emit visibilityChanged(*events.seen);
    if (!events.exposed.isEmpty()) {
        m_exposed += events.exposed;
        scheduleFrame();
    }
}

bool HostedView::beginFrame()
{
    m_buffer = &m_display->buffer();
    return true;
}

void HostedView::frameChanged(Picture &held, const QRegion &changed)
{
    m_copied = (std::exchange(m_exposed, QRegion()) + changed) & QRect(QPoint(), m_buffer->size());
    if (!m_copied.isEmpty())
        copyRegion(held.image(), *m_buffer, QPoint(), m_copied, m_copyPool);
}

bool HostedView::endFrame()
{
    const bool sent = !m_copied.isEmpty();
    if (sent)
        m_display->put(std::exchange(m_copied, QRegion()));
    // Waiting for the server may have read events that the socket no longer announces.
    readEvents();
    return sent;
}

} // namespace prismora
