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
// woken and not put aside for a thread it has just woken itself. Threads it starts later
// inherit this.
void scheduleForPromptWakeUps();

} // namespace prismora
