// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace prismora {

// Where the figure generator takes its random numbers from.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // A uniform draw in [0, 1).
    virtual float next() = 0;
    // Mixes the clock into the current state. The sequence goes on from where it was, so two
    // reseeds with the same clock reading still lead to different draws.
    virtual void reseed() = 0;
};

// A 64-bit mixing generator (SplitMix64), seeded once and reseeded from a clock.
class ClockRandom : public RandomSource
{
public:
    using Clock = std::function<std::uint64_t()>;

    // The clock defaults to the steady clock in nanoseconds.
    explicit ClockRandom(std::uint64_t seed, Clock clock = {});
    // Seeds from the operating system's entropy and the clock.
    static ClockRandom fromEntropy();

    float next() override;
    void reseed() override;

private:
    std::uint64_t nextBits();

    std::uint64_t m_state;
    Clock m_clock;
};

} // namespace prismora
