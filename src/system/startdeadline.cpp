// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "startdeadline.h"

#include "endsignals.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace prismora {

// Runs a thread that waits in poll() for whichever comes first: the byte the destructor writes, an
// ending signal or the deadline. The byte lets the thread return; the other two end the whole
// process.
StartDeadline::StartDeadline(int seconds, const QString &why)
    : m_line("prismora: " + why.toLocal8Bit() + '\n')
{
    if (::pipe2(m_done, O_CLOEXEC) != 0) {
        m_done[0] = m_done[1] = -1;
        return;
    }
    m_watcher = std::thread([this, seconds] { watch(seconds); });
}

StartDeadline::~StartDeadline()
{
    if (m_done[1] < 0)
        return;
    const char done = 1;
    if (::write(m_done[1], &done, 1) < 0) {
    }
    // Joined before the pipe is closed, since watch() may still be polling it.
    m_watcher.join();
    ::close(m_done[0]);
    ::close(m_done[1]);
}

void StartDeadline::watch(int seconds)
{
    using Clock = std::chrono::steady_clock;
    // Fixed once, so that waits restarted after EINTR do not extend it.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    // The caught signals are only looked at, not read: once the step is done they are still
    // there for the event loop.
    pollfd watched[2] = {{m_done[0], POLLIN, 0}, {EndSignals::caughtDescriptor(), POLLIN, 0}};
    const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        // A deadline already past has to give 0, as poll() takes a negative timeout to mean no
        // limit.
        const int ready = ::poll(watched, count, int(std::max<long long>(0, left)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return;
        // Looked at first: when the step is done and a signal has come as well, the signal is left
        // to the event loop.
        if (ready > 0 && watched[0].revents)
            return;
        if (ready > 0 && watched[1].revents)
            ::_exit(0);
        if (ready == 0) {
            if (::write(STDERR_FILENO, m_line.constData(), std::size_t(m_line.size())) < 0) {
            }
            ::_exit(2);
        }
    }
}

} // namespace prismora
