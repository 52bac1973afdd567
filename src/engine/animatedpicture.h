// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "animation.h"
#include "drawingthread.h"
#include "picture.h"
#include "random.h"
#include "surface.h"

#include <functional>
#include <memory>
#include <mutex>

namespace prismora {

// The animated picture every view shows: the persistent picture, the surface that draws on it,
// the thread that draws the batches and the animation that makes them, made, started and torn
// down in the right order. A view holds one and only shows it: it reads the picture between
// two batches (hold()), resizes it (picture()) and asks for the first figure (start()).
class AnimatedPicture
{
public:
    // Makes the surface the figures are drawn on, for a given picture.
    using SurfaceFactory = std::function<std::unique_ptr<Surface>(Picture &)>;
    // Where the batches are drawn: on a thread of their own, so that the thread of the timers
    // goes on with the next one at once, or on the timers' thread.
    enum class Drawing { OwnThread, TimersThread };

    // The surface defaults to the program's own rasteriser. The random source is the one the
    // program seeded at its start (or a test's scripted one).
    explicit AnimatedPicture(std::unique_ptr<RandomSource> random,
                             const SurfaceFactory &makeSurface = {},
                             Drawing drawing = Drawing::OwnThread);
    // Draws what was handed over and ends the drawing thread.
    ~AnimatedPicture();
    AnimatedPicture(const AnimatedPicture &) = delete;
    AnimatedPicture &operator=(const AnimatedPicture &) = delete;

    Animation &animation() { return m_animation; }
    // The picture after every batch so far (see Animation::picture()): the caller has it to
    // itself until the next batch, to resize, read or recolour.
    Picture &picture() { return m_animation.picture(); }
    // Keeps the picture between two batches for as long as the lock is held, without waiting
    // for the batches still to come; only the picture's pixels and its changed area may be
    // read meanwhile. An empty lock where the batches are drawn on the timers' thread.
    std::unique_lock<std::mutex> hold();
    // Whether a batch handed over is not drawn yet. Ask while holding the picture: a batch not
    // reported busy then has marked its changed area already.
    bool drawingBusy();
    // The picture without waiting for the drawing thread: for hold()'s holder only.
    const Picture &heldPicture() const { return m_picture; }
    Picture &heldPicture() { return m_picture; }

    // For a view whose picture lives in memory the display reads until it lets it go: while
    // holding the picture, keeps batches from being drawn until resumeDrawing() (see
    // DrawingThread::pauseDrawing(); `wake` must give the picture a place to be drawn and
    // resume). Returns false where batches are drawn on the timers' thread, which cannot wait.
    bool pauseDrawing(std::function<void()> wake);
    void resumeDrawing();

    // Starts the first figure.
    void start() { m_animation.RestartFigures(); }

private:
    // In this order: what is made later uses what is made before, and goes first.
    Picture m_picture;
    std::unique_ptr<Surface> m_surface;
    std::unique_ptr<DrawingThread> m_drawing;
    Animation m_animation;
};

} // namespace prismora
