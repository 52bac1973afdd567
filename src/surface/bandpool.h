#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace prismora {

// A few threads kept waiting for work, so that a large batch can be drawn in several bands of
// rows at once without starting a thread each time.
class BandPool
{
public:
    explicit BandPool(int helpers);
    ~BandPool();
    BandPool(const BandPool &) = delete;
    BandPool &operator=(const BandPool &) = delete;

    // The most parts run() takes: the helpers and the calling thread.
    int capacity() const { return int(m_threads.size()) + 1; }

    // Runs job(0) .. job(parts - 1) at once, part 0 on the calling thread; returns when all of
    // them have finished. The job must not throw.
    void run(int parts, const std::function<void(int)> &job);

private:
    void serve(int part);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int)> *m_job = nullptr;
    int m_parts = 0;
    int m_running = 0;
    unsigned m_round = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace prismora
