// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace prismora {

// How the system is asked to schedule the program's threads. The window's thread times the
// steps and must run the moment a step falls due; the threads that draw and copy for it have
// work that can wait a fraction of a millisecond. Where the system offers none of this (or
// refuses it), threads run as they would anyway.

// The calling thread does work in bulk: when it is woken it takes a free core, or waits for the
// running thread's turn to end, instead of interrupting it. Its turns are of the usual length.
void scheduleAsBulkWork();

// The calling thread reacts to timers: it is woken when they fall due rather than up to the
// system's timer slack later, and it runs in short turns, so that it is let in promptly when
// woken and not put aside for a thread it has just woken itself. Its policy (normal, or bulk
// work where the user started the program so) and nice value stay. Threads it starts later
// inherit this; programs it starts do not (see OwnSchedulingWhileStarting).
void scheduleForPromptWakeUps();

// While it lives, the calling thread is scheduled as it was before scheduleForPromptWakeUps():
// with the timer slack, policy and nice value the program was started with and the system's
// own turns. A program started meanwhile inherits that, as it would from a shell; prompt
// wake-ups are asked for again at the end. Does nothing on a thread that never asked for them.
class OwnSchedulingWhileStarting
{
public:
    OwnSchedulingWhileStarting();
    ~OwnSchedulingWhileStarting();
    OwnSchedulingWhileStarting(const OwnSchedulingWhileStarting &) = delete;
    OwnSchedulingWhileStarting &operator=(const OwnSchedulingWhileStarting &) = delete;
};

} // namespace prismora
