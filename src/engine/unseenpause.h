// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "animation.h"

namespace prismora {

// A view's word to the animation on whether anybody sees the picture: while it is unseen (its
// window unmapped or wholly covered, its output off or under a full-screen window) the steps and
// restarts pause, whatever starts them meanwhile, and once it is seen again they run as the
// program last set them. See Animation::setSeen().
class UnseenPause
{
public:
    explicit UnseenPause(Animation &animation) : m_animation(animation) {}

    void setSeen(bool seen) { m_animation.setSeen(seen); }
    bool seen() const { return m_animation.seen(); }

private:
    Animation &m_animation;
};

} // namespace prismora
