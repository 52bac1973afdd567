// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictureview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace prismora {

namespace {

// Brings a picture's changes onto the screen at the display's pace: scheduleFrame() arms a
// single-shot timer, showFrame() turns the picture's dirty region into an update, and paintEvent()
// copies the areas out of the image. The picture counts device pixels and the widget logical ones,
// so the device pixel ratio converts between them. syncPicture() fits the picture to the widget
// after a resize or a screen change.
constexpr double TwipsPerInch = 1440.0;

} // namespace

PictureView::PictureView(Picture &picture, QWidget *parent) : QWidget(parent), m_picture(picture)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    m_frame.setSingleShot(true);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, &PictureView::showFrame);
}

double PictureView::framePeriodMs() const
{
    const QScreen *display = screen();
    const double rate = display && display->refreshRate() >= 20 ? display->refreshRate() : 60.0;
    return 1000.0 / rate;
}

void PictureView::scheduleFrame()
{
    // Changes made while a frame is pending join it, as the dirty region is taken only at the
    // timeout.
    if (m_frame.isActive())
        return;
    if (!m_clock.isValid())
        m_clock.start();
    const double now = double(m_clock.nsecsElapsed()) / 1e6;
    // After a pause the change shows at once and the beat starts again from here.
    if (m_nextFrameMs < now - framePeriodMs())
        m_nextFrameMs = now;
    // Rounded up so that no frame comes early: due at 16.67 with the clock at 10.2, it waits 7 ms.
    m_frame.start(int(std::ceil(std::max(0.0, m_nextFrameMs - now))));
}

void PictureView::showFrame()
{
    m_nextFrameMs += framePeriodMs();
    const QRegion dirty = m_picture.takeDirtyRegion();
    if (dirty.isEmpty())
        return;
    const double ratio = devicePixelRatioF();
    if (ratio == 1.0) {
        update(dirty);
        return;
    }
    QRegion logical;
    // Rounded outward, with room for the left edge's shift: at ratio 1.5, device columns 10 to 13
    // become logical 6 to 10.
    for (const QRect &rect : dirty)
        logical += QRect(int(std::floor(rect.left() / ratio)), int(std::floor(rect.top() / ratio)),
                         int(std::ceil(rect.width() / ratio)) + 2,
                         int(std::ceil(rect.height() / ratio)) + 2);
    update(logical);
}

void PictureView::syncPicture()
{
    const double ratio = devicePixelRatioF();
    // At 96 dpi and ratio 1.5 this gives 0.1 pixels per twip.
    m_picture.setPixelsPerTwip(ratio * logicalDpiX() / TwipsPerInch);
    m_picture.resize(QSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio))));
}

void PictureView::paintEvent(QPaintEvent *event)
{
    const double ratio = devicePixelRatioF();
    QPainter painter(this);
    for (const QRect &area : event->region()) {
        if (ratio == 1.0) {
            // Pixel for pixel: a plain copy of the rows, the cheapest way onto the screen.
            painter.drawImage(area.topLeft(), m_picture.image(), area);
        } else {
            const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio,
                                area.height() * ratio);
            painter.drawImage(QRectF(area), m_picture.image(), source);
        }
    }
    if (!std::exchange(m_shown, true))
        emit firstShown();
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncPicture();
}

void PictureView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Another screen can bring another pixel ratio without any resize event.
    if (event->type() == QEvent::ScreenChangeInternal)
        syncPicture();
}

} // namespace prismora
