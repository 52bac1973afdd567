// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "threadscheduling.h"

#ifdef __linux__
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace prismora {

#ifdef __linux__
namespace {

// The thread's scheduling attributes as the system's sched_getattr and sched_setattr calls
// take them (their first, stable layout; the C library has no wrapper for them).
struct SchedulingAttributes
{
    std::uint32_t size = sizeof(SchedulingAttributes);
    std::uint32_t policy = 0;
    std::uint64_t flags = 0;
    std::int32_t nice = 0;
    std::uint32_t priority = 0;
    // For the normal policies: the length of the thread's turns in ns, 0 for the system's
    // own. Systems that do not let a thread choose it ignore it.
    std::uint64_t runtime = 0;
    std::uint64_t deadline = 0;
    std::uint64_t period = 0;
};

// Short turns for a thread that runs briefly and often. 0.1 ms is the shortest the system allows.
constexpr std::uint64_t PromptTurnNs = 100'000;
// The longest the system may delay a timer's wake-up, in ns (its default is 50 µs).
constexpr unsigned long PromptTimerSlackNs = 1'000;

// Keeps the thread's own policy.
constexpr std::uint32_t SamePolicy = ~std::uint32_t(0);

bool getScheduling(SchedulingAttributes &attributes)
{
    return syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) == 0;
}

void putScheduling(SchedulingAttributes attributes)
{
    attributes.size = sizeof attributes;
    attributes.flags = 0;
    syscall(SYS_sched_setattr, 0, &attributes, 0);
}

// Gives the calling thread `policy` and turns of `turnNs`, keeping its nice value. Only the
// normal and bulk policies are set this way: a thread given a real-time policy by its user
// keeps it.
void setScheduling(std::uint32_t policy, std::uint64_t turnNs)
{
    SchedulingAttributes attributes;
    if (!getScheduling(attributes))
        return;
    if (attributes.policy != SCHED_OTHER && attributes.policy != SCHED_BATCH)
        return;
    if (policy != SamePolicy)
        attributes.policy = policy;
    attributes.runtime = turnNs;
    putScheduling(attributes);
}

// How the thread was scheduled before it asked for prompt wake-ups: what programs it starts get.
struct OwnScheduling
{
    bool saved = false;
    unsigned long timerSlackNs = 0;
    std::uint32_t policy = SCHED_OTHER;
};
thread_local OwnScheduling ownScheduling;

void applyPromptWakeUps()
{
    prctl(PR_SET_TIMERSLACK, PromptTimerSlackNs);
    setScheduling(SamePolicy, PromptTurnNs);
}

} // namespace
#endif

void scheduleAsBulkWork()
{
#ifdef __linux__
    setScheduling(SCHED_BATCH, 0);
#endif
}

void scheduleForPromptWakeUps()
{
#ifdef __linux__
    OwnScheduling &own = ownScheduling;
    SchedulingAttributes attributes;
    if (!own.saved) {
        const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        own.saved = slack >= 0 && getScheduling(attributes);
        own.timerSlackNs = static_cast<unsigned long>(slack);
        own.policy = attributes.policy;
    }
    applyPromptWakeUps();
#endif
}

OwnSchedulingWhileStarting::OwnSchedulingWhileStarting()
{
#ifdef __linux__
    const OwnScheduling &own = ownScheduling;
    if (!own.saved)
        return;
    prctl(PR_SET_TIMERSLACK, own.timerSlackNs);
    // The system's own turns: a length chosen for the thread cannot be told from them, and a
    // program started from a shell has them. The nice value stays as it is now.
    if (own.policy == SCHED_OTHER || own.policy == SCHED_BATCH)
        setScheduling(own.policy, 0);
#endif
}

OwnSchedulingWhileStarting::~OwnSchedulingWhileStarting()
{
#ifdef __linux__
    if (ownScheduling.saved)
        applyPromptWakeUps();
#endif
}

} // namespace prismora
