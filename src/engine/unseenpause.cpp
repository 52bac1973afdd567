// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "unseenpause.h"

#include "animation.h"

namespace prismora {

// Saves the step and restart switches when the picture goes unseen and restores them when it is
// seen; repeats return early, lest they save switches already turned off.
void UnseenPause::setSeen(bool seen)
{
    if (seen == m_seen)
        return;
    m_seen = seen;
    IntervalTimer &step = m_animation.stepTimer();
    IntervalTimer &restart = m_animation.restartTimer();
    if (!seen) {
        m_stepping = step.isEnabled();
        m_restarting = restart.isEnabled();
    }
    step.setEnabled(seen && m_stepping);
    restart.setEnabled(seen && m_restarting);
}

} // namespace prismora
