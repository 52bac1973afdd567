// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hostedview.h"

#include "animatedpicture.h"
#include "framecopy.h"
#include "xdisplay.h"

#include <QSocketNotifier>

namespace prismora {

// Keeps an animated picture shown in another program's X11 window. Events read from the X socket
// and changes of the picture both end in asking the beat for a frame, which runs through
// beginFrame(), frameChanged() and endFrame(). Where the display shares its pixels, the picture
// moves into the display's one buffer, frameChanged() puts the area at once, and drawing stays
// paused until the server has read it. Elsewhere frameChanged() copies into the buffer and
// endFrame() puts the copy. The picture must leave a shared buffer before XDisplay replaces or
// frees it.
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

// Paced by the display's frames where the server tells of them, else on the beat's common 60
// frames a second.
HostedView::HostedView(std::unique_ptr<XDisplay> display, AnimatedPicture &engine)
    : m_display(std::move(display)), m_window(m_display->window()), m_size(m_display->windowSize()),
      m_engine(engine), m_beat(engine, *this), m_copyPool(frameCopyHelpers()), m_frames(m_copyPool)
{
    // A server answers a put within a frame or two; one that keeps us longer is waited for,
    // rather than leaving the drawing waiting.
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(50);
    connect(&m_waitTimer, &QTimer::timeout, this, [this] { serverCaughtUp(true); });
    m_paceTimer.setSingleShot(true);
    m_paceTimer.setInterval(100);
    connect(&m_paceTimer, &QTimer::timeout, &m_beat, &FrameBeat::displayReady);
    m_beat.setDisplayPaced(m_display->pacesFrames());
    m_events = new QSocketNotifier(m_display->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_events, &QSocketNotifier::activated, this, &HostedView::readEvents);
}

// The picture leaves the shared memory before the display, and with it the memory, goes.
HostedView::~HostedView()
{
    // No further frame may begin here, as beginFrame() would hand the buffer back to m_frames.
    m_beat.stop();
    leaveBuffer();
}

void HostedView::syncPicture()
{
    Picture &picture = m_engine.picture();
    picture.setPixelsPerTwip(Picture::DefaultPixelsPerTwip);
    picture.fitTo(m_size);
    // The whole window counts as uncovered, so the next frame repaints even what the picture
    // reports as unchanged.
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
        // A lost connection can leave the socket readable, and the notifier would then fire
        // without end.
        m_events->setEnabled(false);
        m_beat.stop();
        emit windowGone();
        return;
    }
    if (events.resized) {
        m_size = *events.resized;
        // Done before the signal, so listeners find the picture already at the new size.
        syncPicture();
        emit resized();
    }
    if (events.seen)
        emit visibilityChanged(*events.seen);
    if (!events.exposed.isEmpty()) {
        m_exposed += events.exposed;
        scheduleFrame();
    }
    if (events.frameShown) {
        m_paceTimer.stop();
        m_beat.displayReady();
    }
    // beginFrame() may have turned a frame away while the server was reading; that frame can now
    // be tried again.
    if (m_frames.waiting() && serverCaughtUp(false))
        m_beat.retry();
}

bool HostedView::beginFrame()
{
    if (m_frames.waiting() && !serverCaughtUp(false))
        return false;
    // buffer() frees memory of the wrong size, so a picture living there has to be out by then.
    if (!m_display->bufferFits())
        leaveBuffer();
    m_buffer = &m_display->buffer();
    // True at the first frame and again after leaveBuffer(). The list holds one buffer, hence the
    // index 0 used elsewhere.
    if (m_display->sharesPixels() && m_frames.bufferCount() == 0)
        m_frames.setBuffers({m_buffer});
    return true;
}

void HostedView::frameChanged(Picture &held, const QRegion &changed)
{
    const QRect inside(QPoint(), m_buffer->size());
    if (m_frames.bufferCount() == 0) {
        m_copied = (std::exchange(m_exposed, QRegion()) + changed) & inside;
        if (!m_copied.isEmpty())
            copyRegion(held.image(), *m_buffer, QPoint(), m_copied, m_copyPool);
        return;
    }
    QRegion damage;
    // m_exposed is still untouched here, so a frame without a free buffer loses no exposures.
    if (m_frames.prepare(held, changed, &damage) < 0)
        return;
    const QRegion shown = (std::exchange(m_exposed, QRegion()) + damage) & inside;
    if (shown.isEmpty())
        return;
    // Put while the picture is held: no batch lands in what the server is to read.
    m_display->put(shown);
    m_putDone = true;
    // Where the drawing cannot be paused, the wait happens on the spot; readEvents(), called from
    // endFrame(), then finds the server done and moves the picture on.
    if (!m_frames.sent(held, 0)) {
        if (m_engine.pauseDrawing([this] { serverCaughtUp(true); }))
            m_waitTimer.start();
        else
            m_display->waitForServer();
    }
}

bool HostedView::serverCaughtUp(bool wait)
{
    if (!m_frames.waiting())
        return true;
    if (wait)
        m_display->waitForServer();
    else if (!m_display->serverDone())
        return false;
    m_waitTimer.stop();
    // Released first, so that moveOn() can find this buffer free; the hold ends with the block,
    // before drawing resumes.
    m_frames.released(0);
    {
        const auto held = m_engine.hold();
        m_frames.moveOn(m_engine.heldPicture());
    }
    m_engine.resumeDrawing();
    return true;
}

void HostedView::leaveBuffer()
{
    if (m_frames.bufferCount() == 0)
        return;
    serverCaughtUp(true);
    Picture &picture = m_engine.picture();
    // Where memory for the whole picture is refused, it is shrunk to one pixel before the buffers
    // are given up.
    if (!picture.isHome() && !m_frames.goHome(picture))
        picture.fitTo(QSize(1, 1));
    m_frames.setBuffers({});
}

bool HostedView::endFrame()
{
    const bool sent = !m_copied.isEmpty() || std::exchange(m_putDone, false);
    if (!m_copied.isEmpty())
        m_display->put(std::exchange(m_copied, QRegion()));
    if (sent && m_display->pacesFrames()) {
        // Asked for only after something was put, so a still picture causes no traffic.
        m_display->askForFrame();
        m_paceTimer.start();
    }
    // Waiting for the server may have read events that the socket no longer announces.
    readEvents();
    return sent;
}

} // namespace prismora
