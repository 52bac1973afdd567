// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "processsetup.h"

#include "threadscheduling.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace prismora {

namespace {

#ifdef __GLIBC__
// Buffers of this size or more come straight from the system and go back to it when freed.
constexpr int LargeBufferBytes = 4 * 1024 * 1024;
#endif

// By default the C library raises that limit to the size of the largest buffer freed so far:
// after one save, a picture's copies (some 30 MB at 3840x2160) would stay in the saving
// thread's heap for good.
void returnLargeBuffersWhenFreed()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, LargeBufferBytes);
#endif
}

} // namespace

void prepareProcess()
{
    // The steps are timed on this thread. Woken up to the system's timer slack (50 µs by
    // default) late, every 1 ms step would be a few per cent longer; and each time it hands a
    // batch over or sends a frame to the display, the thread it wakes would otherwise be let
    // in ahead of it on the same core, holding up the next step by up to a millisecond.
    scheduleForPromptWakeUps();
    returnLargeBuffersWhenFreed();
}

} // namespace prismora
