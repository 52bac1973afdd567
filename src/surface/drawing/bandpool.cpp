// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bandpool.h"

#include "threadscheduling.h"

#include <algorithm>

namespace prismora {

BandPool::BandPool(int helpers)
{
    for (int i = 0; i < std::max(0, helpers); ++i)
        m_threads.emplace_back([this] {
            // Helpers take what they get to; the calling thread does the parts they leave.
            scheduleAsBulkWork();
            serve();
        });
}

BandPool::~BandPool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void BandPool::run(int parts, const std::function<void(int)> &job)
{
    if (parts <= 0)
        return;
    std::unique_lock lock(m_mutex);
    m_job = &job;
    m_parts = parts;
    m_nextPart = 0;
    m_unfinished = parts;
    const unsigned round = ++m_round;
    if (parts > 1 && !m_threads.empty())
        m_wake.notify_all();
    takeParts(lock, round);
    m_done.wait(lock, [this] { return m_unfinished == 0; });
    m_job = nullptr;
}

void BandPool::takeParts(std::unique_lock<std::mutex> &lock, unsigned round)
{
    // A round ends only when all its parts have finished, so a part taken here belongs to the
    // round its job pointer was read in.
    while (m_round == round && m_nextPart < m_parts) {
        const int part = m_nextPart++;
        const std::function<void(int)> &job = *m_job;
        lock.unlock();
        job(part);
        lock.lock();
        if (--m_unfinished == 0)
            m_done.notify_one();
    }
}

void BandPool::serve()
{
    unsigned seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || m_round != seen; });
        if (m_stopping)
            return;
        seen = m_round;
        takeParts(lock, seen);
    }
}

} // namespace prismora
