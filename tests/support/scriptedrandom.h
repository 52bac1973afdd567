// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "random.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prismora {

// Hands out a fixed list of draws, then falls back to a seeded ClockRandom with a frozen clock,
// so a test can fix the draws it cares about and let the rest be deterministic.
class ScriptedRandom : public RandomSource
{
public:
    explicit ScriptedRandom(std::vector<float> draws, std::uint64_t tailSeed = 1);

    float next() override;
    void reseed() override { ++m_reseeds; }

    int reseeds() const { return m_reseeds; }
    std::size_t used() const { return m_used; }
    void append(const std::vector<float> &draws);

private:
    std::vector<float> m_draws;
    std::size_t m_used = 0;
    int m_reseeds = 0;
    ClockRandom m_tail;
};

} // namespace prismora
