// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "random.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace prismora {

namespace {

std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t steadyNanos()
{
    return std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace

ClockRandom::ClockRandom(std::uint64_t seed, Clock clock)
    : m_state(mix(seed)), m_clock(clock ? std::move(clock) : Clock(steadyNanos))
{
}

ClockRandom ClockRandom::fromEntropy()
{
    std::random_device device;
    const std::uint64_t entropy = (std::uint64_t(device()) << 32) ^ device();
    return ClockRandom(entropy ^ steadyNanos());
}

std::uint64_t ClockRandom::nextBits()
{
    m_state += 0x9e3779b97f4a7c15ULL;
    return mix(m_state);
}

float ClockRandom::next()
{
    // 24 bits fill a float's mantissa exactly, so the result is below 1.
    return float(nextBits() >> 40) * 0x1.0p-24f;
}

void ClockRandom::reseed()
{
    // Mixing the reading into the running state (rather than replacing it) keeps the sequence
    // moving even when the clock has not advanced since the last call.
    m_state ^= mix(m_clock() + 0x632be59bd9b4e019ULL);
    nextBits();
}

} // namespace prismora
