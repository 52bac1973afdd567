// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bandpool.h"
#include "framebeat.h"
#include "frametarget.h"
#include "sharedframes.h"

#include <QObject>
#include <QRegion>
#include <QSize>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace prismora {

class AnimatedPicture;
class XDisplay;

// Shows the animated picture in a window that another program owns on an X11 display (a
// screensaver's window, its settings' preview, or the root window), by talking to the X server
// directly: no window, widget or input of our own. It follows the window's size and repaints
// what the server reports uncovered. Changes reach the screen once per display frame, as in the
// program's own window. Where the server reads the buffer itself (shared memory, a window of 24
// or 32 bits a pixel) the picture is drawn in it: a frame puts the changed area into the window,
// and the drawing waits until the server has read it.
class HostedView : public QObject, private FrameTarget
{
    Q_OBJECT
public:
    // Connects to the X11 display `displayName` (empty: $DISPLAY) and takes `window`, or the
    // root window of the display's screen when `window` is 0. On failure (no display, no such
    // window, a window whose pixels are in no true colour layout it can write) returns null and
    // puts one line in `error`. The picture takes the window's size at once, and every change of
    // it shows at the next frame.
    static std::unique_ptr<HostedView> open(const QString &displayName, quint32 window,
                                            AnimatedPicture &engine, QString *error);
    ~HostedView() override;

    // The window's size in pixels, as last reported by the server.
    QSize size() const { return m_size; }
    quint32 window() const { return m_window; }

    // Asks for the picture's changed area to be shown at the next frame.
    void scheduleFrame();
    // At most this many frames a second; 0 for the beat's 60.
    void setFrameRateLimit(int framesPerSecond) { m_beat.setFrameRateLimit(framesPerSecond); }
    // Matches the picture to the window's size.
    void syncPicture();

signals:
    // The window took a new size; the picture already matches it.
    void resized();
    // The window was destroyed or the connection to the display was lost: nothing more can
    // be shown.
    void windowGone();
    // The window can be seen again (`seen`), or no longer: unmapped or wholly covered. Nothing
    // drawn meanwhile would show; exposures repaint the window once it is seen again.
    void visibilityChanged(bool seen);

private:
    HostedView(std::unique_ptr<XDisplay> display, AnimatedPicture &engine);
    void readEvents();
    // Reading the buffer first waits for the server to have read the last frame out of it,
    // which must not hold up the drawing thread: it is done before the picture is held. Where
    // the picture lives in the buffer, a frame waits instead until the server has read it.
    bool beginFrame() override;
    // Copies the changed and exposed areas into the buffer, or, where the picture lives in it,
    // puts them into the window and keeps the drawing waiting until the server has read them.
    void frameChanged(Picture &held, const QRegion &changed) override;
    // Puts what was copied into the window.
    bool endFrame() override;
    // The server has read the last frame: the picture may be drawn again. Returns false while
    // it has not; with `wait`, waits for it.
    bool serverCaughtUp(bool wait);
    // The picture leaves the buffer before it goes.
    void leaveBuffer();

    std::unique_ptr<XDisplay> m_display;
    quint32 m_window = 0;
    QSize m_size;
    AnimatedPicture &m_engine;
    QSocketNotifier *m_events = nullptr;
    // Areas the server reported uncovered, to repaint at the next frame, and the area of this
    // frame copied into the buffer, to put into the window.
    QRegion m_exposed;
    QRegion m_copied;
    QImage *m_buffer = nullptr;
    bool m_putDone = false;
    FrameBeat m_beat;
    BandPool m_copyPool;
    SharedFrames m_frames;
    // Runs while the drawing waits for the server.
    QTimer m_waitTimer;
    // Runs while the display is to say it showed a frame: a word that does not come (a window
    // the server shows nowhere) leaves the beat's pace.
    QTimer m_paceTimer;
    bool m_gone = false;
};

} // namespace prismora
