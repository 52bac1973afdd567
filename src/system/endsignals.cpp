// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "endsignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace prismora {

namespace {

constexpr std::array EndingSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe from the signal handler to the event loop: [0] is read, [1] written.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[std::size(EndingSignals)];

extern "C" void onEndingSignal(int signalNumber)
{
    // Only async-signal-safe calls here: one byte into the pipe. A full pipe already holds a
    // request, so a lost byte loses nothing.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    if (::write(g_pipe[1], &byte, 1) < 0) {
    }
    errno = savedErrno;
}

} // namespace

void EndSignals::catchFromNow()
{
    if (g_pipe[0] >= 0)
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        qWarning("prismora: ending signals are not handled: no pipe for them");
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        // A signal ignored from the start stays ignored: started by nohup, say, or in the
        // background of a shell.
        sigaction(EndingSignals[i], nullptr, &g_previous[i]);
        if (g_previous[i].sa_handler != SIG_IGN)
            sigaction(EndingSignals[i], &action, nullptr);
    }
}

int EndSignals::caughtDescriptor()
{
    return g_pipe[0];
}

EndSignals::EndSignals(QObject *parent) : QObject(parent)
{
    catchFromNow();
    if (g_pipe[0] < 0)
        return;
    // A signal caught before now waits in the pipe and is read as soon as the event loop runs.
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readSignals);
}

EndSignals::~EndSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < EndingSignals.size(); ++i)
        sigaction(EndingSignals[i], &g_previous[i], nullptr);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void EndSignals::readSignals()
{
    unsigned char byte = 0;
    int last = 0;
    while (::read(g_pipe[0], &byte, 1) == 1)
        last = byte;
    if (last != 0)
        emit endRequested(last);
}

} // namespace prismora
