// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace prismora {

// A few threads kept waiting for work, so that a large batch can be drawn in several bands of
// rows at once without starting a thread each time. The calling thread takes parts too, and any
// part no helper has started when it runs out of its own, so a helper that the system does not
// get round to running (all cores busy) costs little more than the parts' own work.
class BandPool
{
public:
    explicit BandPool(int helpers);
    ~BandPool();
    BandPool(const BandPool &) = delete;
    BandPool &operator=(const BandPool &) = delete;

    int helpers() const { return int(m_threads.size()); }

    // Runs job(0) .. job(parts - 1), each part on whichever thread takes it first; returns when
    // all of them have finished. The job must not throw.
    void run(int parts, const std::function<void(int)> &job);

private:
    void serve();
    // Takes and runs parts of the current round until none is left; the lock is held on entry
    // and on return.
    void takeParts(std::unique_lock<std::mutex> &lock, unsigned round);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int)> *m_job = nullptr;
    int m_parts = 0;
    int m_nextPart = 0;
    int m_unfinished = 0;
    unsigned m_round = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace prismora
