// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

struct xcb_connection_t;

namespace prismora {

// A connection to an X11 display and one window on it that another program owns: its size,
// what the server reports about it, and an image buffer whose pixels are put into the window.
// The buffer lies in memory shared with the server where the server offers it (the local
// display), so that a frame costs the server no transfer; otherwise the pixels are sent.
class XDisplay
{
public:
    // Connects to the X11 display `displayName` (empty: $DISPLAY) and takes `window` (0: the
    // root window of the display's screen), asking to
    // hear of its resizes, its destruction, its uncovered areas and whether it can be seen. Returns
    // null with one line in `error` when there is no display, no such window, or the window's
    // pixels are not true colour in a layout put() can write: 15 or 16 bits (5-6-5 or 5-5-5), 24
    // bits (8 a channel, in 24 or 32 bits a pixel) or 30 bits (10 a channel, either order), in
    // either byte order.
    static std::unique_ptr<XDisplay> open(const QString &displayName, quint32 window,
                                          QString *error);
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    // The connection's socket, readable when events wait.
    int fileDescriptor() const;
    quint32 window() const { return m_window; }
    QSize windowSize() const { return m_size; }

    // What the server reported since the last call.
    struct Events
    {
        std::optional<QSize> resized; // the newest size, when it changed
        QRegion exposed;              // areas to paint again
        bool gone = false;            // the window was destroyed or the connection lost
        // Whether any of the window can be seen, when that changed: not while it is unmapped
        // (or a window it lies in is) or wholly covered by other windows. A window that was
        // not viewable at open() is reported unseen by the first call.
        std::optional<bool> seen;
        // The display showed a frame since askForFrame().
        bool frameShown = false;
    };
    Events takeEvents();

    // The image whose pixels put() shows, of the window's size, in QImage::Format_RGB32. Waits,
    // if need be, until the server has read what the last put() showed, so that it can be
    // written again.
    QImage &buffer();
    // Shows `region` of buffer() at the same place in the window, converted into the window's
    // pixel format where that is not buffer()'s own.
    void put(const QRegion &region);

    // Whether the server tells when it shows a frame (its presentation extension): the view
    // then puts a frame when the display has shown the last, not on a beat of its own.
    bool pacesFrames() const { return m_presentOpcode != 0; }
    // Asks to hear (Events::frameShown) when the display next shows a frame.
    void askForFrame();

    // Whether the server reads buffer() itself: memory shared with it, in the window's format.
    // The picture can then be drawn there, between one put() and the next, once the server has
    // read the last (serverDone()).
    bool sharesPixels() const { return m_shared && m_pixels.isNull(); }
    // Whether buffer() is of the window's size as it stands; if not, the next buffer() makes a
    // new one and the old one goes.
    bool bufferFits() const { return m_buffer.size() == m_size.expandedTo(QSize(1, 1)); }
    // Whether the server has read what the last put() showed, by the answers read so far:
    // never waits.
    bool serverDone();
    // Waits until the server has read what the last put() showed.
    void waitForServer();

private:
    XDisplay() = default;
    bool takeWindow(quint32 window, QString *error);
    bool checkVisual(quint32 root, quint32 visual, quint8 depth, QString *error);
    void listenForFrames();
    void makeBuffer();
    void dropBuffer();
    // Writes `region` of m_buffer into m_pixels in the window's format; returns what put() sends.
    const QImage &pixelsToPut(const QRegion &region);
    void putWithoutSharing(const QImage &pixels, const QRect &rect);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_window = 0;
    quint32 m_gc = 0;
    quint8 m_depth = 0;
    QSize m_size;
    bool m_canShare = false;
    // The window's pixel format as a QImage format, and whether each pixel's bytes are to be
    // turned round for the server's byte order.
    QImage::Format m_format = QImage::Format_RGB32;
    bool m_swapBytes = false;
    // The shared segment, when the pixels put lie in one.
    quint32 m_segment = 0;
    unsigned char *m_shared = nullptr;
    QImage m_buffer;
    // The pixels in the window's format, where that is not m_buffer's; else null.
    QImage m_pixels;
    // A round trip asked for after a put: its answer says the server has read the buffer.
    std::optional<unsigned int> m_afterPut;
    bool m_gone = false;
    // The presentation extension's opcode, 0 where it is not used; our event context there,
    // the serial of the last frame asked for and the display's frame count it last gave.
    quint8 m_presentOpcode = 0;
    quint32 m_presentEvents = 0;
    quint32 m_frameSerial = 0;
    quint64 m_lastMsc = 0;
    // Whether the window is viewable and wholly covered, by the server's last word, and whether
    // it counted as seen at the last takeEvents().
    bool m_viewable = true;
    bool m_covered = false;
    bool m_seen = true;
};

} // namespace prismora
