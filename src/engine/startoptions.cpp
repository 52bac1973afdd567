// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "startoptions.h"

#include "animation.h"

namespace prismora {

void applyStartOptions(Animation &animation, const StartOptions &options)
{
    if (options.speed)
        animation.setStepInterval(*options.speed);
    if (options.complex)
        animation.setClearInterval(*options.complex);
    if (options.interval == 0)
        animation.restartOff();
    else if (options.interval)
        animation.setRestartInterval(*options.interval);
    if (options.rapid == 0)
        animation.restartOff();
    else if (options.rapid)
        animation.setRapidRestartInterval(*options.rapid);
    if (options.background)
        animation.setBackColour(*options.background);
}

} // namespace prismora
