// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace prismora {

class AnimatedPicture;
class FrameTarget;

// The one clock by which a view shows the animated picture: however many batches land in
// between, the changed area reaches the view once per frame. Frames come either on a steady
// beat of the display's period (the beat's own timer, where the display says nothing of its
// frames), or when the display says it is ready for the next (a compositor's frame callbacks).
// Either way no more than the frame rate allows: the picture grows at the same pace, only the
// screen is updated less often. After a pause a change shows at once.
class FrameBeat : public QObject
{
    Q_OBJECT
public:
    FrameBeat(AnimatedPicture &engine, FrameTarget &target, QObject *parent = nullptr);

    // The display's period in milliseconds, asked at every frame; 60 frames a second unless
    // set.
    void setFramePeriod(std::function<double()> periodMs) { m_periodMs = std::move(periodMs); }
    // At most this many frames a second; 0 for as many as the display takes.
    void setFrameRateLimit(int framesPerSecond);
    int frameRateLimit() const { return m_rateLimit; }
    // The display paces the frames: after a frame goes out, the next waits for
    // displayReady() (and for the frame rate), not for the beat.
    void setDisplayPaced(bool paced) { m_displayPaced = paced; }

    // The picture changed: a frame is to show it.
    void schedule();
    // The display has shown the last frame and takes another: a change waiting goes out now,
    // or as soon as the frame rate allows.
    void displayReady();
    // The view can take the frame it refused (FrameTarget::beginFrame()): it goes now if one
    // is waiting.
    void retry() { tryFrame(); }
    // The last frame shown left a batch still being drawn, whose changes are not in it.
    bool leftWork() const { return m_leftWork; }
    // Shows nothing more until the next schedule().
    void stop();
    bool isScheduled() const { return m_timer.isActive(); }

private:
    double nowMs();
    void tryFrame(bool fromTimer = false);
    void showFrame(double now);

    AnimatedPicture &m_engine;
    FrameTarget &m_target;
    std::function<double()> m_periodMs;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_rateLimit = 0;
    bool m_displayPaced = false;
    bool m_displayReady = true;
    // A change waits to be shown.
    bool m_wanted = false;
    bool m_leftWork = false;
    unsigned m_stops = 0;
    unsigned m_readies = 0;
    // When the next frame of the steady beat falls due, and when the last frame went out.
    double m_nextBeatMs = 0;
    double m_lastFrameMs = -1e9;
};

} // namespace prismora
