// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drawingthread.h"

#include "threadscheduling.h"

#include <algorithm>
#include <utility>

namespace prismora {

DrawingThread::DrawingThread(Picture &picture, Surface &target, int backlog)
    : m_recorder(picture), m_batching(target), m_backlog(std::size_t(std::max(1, backlog)))
{
    m_thread = std::thread([this] {
        // The window's thread hands a batch over and goes on at once; drawing it can wait until
        // that thread sleeps or a core is free.
        scheduleAsBulkWork();
        run();
    });
}

DrawingThread::~DrawingThread()
{
    {
        const std::lock_guard lock(m_queueMutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void DrawingThread::submit()
{
    std::unique_lock lock(m_queueMutex);
    m_done.wait(lock, [this] { return m_queue.size() < m_backlog || m_paused; });
    m_queue.push_back(std::move(m_recorder.ops()));
    m_recorder.ops().clear();
    if (!m_spare.empty()) {
        m_recorder.ops() = std::move(m_spare.back());
        m_spare.pop_back();
    }
    lock.unlock();
    m_wake.notify_one();
}

void DrawingThread::finish()
{
    std::unique_lock lock(m_queueMutex);
    if (m_paused) {
        const std::function<void()> wake = m_wakeFromPause;
        lock.unlock();
        if (wake)
            wake();
        resumeDrawing();
        lock.lock();
    }
    m_done.wait(lock, [this] { return m_queue.empty() && !m_drawing; });
}

void DrawingThread::pauseDrawing(std::function<void()> wake)
{
    const std::lock_guard lock(m_queueMutex);
    m_paused = true;
    m_wakeFromPause = std::move(wake);
}

void DrawingThread::resumeDrawing()
{
    {
        const std::lock_guard lock(m_queueMutex);
        if (!m_paused)
            return;
        m_paused = false;
        m_wakeFromPause = nullptr;
    }
    m_wake.notify_one();
}

bool DrawingThread::drawingPaused()
{
    const std::lock_guard lock(m_queueMutex);
    return m_paused;
}

bool DrawingThread::busy()
{
    const std::lock_guard lock(m_queueMutex);
    return !m_queue.empty() || m_drawing;
}

void DrawingThread::run()
{
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        m_wake.wait(lock, [this] { return (!m_queue.empty() && !m_paused) || m_stopping; });
        // Stopping, and every batch is drawn; or stopping while paused, when the picture's
        // place may be gone already: what waits is left undrawn.
        if (m_queue.empty() || m_paused)
            return;
        std::vector<SurfaceOp> ops = std::move(m_queue.front());
        m_queue.pop_front();
        m_drawing = true;
        lock.unlock();
        m_done.notify_all(); // there is room for another batch
        {
            const std::lock_guard picture(m_pictureMutex);
            replay(ops, m_batching);
            m_batching.flush();
        }
        ops.clear();
        lock.lock();
        m_drawing = false;
        m_spare.push_back(std::move(ops));
        m_done.notify_all();
    }
}

} // namespace prismora
