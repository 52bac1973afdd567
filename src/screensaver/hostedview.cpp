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
      m_engine(engine), m_beat(engine, [this](const QRegion &changed) { copyChanged(changed); }),
      m_copyPool(frameCopyHelpers())
{
    m_events = new QSocketNotifier(m_display->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_events, &QSocketNotifier::activated, this, &HostedView::readEvents);
    // Reading the buffer first waits for the server to have read the last frame out of it,
    // which must not hold up the drawing thread: it is done before the picture is held.
    connect(&m_beat, &FrameBeat::frameDue, this, [this] { m_buffer = &m_display->buffer(); });
    connect(&m_beat, &FrameBeat::frameShown, this, &HostedView::putFrame);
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

// Called once per frame while the picture is held.
void HostedView::copyChanged(const QRegion &changed)
{
    m_copied = (std::exchange(m_exposed, QRegion()) + changed) & QRect(QPoint(), m_buffer->size());
    if (!m_copied.isEmpty())
        copyRegion(m_engine.heldPicture().image(), *m_buffer, QPoint(), m_copied, m_copyPool);
}

void HostedView::putFrame()
{
    if (!m_copied.isEmpty())
        m_display->put(std::exchange(m_copied, QRegion()));
    // Waiting for the server may have read events that the socket no longer announces.
    readEvents();
}

} // namespace prismora
