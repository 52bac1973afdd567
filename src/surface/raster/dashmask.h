// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace prismora {

// The on/off mask of a dash pattern, one entry per pixel step of one period, so that a stepper
// asks "is step k drawn?" with one look-up at k modulo the period. A pattern with a run of zero
// or less, or longer than the mask holds, is solid, as is an empty one.
class DashMask
{
public:
    explicit DashMask(std::span<const int> runs);

    bool solid() const { return m_period == 0; }
    int period() const { return m_period; }
    // A whole number of periods, at least MinSpan steps where there is room: a writer stepping
    // span by span pays for no loop start every few steps of a short pattern.
    int span() const { return m_span; }
    // Whether the step at `phase` (below span()) is drawn.
    bool on(int phase) const { return m_gapBits[std::size_t(phase)] == 0; }
    // A word of all zero bits where the step at `phase` (below span()) is drawn and all one
    // bits in a gap, for choosing between two addresses with bit masks: a writer can then
    // write every step, the gaps' writes going to a scratch word, with no branch that a
    // pattern of short runs would mispredict.
    std::uintptr_t gapBits(int phase) const { return m_gapBits[std::size_t(phase)]; }
    // The pattern's runs, drawn and gap in turn from a drawn one, each period alike; empty
    // when the pattern has more runs than are kept (a writer then goes step by step).
    std::span<const int> runs() const { return {m_runs.data(), m_runCount}; }
    // The steps from this one (below period()) on to the first that is drawn.
    int toNextOn(int phase) const;
    // The steps from this one (below period()) back to the last that was drawn.
    int sinceLastOn(int phase) const;

private:
    static constexpr int MinSpan = 64;
    // Only the entries of the span are set and read.
    std::array<std::uintptr_t, 256> m_gapBits{};
    std::array<int, 16> m_runs{};
    std::size_t m_runCount = 0;
    int m_period = 0;
    int m_span = 0;
};

// The mask of `runs`, kept per thread for the pattern it was asked for last: a batch's lines
// mostly share one, and every band draws each of them again. Valid until the thread asks for
// another pattern.
const DashMask &dashMask(std::span<const int> runs);

} // namespace prismora
