// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "paintersurface.h"

#include "dashes.h"
#include "raster.h"

#include <QPainter>

#include <cmath>

namespace prismora {

// Draws each line or circle at once on the picture's image with QPainter, then passes the touched
// rectangle to markDirty. Coordinates arrive in twips and go through toPixels first. The current
// draw style chooses the pen through penFor; Qt counts dash lengths in pen widths, so width 1
// makes them pixels.
QPen PainterSurface::penFor(DrawStyle style, Colour colour)
{
    if (style == DrawStyle::Invisible)
        return QPen(Qt::NoPen);
    QPen pen(QColor(toRgb(colour)), 1);
    pen.setCapStyle(Qt::FlatCap);
    const auto pattern = dashPattern(style);
    if (!pattern.empty())
        pen.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
    return pen;
}

int PainterSurface::toPixels(double twips) const
{
    return pixelFromTwips(twips, m_picture.pixelsPerTwip());
}

void PainterSurface::line(double x1, double y1, double x2, double y2, Colour colour)
{
    if (m_drawStyle == DrawStyle::Invisible)
        return;
    const QPoint from(toPixels(x1), toPixels(y1));
    const QPoint to(toPixels(x2), toPixels(y2));
    QPainter painter(&m_picture.image());
    painter.setPen(penFor(m_drawStyle, colour));
    painter.drawLine(from, to);
    m_picture.markDirty(QRect(from, to).normalized().adjusted(-1, -1, 1, 1));
}

void PainterSurface::circle(double x, double y, double radius, Colour colour)
{
    const bool filled = m_fillStyle == FillStyle::Solid;
    // An invisible outline can still have a solid fill to show, so only the unfilled circle
    // returns early.
    if (m_drawStyle == DrawStyle::Invisible && !filled)
        return;
    const QPoint centre(toPixels(x), toPixels(y));
    const int r = circleRadiusInPixels(radius, m_picture.pixelsPerTwip(), m_drawStyle);
    QPainter painter(&m_picture.image());
    painter.setPen(penFor(m_drawStyle, colour));
    painter.setBrush(filled ? QBrush(QColor(toRgb(m_fillColour))) : QBrush(Qt::NoBrush));
    painter.drawEllipse(centre, r, r);
    // With centre x 50 and r 10 this spans 39 to 61, one pixel beyond the outline's 40 to 60 on
    // either side.
    m_picture.markDirty(QRect(centre.x() - r - 1, centre.y() - r - 1, 2 * r + 3, 2 * r + 3));
}

} // namespace prismora
