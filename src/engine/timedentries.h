// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <span>

namespace prismora {

// An entry of the Speed, Complex, Interval or Rapid menu: its object name, its caption, and the
// period in milliseconds it sets.
struct TimedEntry
{
    const char *objectName;
    const char *caption;
    int ms;
};

// The four menus whose entries set a period, and what the period is of.
enum class TimedMenu {
    Speed,    // the step timer's interval
    Complex,  // the clear timer's interval
    Interval, // the restart timer's period, in seconds
    Rapid,    // the restart timer's period, in fractions of a second
};

// The numbered entries of one timed menu, in menu order. Interval and Rapid also have an OFF
// entry, which sets no period (Animation::restartOff()).
std::span<const TimedEntry> timedEntries(TimedMenu menu);

// The object names of the OFF entries of Interval and Rapid.
inline constexpr char IntervalOffName[] = "i11";
inline constexpr char RapidOffName[] = "ar10";

} // namespace prismora
