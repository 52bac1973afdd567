// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictureview.h"

#include "framecopy.h"
#include "regionjoin.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace prismora {

namespace {

// Threads that copy a frame together: past a few, the memory's speed is the limit.
constexpr int MaxCopyThreads = 4;
} // namespace

PictureView::PictureView(Picture &picture, QWidget *parent)
    : QWidget(parent), m_picture(picture),
      m_copyPool(std::clamp(int(std::thread::hardware_concurrency()), 1, MaxCopyThreads) - 1)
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
    if (m_frame.isActive())
        return;
    if (!m_clock.isValid())
        m_clock.start();
    const double now = double(m_clock.nsecsElapsed()) / 1e6;
    // After a pause the change shows at once and the beat starts again from here.
    if (m_nextFrameMs < now - framePeriodMs())
        m_nextFrameMs = now;
    m_frame.start(int(std::ceil(std::max(0.0, m_nextFrameMs - now))));
}

std::unique_lock<std::mutex> PictureView::holdPicture()
{
    return m_drawing ? m_drawing->hold() : std::unique_lock<std::mutex>();
}

void PictureView::showFrame()
{
    m_nextFrameMs += framePeriodMs();
    QRegion dirty;
    {
        const auto held = holdPicture();
        dirty = m_picture.takeDirtyRegion();
        // Batches handed over but not drawn yet show at the next frame. (Checked while the
        // picture is held: a batch not reported busy here has marked its area already.)
        if (m_drawing && m_drawing->busy())
            scheduleFrame();
    }
    if (dirty.isEmpty())
        return;
    dirty = joinedAcrossGaps(dirty);
    const double ratio = devicePixelRatioF();
    if (ratio == 1.0) {
        update(dirty);
        return;
    }
    QRegion logical;
    for (const QRect &rect : dirty)
        logical += QRect(int(std::floor(rect.left() / ratio)), int(std::floor(rect.top() / ratio)),
                         int(std::ceil(rect.width() / ratio)) + 2,
                         int(std::ceil(rect.height() / ratio)) + 2);
    update(logical);
}

void PictureView::syncPicture()
{
    if (m_drawing)
        m_drawing->finish();
    const double ratio = devicePixelRatioF();
    m_picture.setPixelsPerTwip(ratio * logicalDpiX() / TwipsPerInch);
    m_picture.resize(QSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio))));
}

void PictureView::paintEvent(QPaintEvent *event)
{
    const double ratio = devicePixelRatioF();
    QPainter painter(this);
    const auto held = holdPicture();
    if (ratio == 1.0 && copyAsBytes(painter, event->region()))
        return;
    for (const QRect &area : event->region()) {
        if (ratio == 1.0) {
            // Pixel for pixel into a target that holds pixels otherwise: the painter converts.
            painter.drawImage(area.topLeft(), m_picture.image(), area);
        } else {
            const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio,
                                area.height() * ratio);
            painter.drawImage(QRectF(area), m_picture.image(), source);
        }
    }
}

bool PictureView::copyAsBytes(QPainter &painter, const QRegion &region)
{
    // Where the painter really draws: the window's buffer when painting on the screen, another
    // image when the widget is grabbed; anything but an image is left to the painter.
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return false;
    QImage &target = *static_cast<QImage *>(device);
    const QTransform transform = painter.deviceTransform();
    const QPoint offset(int(transform.dx()), int(transform.dy()));
    // A painter handed in from outside (the widget rendered through it) may carry a clip, an
    // opacity or a blend of its own, which only the painter itself applies.
    if (painter.hasClipping() || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    if (transform.type() > QTransform::TxTranslate || offset.x() != transform.dx() ||
        offset.y() != transform.dy() || target.devicePixelRatio() != 1.0 ||
        !copiesAsBytes(m_picture.image(), target))
        return false;
    copyRegion(m_picture.image(), target, offset, region, m_copyPool);
    return true;
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncPicture();
    emit resized();
}

void PictureView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ScreenChangeInternal)
        syncPicture();
}

} // namespace prismora
