// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "animation.h"
#include "drawingthread.h"
#include "hostedview.h"
#include "picture.h"
#include "random.h"
#include "rastersurface.h"

#include <QString>

#include <memory>

namespace prismora {

// The animation drawn into a window another program owns: the picture at the window's size, the
// program's own rasteriser, the drawing thread, the timers and the view, wired as the program's
// own window wires them. A restart draws at the window's size as it stands: the window is never
// shown, raised or resized from here.
class HostedAnimation
{
public:
    // Takes `window` (0: the root window) on the X11 display; null with one line in `error`
    // when it cannot (see HostedView::open). The random source defaults to one seeded from the
    // system's entropy and the clock.
    static std::unique_ptr<HostedAnimation> open(quint32 window, QString *error,
                                                 std::unique_ptr<RandomSource> random = {});
    ~HostedAnimation();
    HostedAnimation(const HostedAnimation &) = delete;
    HostedAnimation &operator=(const HostedAnimation &) = delete;

    Animation &animation() { return *m_animation; }
    HostedView &view() { return *m_view; }

    // Starts the first figure.
    void start() { m_animation->RestartFigures(); }

private:
    HostedAnimation() = default;

    Picture m_picture;
    std::unique_ptr<HostedView> m_view;
    std::unique_ptr<RasterSurface> m_surface;
    std::unique_ptr<DrawingThread> m_drawing;
    std::unique_ptr<Animation> m_animation;
};

} // namespace prismora
