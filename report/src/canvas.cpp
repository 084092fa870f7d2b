/*
 * Draws a page's text, lines, boxes and pictures on a QPainter, skipping the font and pen calls
 * that would set what is already set. Text and lines share the painter's one pen, and m_penSet
 * tells whose it is: true after a line or box, false after a text. The remembered state holds only
 * while nothing else changes this painter's font or pen.
 */
#include "romaneio/report/canvas.h"

#include "romaneio/report/pagination.h"
#include "textstyle.h"

#include <QPainter>

namespace romaneio::report {

Canvas::~Canvas() = default;

void PainterCanvas::text(const TextStyle &style, QPointF origin, const QString &text, const QColor &color,
                         double extraPerSpace)
{
    // Styles are compared by address, so a style altered in place keeps its old font here.
    if (m_style != &style) {
        m_p.setFont(style.font());
        m_style = &style;
    }
    if (m_textColor != color || m_penSet) {
        m_p.setPen(color);
        m_textColor = color;
        m_penSet = false;
    }
    style.draw(m_p, origin, text, extraPerSpace);
}

void PainterCanvas::usePen(const QColor &color, double widthMm)
{
    if (!m_penSet || m_penColor != color || m_penWidth != widthMm) {
        QPen pen(color);
        pen.setWidthF(widthMm * kUnitsPerMm);
        m_p.setPen(pen);
        m_penSet = true;
        m_penColor = color;
        m_penWidth = widthMm;
    }
}

void PainterCanvas::line(QPointF from, QPointF to, const QColor &color, double widthMm)
{
    usePen(color, widthMm);
    m_p.drawLine(from, to);
}

void PainterCanvas::rect(const QRectF &box, const QColor &pen, double widthMm, const QColor &fill, double radius)
{
    usePen(pen, widthMm);
    m_p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    if (radius > 0)
        m_p.drawRoundedRect(box, radius, radius);
    else
        m_p.drawRect(box);
    m_p.setBrush(Qt::NoBrush);
}

void PainterCanvas::image(const QRectF &target, const QImage &image)
{
    m_p.drawImage(target, image);
}

} // namespace romaneio::report
