// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "startoptions.h"

#include "animation.h"

namespace prismora {

namespace {

// The OFF entries of Interval and Rapid: no restarts, no clearing, and the animation runs.
void stopAndDraw(Animation &animation)
{
    animation.StopTimers();
    animation.DrawFigures();
}

void applyRestartPeriods(Animation &animation, const StartOptions &options)
{
    if (options.interval == 0)
        stopAndDraw(animation);
    else if (options.interval) {
        animation.restartTimer().setInterval(*options.interval);
        animation.restartTimer().setEnabled(true);
    }
    if (options.rapid == 0)
        stopAndDraw(animation);
    else if (options.rapid) {
        animation.restartTimer().setEnabled(true);
        animation.restartTimer().setInterval(*options.rapid);
    }
}

} // namespace

void applyStartOptions(Animation &animation, const StartOptions &options)
{
    if (options.speed)
        animation.stepTimer().setInterval(*options.speed);
    if (options.complex)
        animation.clearTimer().setInterval(*options.complex);
    applyRestartPeriods(animation, options);
    if (options.background)
        animation.setBackColour(*options.background);
}

} // namespace prismora
