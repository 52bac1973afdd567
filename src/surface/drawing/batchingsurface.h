// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "surface.h"

#include <cstddef>
#include <vector>

namespace prismora {

// Holds back the lines and circles drawn on another surface until flush(), then draws them in
// their order but skips every one that an identical later one (same place, size, colour, draw
// style and fill) paints over again. Every pixel a surface writes is opaque, so the picture comes
// out the same as drawing them all; a batch that draws its spokes again and again pays for each
// spoke once.
class BatchingSurface : public Surface
{
public:
    explicit BatchingSurface(Surface &target) : m_target(target) {}

    double scaleWidth() const override { return m_target.scaleWidth(); }
    double scaleHeight() const override { return m_target.scaleHeight(); }
    // Clearing makes whatever is held back invisible, so it is dropped.
    void clear() override;

    void setDrawStyle(DrawStyle style) override { m_state.drawStyle = style; }
    void setFillStyle(FillStyle style) override { m_state.fillStyle = style; }
    void setFillColour(Colour colour) override { m_state.fillColour = colour; }

    void line(double x1, double y1, double x2, double y2, Colour colour) override;
    void circle(double x, double y, double radius, Colour colour) override;

    // Draws everything held back, and leaves the target in the state last set here.
    void flush();

    std::size_t pending() const { return m_pending.size(); }
    // How many held-back primitives the last flush drew and how many it skipped.
    std::size_t lastDrawn() const { return m_lastDrawn; }
    std::size_t lastSkipped() const { return m_lastSkipped; }

    struct State
    {
        DrawStyle drawStyle = DrawStyle::Solid;
        FillStyle fillStyle = FillStyle::Transparent;
        Colour fillColour = Black;
        bool operator==(const State &) const = default;
    };
    struct Primitive
    {
        bool isCircle = false;
        double x = 0, y = 0;       // a line's first end; a circle's centre
        double endX = 0, endY = 0; // a line's other end
        double radius = 0;         // a circle's
        Colour colour = Black;
        State state;
        bool operator==(const Primitive &) const = default;
    };

private:
    void queue(Primitive primitive);
    void sendState(const State &state);

    Surface &m_target;
    State m_state;
    State m_sent;
    bool m_sentKnown = false; // the target may have been changed directly between flushes
    std::vector<Primitive> m_pending;
    std::vector<char> m_keep;
    std::size_t m_lastDrawn = 0;
    std::size_t m_lastSkipped = 0;
};

} // namespace prismora
