// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "batchingsurface.h"
#include "picture.h"
#include "recordedbatch.h"
#include "surface.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace prismora {

// Records a batch for the drawing thread; its size is the picture's visible size.
class BatchRecorder : public SurfaceRecorder
{
public:
    explicit BatchRecorder(const Picture &picture) : m_picture(picture) {}

    double scaleWidth() const override { return m_picture.scaleWidth(); }
    double scaleHeight() const override { return m_picture.scaleHeight(); }

private:
    const Picture &m_picture;
};

// Draws batches on a thread of its own, in the order they are handed over, so that the thread
// that makes them (the window's) goes on at once. A batch is recorded on recorder() and handed
// over with submit(); the drawing thread plays it through a BatchingSurface onto the target,
// which draws on the picture.
//
// The picture and the target are shared by the two threads under these rules:
// - the drawing thread touches them only while it draws a batch, and holds the picture's lock
//   then, so a batch is never seen half drawn;
// - hold() keeps them between two batches, for reading what is drawn so far and taking its
//   dirty area, without waiting for the batches still to come;
// - after finish() every batch handed over is drawn, and until the next submit() the calling
//   thread has them to itself: to read, resize, clear or recolour them in their order among
//   the batches.
// recorder(), submit() and finish() belong to one thread, the one that makes the batches; a
// thread that holds the picture must not call submit() or finish().
class DrawingThread
{
public:
    // At most `backlog` batches wait to be drawn (besides the one being drawn); submit()
    // waits for room beyond that, so memory stays bounded however slow the drawing.
    DrawingThread(Picture &picture, Surface &target, int backlog = 2);
    // Draws every batch handed over, then ends the thread.
    ~DrawingThread();
    DrawingThread(const DrawingThread &) = delete;
    DrawingThread &operator=(const DrawingThread &) = delete;

    // Where the next batch is recorded; its size is the picture's.
    Surface &recorder() { return m_recorder; }
    // Hands the recorded batch to the drawing thread and starts recording a new one.
    void submit();
    // Returns when every batch handed over is drawn.
    void finish();
    // Whether a batch handed over is not drawn yet.
    bool busy();
    // Keeps the picture between two batches for as long as the lock is held.
    std::unique_lock<std::mutex> hold() { return std::unique_lock(m_pictureMutex); }

    // For a picture whose pixels the display reads until it lets them go: no batch is drawn
    // until resumeDrawing(); batches handed over meanwhile wait, however many (the pause is
    // the display's to keep short). Call while holding the picture. A finish() meanwhile
    // calls `wake` first, which is to give the picture a place to be drawn and resume; should
    // it not, the drawing resumes anyway rather than wait for ever.
    void pauseDrawing(std::function<void()> wake);
    void resumeDrawing();
    bool drawingPaused();

private:
    void run();

    BatchRecorder m_recorder;
    BatchingSurface m_batching;
    const std::size_t m_backlog;

    std::mutex m_queueMutex;
    std::condition_variable m_wake; // a batch is waiting, or the thread is to end
    std::condition_variable m_done; // a batch is drawn
    std::deque<std::vector<SurfaceOp>> m_queue;
    std::vector<std::vector<SurfaceOp>> m_spare; // drawn lists, kept for their memory
    bool m_drawing = false;
    bool m_stopping = false;
    bool m_paused = false;
    std::function<void()> m_wakeFromPause;

    std::mutex m_pictureMutex;
    std::thread m_thread;
};

} // namespace prismora
