// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dashmask.h"

#include <algorithm>

namespace prismora {

DashMask::DashMask(std::span<const int> runs)
{
    int period = 0;
    for (const int run : runs) {
        // Nothing has been stored yet, so leaving here keeps the period at 0, which solid()
        // reports.
        if (run <= 0 || period + run > int(m_gapBits.size()))
            return; // drawn solid
        period += run;
    }
    if (period == 0)
        return;
    int step = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        std::fill_n(m_gapBits.begin() + step, runs[k],
                    k % 2 == 0 ? std::uintptr_t(0) : ~std::uintptr_t(0));
        step += runs[k];
    }
    m_period = period;
    if (runs.size() <= m_runs.size()) {
        std::ranges::copy(runs, m_runs.begin());
        m_runCount = runs.size();
    }
    m_span = period;
    // Whole periods are appended until the span reaches MinSpan or another would not fit: a period
    // of 24 grows to 48, then 72, while one of 200 stays at 200.
    while (m_span < MinSpan && m_span + period <= int(m_gapBits.size())) {
        std::copy_n(m_gapBits.begin(), period, m_gapBits.begin() + m_span);
        m_span += period;
    }
}

int DashMask::toNextOn(int phase) const
{
    int steps = 0;
    // Wraps at the period's end and stops at the latest on the first run, which is drawn: with 18
    // on and 6 off, phase 20 gives 4.
    for (; !on(phase); ++steps)
        phase = phase + 1 == m_period ? 0 : phase + 1;
    return steps;
}

int DashMask::sinceLastOn(int phase) const
{
    int steps = 0;
    for (; !on(phase); ++steps)
        phase = phase == 0 ? m_period - 1 : phase - 1;
    return steps;
}

const DashMask &dashMask(std::span<const int> runs)
{
    struct Last
    {
        std::array<int, 16> runs{};
        std::size_t count = 0;
        bool kept = false; // a longer pattern is built every time
        DashMask mask{{}};
    };
    thread_local Last last;
    // After a pattern of more than 16 runs the stored runs no longer describe the mask, so the
    // flag has to be tested too.
    if (!last.kept || !std::ranges::equal(runs, std::span(last.runs.data(), last.count))) {
        last.mask = DashMask(runs);
        last.kept = runs.size() <= last.runs.size();
        if (last.kept) {
            last.count = runs.size();
            std::ranges::copy(runs, last.runs.begin());
        }
    }
    return last.mask;
}

} // namespace prismora
