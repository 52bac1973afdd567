// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QRegion>

#include <vector>

namespace prismora {

class BandPool;
class Picture;

// The picture drawn straight into the buffers a display reads. The picture's pixels live in one
// of them; each of the others keeps the area it has missed since it last held them. A frame
// sends the buffer the picture is in, and the picture then moves on before anything more is
// drawn: onto another free buffer, which first takes only what it missed, or, where the display
// lets go of a buffer at once (it copies the pixels away), back into the same buffer as soon as
// it is released, with nothing copied at all. Until it can move, the view keeps the drawing
// paused. Every call that touches the picture is made while it is held.
class SharedFrames
{
public:
    explicit SharedFrames(BandPool &copyPool) : m_pool(copyPool) {}

    // The buffers, each of the picture's size and layout, none of them held by the display;
    // empty for none. The picture must be in memory of its own first (Picture::isHome()).
    void setBuffers(const std::vector<QImage *> &images);
    int bufferCount() const { return int(m_buffers.size()); }

    // Whether a frame can be sent now: a buffer is free for it.
    bool canSend() const;
    // Records the changes of a frame and readies the buffer to send: the one the picture is in,
    // or, with the picture at home, a free one brought up to date. Returns its index, or -1
    // when no buffer is free (the changes are kept for the next frame), and in `damage` the
    // area changed since the last frame sent.
    int prepare(Picture &held, const QRegion &changed, QRegion *damage);
    // The buffer `index` went to the display, which holds it until released(). Moves the
    // picture off it at once where another buffer is free and the display is not known to let
    // go at once; returns false when the picture must wait in it, undrawn, for moveOn().
    bool sent(Picture &held, int index);
    // The display let go of buffer `index`.
    void released(int index);
    // While the picture waits in a sent buffer: stays there if the display has let go of it,
    // else moves onto a free buffer. Returns false when neither is possible yet.
    bool moveOn(Picture &held);
    // Whether the picture waits in a buffer the display holds.
    bool waiting() const;
    // Takes the picture into memory of its own (a wait gone on too long, the buffers about to
    // go). Returns false when that memory is refused.
    bool goHome(Picture &held);

    // Whether the display has been seen to let go of a buffer before the next frame: then one
    // buffer serves.
    bool releasesAtOnce() const { return m_releasesAtOnce; }
    // Pixels copied between buffers and from the picture's own memory so far.
    qint64 copiedPixels() const { return m_copiedPixels; }

private:
    struct Buffer
    {
        QImage *image = nullptr;
        bool busy = false;
        QRegion stale;
    };

    int freeBuffer() const;
    void moveInto(Picture &held, int index);

    BandPool &m_pool;
    std::vector<Buffer> m_buffers;
    // The buffer the picture is in, -1 while at home; the one sent last.
    int m_current = -1;
    int m_lastSent = -1;
    QRegion m_unsent;
    bool m_releasesAtOnce = false;
    qint64 m_copiedPixels = 0;
};

} // namespace prismora
