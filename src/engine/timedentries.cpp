// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "timedentries.h"

namespace prismora {

namespace {

// Holds the fixed menu tables and hands out views of them without copying; they last as long as
// the program, so a view stays valid. Speed captions rise as the period falls: "10" gives 1 ms,
// "01" gives 500.
constexpr TimedEntry SpeedEntries[] = {
    {"s1", "10", 1},   {"s2", "09", 40},  {"s3", "08", 80},  {"s4", "07", 120}, {"s5", "06", 160},
    {"s6", "05", 200}, {"s7", "04", 250}, {"s8", "03", 300}, {"s9", "02", 400}, {"s10", "01", 500},
};

// Here too a higher caption means a shorter period: "10" clears every 1000 ms, "100" every 10.
constexpr TimedEntry ComplexEntries[] = {
    {"c1", "10", 1000}, {"c2", "20", 800}, {"c3", "30", 600}, {"c4", "40", 200}, {"c5", "50", 100},
    {"c6", "60", 80},   {"c7", "70", 60},  {"c8", "80", 40},  {"c9", "90", 20},  {"c10", "100", 10},
};

constexpr TimedEntry IntervalEntries[] = {
    {"i1", "03Sec", 3000},  {"i2", "05Sec", 5000},  {"i4", "08Sec", 8000},
    {"i5", "10Sec", 10000}, {"i6", "15Sec", 15000}, {"i7", "20Sec", 20000},
    {"i8", "30Sec", 30000}, {"i9", "45Sec", 45000}, {"i10", "60sec", 60000},
};

// The captions don't state the real period: "003sec" sets 100 ms, not 3000.
constexpr TimedEntry RapidEntries[] = {
    {"ar1", "003sec", 100},  {"ar2", "005Sec", 200},  {"ar3", "010sec", 400},
    {"ar4", "015Sec", 600},  {"ar5", "020Sec", 800},  {"ar6", "025Sec", 1000},
    {"ar7", "030Sec", 1200}, {"ar8", "040Sec", 1400}, {"ar9", "050Sec", 1600},
};

} // namespace

std::span<const TimedEntry> timedEntries(TimedMenu menu)
{
    switch (menu) {
    case TimedMenu::Speed:
        return SpeedEntries;
    case TimedMenu::Complex:
        return ComplexEntries;
    case TimedMenu::Interval:
        return IntervalEntries;
    case TimedMenu::Rapid:
        return RapidEntries;
    }
    // Reached only by a value outside the four enumerators, which gets an empty span.
    return {};
}

} // namespace prismora
