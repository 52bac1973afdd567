// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictureview.h"

#include "animatedpicture.h"
#include "framecopy.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace prismora {

PictureView::PictureView(AnimatedPicture &engine, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_beat(engine, *this), m_copyPool(frameCopyHelpers())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    m_beat.setFramePeriod([this] { return framePeriodMs(); });
}

double PictureView::framePeriodMs() const
{
    const QScreen *display = screen();
    const double rate = display && display->refreshRate() >= 20 ? display->refreshRate() : 60.0;
    return 1000.0 / rate;
}

// The pixels are read when the window paints.
void PictureView::frameChanged(Picture &, const QRegion &dirty)
{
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
    Picture &picture = m_engine.picture();
    const double ratio = devicePixelRatioF();
    picture.setPixelsPerTwip(ratio * logicalDpiX() / TwipsPerInch);
    picture.resize(QSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio))));
}

void PictureView::paintEvent(QPaintEvent *event)
{
    const double ratio = devicePixelRatioF();
    QPainter painter(this);
    const auto held = m_engine.hold();
    const QImage &image = m_engine.heldPicture().image();
    if (ratio == 1.0 && copyAsBytes(painter, event->region()))
        return;
    for (const QRect &area : event->region()) {
        if (ratio == 1.0) {
            // Pixel for pixel into a target that holds pixels otherwise: the painter converts.
            painter.drawImage(area.topLeft(), image, area);
        } else {
            const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio,
                                area.height() * ratio);
            painter.drawImage(QRectF(area), image, source);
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
        !copiesAsBytes(m_engine.heldPicture().image(), target))
        return false;
    copyRegion(m_engine.heldPicture().image(), target, offset, region, m_copyPool);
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
