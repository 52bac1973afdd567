// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bandpool.h"
#include "drawingthread.h"
#include "picture.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace prismora {

// The figures' unit, the twip: 1440 to the logical inch (QWidget::logicalDpiX()).
inline constexpr double TwipsPerInch = 1440.0;

// Shows the persistent picture and keeps its visible size and scale in step with the widget.
// Changes reach the screen at the display's pace: however many batches land in between, the
// changed area is repainted once per frame.
class PictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PictureView(Picture &picture, QWidget *parent = nullptr);

    // The thread that draws the batches on the picture, if it is not the window's own; the
    // view then reads the picture between two batches and resizes it after the last.
    void setDrawingThread(DrawingThread *drawing) { m_drawing = drawing; }

    // Asks for the picture's changed area to be shown at the next frame.
    void scheduleFrame();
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
    void showFrame();
    double framePeriodMs() const;
    std::unique_lock<std::mutex> holdPicture();
    // Copies `region` of the picture straight into the image the painter draws on, shared
    // among threads, where that image takes the picture's pixels as they are; false if not.
    bool copyAsBytes(QPainter &painter, const QRegion &region);

    Picture &m_picture;
    DrawingThread *m_drawing = nullptr;
    QTimer m_frame;
    // Frames keep to a steady beat of the display's period, counted from this clock, so that
    // the time a batch waits for the next frame does not stretch the period.
    QElapsedTimer m_clock;
    double m_nextFrameMs = 0;
    // Helps the window's thread copy large frames.
    BandPool m_copyPool;
};

} // namespace prismora
