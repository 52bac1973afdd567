// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "batchingsurface.h"

#include <bit>
#include <cstdint>
#include <unordered_set>

namespace prismora {

namespace {

// Beyond this many held-back primitives the surface draws what it has, so memory stays bounded
// for a caller that never flushes.
constexpr std::size_t MaxPending = 1 << 16;

struct PrimitiveHash
{
    std::size_t operator()(const BatchingSurface::Primitive &p) const
    {
        std::uint64_t h = p.isCircle ? 0x9e3779b97f4a7c15ULL : 0x632be59bd9b4e019ULL;
        auto mix = [&h](std::uint64_t v) {
            h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            h *= 0xff51afd7ed558ccdULL;
        };
        mix(std::bit_cast<std::uint64_t>(p.x));
        mix(std::bit_cast<std::uint64_t>(p.y));
        mix(std::bit_cast<std::uint64_t>(p.endX));
        mix(std::bit_cast<std::uint64_t>(p.endY));
        mix(std::bit_cast<std::uint64_t>(p.radius));
        mix(std::uint64_t(p.colour) << 8 | std::uint64_t(p.state.drawStyle) << 4 |
            std::uint64_t(p.state.fillStyle));
        mix(p.state.fillColour);
        return std::size_t(h ^ (h >> 29));
    }
};

} // namespace

void BatchingSurface::clear()
{
    m_pending.clear();
    m_target.clear();
}

void BatchingSurface::line(double x1, double y1, double x2, double y2, Colour colour)
{
    if (m_state.drawStyle == DrawStyle::Invisible)
        return; // draws nothing
    // Fill does not touch a line; leaving it out lets lines drawn under any fill match.
    State state{m_state.drawStyle, FillStyle::Transparent, Black};
    // Adding 0.0 turns -0 into +0, so equal coordinates have equal bits.
    queue({.isCircle = false,
           .x = x1 + 0.0,
           .y = y1 + 0.0,
           .endX = x2 + 0.0,
           .endY = y2 + 0.0,
           .colour = colour,
           .state = state});
}

void BatchingSurface::circle(double x, double y, double radius, Colour colour)
{
    State state = m_state;
    if (state.drawStyle == DrawStyle::Invisible && state.fillStyle == FillStyle::Transparent)
        return; // draws nothing
    if (state.fillStyle == FillStyle::Transparent)
        state.fillColour = Black;
    queue({.isCircle = true,
           .x = x + 0.0,
           .y = y + 0.0,
           .radius = radius + 0.0,
           .colour = colour,
           .state = state});
}

void BatchingSurface::queue(Primitive primitive)
{
    m_pending.push_back(primitive);
    if (m_pending.size() >= MaxPending)
        flush();
}

void BatchingSurface::sendState(const State &state)
{
    if (m_sentKnown && state == m_sent)
        return;
    if (!m_sentKnown || state.drawStyle != m_sent.drawStyle)
        m_target.setDrawStyle(state.drawStyle);
    if (!m_sentKnown || state.fillStyle != m_sent.fillStyle)
        m_target.setFillStyle(state.fillStyle);
    if (!m_sentKnown || state.fillColour != m_sent.fillColour)
        m_target.setFillColour(state.fillColour);
    m_sent = state;
    m_sentKnown = true;
}

void BatchingSurface::flush()
{
    const std::size_t count = m_pending.size();
    // Walking back from the end, a primitive is kept the first time it is met: that is its last
    // occurrence, which paints every pixel the earlier copies painted.
    thread_local std::unordered_set<Primitive, PrimitiveHash> later;
    later.clear();
    later.reserve(count);
    m_keep.assign(count, 0);
    for (std::size_t i = count; i-- > 0;)
        m_keep[i] = later.insert(m_pending[i]).second;

    m_lastDrawn = 0;
    m_sentKnown = false;
    m_target.beginBatch();
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_keep[i])
            continue;
        const Primitive &p = m_pending[i];
        sendState(p.state);
        if (p.isCircle)
            m_target.circle(p.x, p.y, p.radius, p.colour);
        else
            m_target.line(p.x, p.y, p.endX, p.endY, p.colour);
        ++m_lastDrawn;
    }
    m_target.endBatch();
    m_lastSkipped = count - m_lastDrawn;
    m_pending.clear();
    // The target ends in the state the caller last set, as if it had been drawn on directly.
    sendState(m_state);
}

} // namespace prismora
