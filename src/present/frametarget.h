// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QRegion;

namespace prismora {

class Picture;

// How a view presents a frame. The frame beat calls the three in turn, once per frame; the view
// owns whatever buffers it shows the picture in.
class FrameTarget
{
public:
    virtual ~FrameTarget() = default;

    // A frame falls due, before the picture is held: the view readies its buffer. False when it
    // cannot take a frame now (no buffer is free); the changes then stay in the picture until
    // the view asks again (FrameBeat::schedule()).
    virtual bool beginFrame() { return true; }
    // The picture held between two batches, and the area changed since the last frame (empty
    // when nothing changed), its stretches joined across small gaps. The view reads the
    // changed pixels, or moves the picture's pixels between its buffers; it must not wait for
    // the drawing thread.
    virtual void frameChanged(Picture &held, const QRegion &changed) = 0;
    // The picture let go: the frame goes to the display. Returns whether it went: a display
    // that paces the frames is then busy until the view says it is ready again.
    virtual bool endFrame() { return true; }
};

} // namespace prismora
