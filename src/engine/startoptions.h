// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "surface.h"

#include <QStringList>

#include <optional>

namespace prismora {

class Animation;

// What a screen mode does while the system saves power (on battery, or with the power-saver
// profile): a gentle pace, a pause, or no change.
enum class OnBattery { Pace, Pause, Same };

// The gentle pace: while saving power, batches come no more often than this (a floor on the step
// timer's interval). docs/performance.md gives the measurement behind it.
inline constexpr int PowerSavingStepMs = 40;

// What the start options ask for, each as the matching menu entry sets it. An option that was
// not given is unset and leaves the program as it starts.
struct StartOptions
{
    // The periods in milliseconds of the chosen Speed, Complex, Interval and Rapid entries;
    // for interval and rapid, 0 stands for their OFF entry.
    std::optional<int> speed;
    std::optional<int> complex;
    std::optional<int> interval;
    std::optional<int> rapid;
    // The chosen background: White, Black or any other colour.
    std::optional<Colour> background;
    // The most frames a second shown; unset: as many as the display shows (the wallpaper: 30).
    // The batches keep their pace either way.
    std::optional<int> frameRate;
    // The window covers its whole screen, without frame or menu bar.
    bool fullScreen = false;
    // The monitor the window is shown on: a screen's name, or its number counted from 0 in the
    // order the window system lists them; empty: wherever the window system puts it.
    QString screen;
    // Print the monitors, one a line, instead of showing the window.
    bool listScreens = false;
    // What the screen modes do while the system saves power; the window mode does not look.
    OnBattery onBattery = OnBattery::Pace;
};

// Sets the timers and background of `animation` as the Speed, Complex, Interval, Rapid and
// BackGround entries would, chosen in that order right after the start. fullScreen is the
// window's business and is not looked at here.
void applyStartOptions(Animation &animation, const StartOptions &options);

// Sets `animation` as `onBattery` asks while the system saves power (`saving`), or back to the
// pace chosen (by the start options, menus or keys, then or since) when it no longer does.
void applyPowerSaving(Animation &animation, OnBattery onBattery, bool saving);

// The place in `names` (the screens' names, in the window system's order) of the screen that
// `choice` names: a name first, else a number from 0; nothing when neither fits.
std::optional<qsizetype> chosenScreen(const QStringList &names, const QString &choice);

// The one line that says `choice` names none of the screens, and lists them with their numbers.
QString unknownScreenMessage(const QStringList &names, const QString &choice);

} // namespace prismora
