// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bandpool.h"
#include "framebeat.h"
#include "frametarget.h"

#include <QWidget>

class QPainter;

namespace prismora {

class AnimatedPicture;

// The figures' unit, the twip: 1440 to the logical inch (QWidget::logicalDpiX()).
inline constexpr double TwipsPerInch = 1440.0;

// Shows the persistent picture and keeps its visible size and scale in step with the widget.
// Changes reach the screen at the display's pace: however many batches land in between, the
// changed area is repainted once per frame.
class PictureView : public QWidget, private FrameTarget
{
    Q_OBJECT
public:
    explicit PictureView(AnimatedPicture &engine, QWidget *parent = nullptr);

    // Asks for the picture's changed area to be shown at the next frame.
    void scheduleFrame() { m_beat.schedule(); }
    // At most this many frames a second; 0 for the display's rate.
    void setFrameRateLimit(int framesPerSecond) { m_beat.setFrameRateLimit(framesPerSecond); }
    // Matches the picture to the widget's current size and pixel density.
    void syncPicture();

signals:
    // The widget took a new size; the picture already matches it.
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Asks for the repaint of the frame's changed area.
    void frameChanged(Picture &held, const QRegion &changed) override;
    double framePeriodMs() const;
    // Copies `region` of the picture straight into the image the painter draws on, shared
    // among threads, where that image takes the picture's pixels as they are; false if not.
    bool copyAsBytes(QPainter &painter, const QRegion &region);

    AnimatedPicture &m_engine;
    FrameBeat m_beat;
    // Helps the window's thread copy large frames.
    BandPool m_copyPool;
};

} // namespace prismora
