// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Division of whole numbers rounding down or up (not towards zero), for stepping lines, and the
// tiles along them, in whole numbers.

namespace prismora {

inline long long floorDiv(long long n, long long d) // d > 0
{
    const long long q = n / d;
    return (n % d < 0) ? q - 1 : q;
}

inline long long ceilDiv(long long n, long long d) // d > 0
{
    return -floorDiv(-n, d);
}

} // namespace prismora
