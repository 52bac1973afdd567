// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scriptedrandom.h"

#include <algorithm>
#include <utility>

namespace prismora {

ScriptedRandom::ScriptedRandom(std::vector<float> draws, std::uint64_t tailSeed)
    : m_draws(std::move(draws)), m_tail(tailSeed, [] { return std::uint64_t(0); })
{
}

float ScriptedRandom::next()
{
    if (m_used < m_draws.size())
        return m_draws[m_used++];
    ++m_used;
    return m_tail.next();
}

void ScriptedRandom::append(const std::vector<float> &draws)
{
    // Draws already taken from the tail are passed over, so the new ones come next.
    m_draws.resize(std::max(m_draws.size(), m_used));
    m_draws.insert(m_draws.end(), draws.begin(), draws.end());
}

} // namespace prismora
