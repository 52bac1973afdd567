// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <thread>

namespace prismora {

// Watches over a step of the start that waits on the display (the toolkit's or our own
// connection to it) and cannot itself be interrupted: for as long as it lives, an ending signal
// ends the program at once with status 0, as it would later, and a display that keeps it
// waiting `seconds` ends it with one line and status 2. The event loop takes over both once it
// runs; the step that finishes in time lets go of the deadline by ending its scope.
class StartDeadline
{
public:
    StartDeadline(int seconds, const QString &why);
    ~StartDeadline();
    StartDeadline(const StartDeadline &) = delete;
    StartDeadline &operator=(const StartDeadline &) = delete;

private:
    void watch(int seconds);

    QByteArray m_line;
    // Written to when the step is done: [0] is read, [1] written.
    int m_done[2] = {-1, -1};
    std::thread m_watcher;
};

} // namespace prismora
