// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace prismora {

class Animation;

// Nothing is drawn while nobody sees the picture: while it is unseen (its window unmapped or
// wholly covered, its output off or under a full-screen window) the animation's steps and
// restarts pause, and once it is seen again they go on as they were before.
class UnseenPause
{
public:
    explicit UnseenPause(Animation &animation) : m_animation(animation) {}

    // Tells whether the picture can be seen now. Saying the same twice changes nothing.
    void setSeen(bool seen);
    bool seen() const { return m_seen; }

private:
    Animation &m_animation;
    bool m_seen = true;
    // What ran when the picture went unseen, put back when it is seen again.
    bool m_stepping = false;
    bool m_restarting = false;
};

} // namespace prismora
