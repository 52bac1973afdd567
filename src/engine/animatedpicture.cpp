// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "animatedpicture.h"

#include "rastersurface.h"

namespace prismora {

namespace {

std::unique_ptr<Surface> makeSurface(Picture &picture,
                                     const AnimatedPicture::SurfaceFactory &factory)
{
    std::unique_ptr<Surface> surface = factory ? factory(picture) : nullptr;
    if (!surface)
        surface = std::make_unique<RasterSurface>(picture);
    return surface;
}

} // namespace

AnimatedPicture::AnimatedPicture(std::unique_ptr<RandomSource> random,
                                 const SurfaceFactory &makeSurfaceFor, Drawing drawing)
    : m_surface(makeSurface(m_picture, makeSurfaceFor)),
      m_drawing(drawing == Drawing::OwnThread
                    ? std::make_unique<DrawingThread>(m_picture, *m_surface)
                    : nullptr),
      m_animation(m_picture, *m_surface, std::move(random))
{
    m_animation.setDrawingThread(m_drawing.get());
}

AnimatedPicture::~AnimatedPicture()
{
    // Every batch handed over is drawn before the thread ends; the animation, which goes
    // first, must not wait on a thread that has ended meanwhile.
    m_animation.setDrawingThread(nullptr);
}

std::unique_lock<std::mutex> AnimatedPicture::hold()
{
    return m_drawing ? m_drawing->hold() : std::unique_lock<std::mutex>();
}

bool AnimatedPicture::pauseDrawing(std::function<void()> wake)
{
    if (!m_drawing)
        return false;
    m_drawing->pauseDrawing(std::move(wake));
    return true;
}

void AnimatedPicture::resumeDrawing()
{
    if (m_drawing)
        m_drawing->resumeDrawing();
}

bool AnimatedPicture::drawingBusy()
{
    return m_drawing && m_drawing->busy();
}

} // namespace prismora
