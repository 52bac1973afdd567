// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sharedframes.h"

#include "framecopy.h"
#include "picture.h"

namespace prismora {

namespace {

// A region's rectangles do not overlap, so the sum counts each pixel once.
qint64 pixelsIn(const QRegion &region)
{
    qint64 pixels = 0;
    for (const QRect &rect : region)
        pixels += qint64(rect.width()) * rect.height();
    return pixels;
}

} // namespace

// Each buffer starts wholly stale, so the first move into it copies the full picture. The current
// index is forgotten here and goHome() then does nothing, so a picture still living in an old
// buffer has to be brought home before this call.
void SharedFrames::setBuffers(const std::vector<QImage *> &images)
{
    m_buffers.clear();
    for (QImage *image : images)
        m_buffers.push_back(Buffer{image, false, QRegion(image->rect())});
    m_current = -1;
    m_lastSent = -1;
    m_unsent = QRegion();
    m_releasesAtOnce = false;
}

// Of the free buffers, the one that has missed least.
int SharedFrames::freeBuffer() const
{
    int chosen = -1;
    for (int i = 0; i < int(m_buffers.size()); ++i)
        if (!m_buffers[std::size_t(i)].busy &&
            (chosen < 0 || pixelsIn(m_buffers[std::size_t(i)].stale) <
                               pixelsIn(m_buffers[std::size_t(chosen)].stale)))
            chosen = i;
    return chosen;
}

// Mirrors the choice prepare() makes, without moving anything: the current buffer if it is not
// busy, otherwise any free one.
bool SharedFrames::canSend() const
{
    if (m_current >= 0)
        return !m_buffers[std::size_t(m_current)].busy;
    return freeBuffer() >= 0;
}

// Brings buffer `index` up to date from wherever the picture is, and moves the picture there.
void SharedFrames::moveInto(Picture &held, int index)
{
    Buffer &target = m_buffers[std::size_t(index)];
    const QRegion missed = target.stale & target.image->rect();
    if (!missed.isEmpty()) {
        // The copy comes before the picture moves, while held.image() still refers to the old
        // pixels. Reading them is fine even if the display is using that buffer.
        copyRegion(held.image(), *target.image, QPoint(), missed, m_pool);
        m_copiedPixels += pixelsIn(missed);
    }
    target.stale = QRegion();
    held.moveInto(target.image->bits(), target.image->bytesPerLine());
    m_current = index;
}

int SharedFrames::prepare(Picture &held, const QRegion &changed, QRegion *damage)
{
    // The current buffer is skipped because the picture lives in it and the changes are already
    // there. With no current buffer, all of them miss the change.
    for (int i = 0; i < int(m_buffers.size()); ++i)
        if (i != m_current)
            m_buffers[std::size_t(i)].stale += changed;
    // Grows until a frame is sent: if one frame changes A and finds no buffer, and the next
    // changes B, the damage reported then is A and B together.
    m_unsent += changed;
    // The display let go of the last frame's buffer before this one fell due.
    if (m_lastSent >= 0)
        m_releasesAtOnce = !m_buffers[std::size_t(m_lastSent)].busy;
    if (m_current < 0 || m_buffers[std::size_t(m_current)].busy) {
        const int free = freeBuffer();
        // Nothing is lost by giving up here, since the stale and unsent regions already hold this
        // change. The damage is left unwritten.
        if (free < 0)
            return -1;
        moveInto(held, free);
    }
    *damage = m_unsent;
    return m_current;
}

bool SharedFrames::sent(Picture &held, int index)
{
    // Marked busy first, so that freeBuffer() below cannot choose the buffer just sent.
    m_buffers[std::size_t(index)].busy = true;
    m_lastSent = index;
    m_unsent = QRegion();
    // A display that lets go of buffers before the next frame makes moving on needless: the
    // picture stays where it is and the copy is saved.
    if (m_releasesAtOnce)
        return false;
    const int free = freeBuffer();
    if (free < 0)
        return false;
    // Moving on now lets drawing continue while the display reads the sent buffer. Without a free
    // one the picture stays, and waiting() reports true until a release or moveOn().
    moveInto(held, free);
    return true;
}

void SharedFrames::released(int index)
{
    // An index outside the present set is ignored, such as one from a larger set that setBuffers()
    // replaced.
    if (index >= 0 && index < int(m_buffers.size()))
        m_buffers[std::size_t(index)].busy = false;
}

bool SharedFrames::waiting() const
{
    return m_current >= 0 && m_buffers[std::size_t(m_current)].busy;
}

// True means the picture is not in a busy buffer, whether or not it had to move.
bool SharedFrames::moveOn(Picture &held)
{
    if (!waiting())
        return true;
    const int free = freeBuffer();
    if (free < 0)
        return false;
    moveInto(held, free);
    return true;
}

bool SharedFrames::goHome(Picture &held)
{
    if (m_current < 0)
        return true;
    // On failure the picture still lives in its buffer, so the current index must stay.
    if (!held.moveHome())
        return false;
    m_copiedPixels += qint64(held.image().width()) * held.image().height();
    m_current = -1;
    return true;
}

} // namespace prismora
