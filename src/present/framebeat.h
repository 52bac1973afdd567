// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRegion>
#include <QTimer>

#include <functional>

namespace prismora {

class AnimatedPicture;

// The beat at which a view shows the animated picture: however many batches land in between,
// the changed area reaches the screen once per display frame. Frames keep to a steady beat of
// the display's period, so that the time a batch waits for the next frame does not stretch the
// period; after a pause a change shows at once and the beat starts again from there.
class FrameBeat : public QObject
{
    Q_OBJECT
public:
    // Shows a frame's changed area (empty when nothing changed), its stretches joined across
    // small gaps, while the picture is held between two batches: it may read the picture's
    // pixels then, and must not wait for the drawing thread.
    using Show = std::function<void(const QRegion &changed)>;

    FrameBeat(AnimatedPicture &engine, Show show, QObject *parent = nullptr);

    // The display's period in milliseconds, asked at every frame; 60 frames a second unless
    // set.
    void setFramePeriod(std::function<double()> periodMs) { m_periodMs = std::move(periodMs); }

    // Asks for the picture's changed area to be shown at the next frame.
    void schedule();
    // For a view whose display says when it takes the next frame (a compositor's frame
    // callbacks): shows the changed area now, without waiting for the beat. A batch still being
    // drawn then is left for the view's next frame (leftWork()), not for the beat.
    void showNow();
    // The last frame shown left a batch still being drawn, whose changes are not in it.
    bool leftWork() const { return m_leftWork; }
    // Ends the beat until the next schedule().
    void stop() { m_timer.stop(); }
    bool isScheduled() const { return m_timer.isActive(); }

signals:
    // A frame falls due: the view may get its buffer ready before the picture is held.
    void frameDue();
    // A frame was shown and the picture let go again.
    void frameShown();

private:
    void showFrame();

    AnimatedPicture &m_engine;
    Show m_show;
    std::function<double()> m_periodMs;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_nextFrameMs = 0;
    bool m_leftWork = false;
    // Frames go out when the view asks (showNow()), never on the beat's own timer.
    bool m_viewPaced = false;
};

} // namespace prismora
