/*
 * Runs one job as numbered parts on helper threads that sleep between rounds. run() publishes the
 * job under the mutex and raises the round number. Helpers numbered below the part count run their
 * part, and the last to finish wakes run().
 */
#include "bandpool.h"

#include <algorithm>

namespace prismora {

BandPool::BandPool(int helpers)
{
    for (int i = 0; i < std::max(0, helpers); ++i)
        m_threads.emplace_back([this, i] { serve(i + 1); });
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
    // With 3 helpers, 8 parts become 4, and 0 becomes 1, so job(0) runs even then.
    parts = std::clamp(parts, 1, capacity());
    {
        const std::lock_guard lock(m_mutex);
        m_job = &job;
        m_parts = parts;
        m_running = parts - 1;
        ++m_round;
    }
    if (parts > 1)
        m_wake.notify_all();
    job(0);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_running == 0; });
    m_job = nullptr;
}

void BandPool::serve(int part)
{
    unsigned seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Comparing round numbers lets a helper that was not yet waiting at the notify still find
        // the round.
        m_wake.wait(lock, [&] { return m_stopping || m_round != seen; });
        if (m_stopping)
            return;
        seen = m_round;
        // A round with fewer parts leaves this helper idle; run() does not wait for it.
        if (part >= m_parts)
            continue;
        // Stays valid while unlocked, as run() cannot return before m_running reaches 0.
        const std::function<void(int)> &job = *m_job;
        lock.unlock();
        job(part);
        lock.lock();
        if (--m_running == 0)
            m_done.notify_one();
    }
}

} // namespace prismora
