// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace prismora {

// What the program asks of the system for the whole process, once, at its start on the thread
// that will run the timers: that thread is scheduled for prompt wake-ups (see
// scheduleForPromptWakeUps()), and large buffers go back to the system as soon as they are
// freed. Every way of showing the picture calls this before it makes the animated picture.
void prepareProcess();

} // namespace prismora
