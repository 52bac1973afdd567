// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hostedanimation.h"

namespace prismora {

// Builds the parts in order of dependence: the view first, as the one step checked for failure,
// then the surface, the drawing thread and the animation, all sharing one picture. The view and
// the animation are both given the thread, and each picture change schedules a frame in the view.
// Destruction detaches the thread from both before the members go in reverse order of declaration.
std::unique_ptr<HostedAnimation> HostedAnimation::open(quint32 window, QString *error,
                                                       std::unique_ptr<RandomSource> random)
{
    std::unique_ptr<HostedAnimation> hosted(new HostedAnimation);
    hosted->m_view = HostedView::open(window, hosted->m_picture, error);
    // The half-built object is destroyed on this return, which is why the destructor tests its
    // pointers.
    if (!hosted->m_view)
        return nullptr;
    hosted->m_view->syncPicture();
    hosted->m_surface = std::make_unique<RasterSurface>(hosted->m_picture);
    hosted->m_drawing = std::make_unique<DrawingThread>(hosted->m_picture, *hosted->m_surface);
    if (!random)
        random = std::make_unique<ClockRandom>(ClockRandom::fromEntropy());
    hosted->m_animation =
        std::make_unique<Animation>(hosted->m_picture, *hosted->m_surface, std::move(random));
    hosted->m_animation->setDrawingThread(hosted->m_drawing.get());
    hosted->m_view->setDrawingThread(hosted->m_drawing.get());
    QObject::connect(hosted->m_animation.get(), &Animation::pictureChanged, hosted->m_view.get(),
                     &HostedView::scheduleFrame);
    return hosted;
}

HostedAnimation::~HostedAnimation()
{
    // The timers stop first; the view and the animation must not wait on a thread that ended.
    if (m_animation) {
        m_animation->StopTimers();
        m_animation->setDrawingThread(nullptr);
    }
    if (m_view)
        m_view->setDrawingThread(nullptr);
}

} // namespace prismora
