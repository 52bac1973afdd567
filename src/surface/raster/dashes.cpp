// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dashes.h"

#include <array>

namespace prismora {

// The spans returned point into the arrays below, whose static storage keeps them valid after the
// call. Each array has an even count, so repeating it still alternates drawn and gap, as 18 on, 6
// off.
std::span<const int> dashPattern(DrawStyle style)
{
    static constexpr std::array<int, 2> dash{18, 6};
    static constexpr std::array<int, 2> dot{3, 3};
    static constexpr std::array<int, 4> dashDot{9, 6, 3, 6};
    static constexpr std::array<int, 6> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case DrawStyle::Dash:
        return dash;
    case DrawStyle::Dot:
        return dot;
    case DrawStyle::DashDot:
        return dashDot;
    case DrawStyle::DashDotDot:
        return dashDotDot;
    default:
        return {};
    }
}

} // namespace prismora
