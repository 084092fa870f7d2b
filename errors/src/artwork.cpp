/*
 * Paints the error forms' images in code: a dialog background, a warning icon and a printer glyph.
 * Each painter starts from a transparent pixmap that carries the device pixel ratio, so all
 * coordinates are logical units and the drawing stays sharp on dense screens.
 */
#include "artwork_p.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace romaneio::errors {

namespace {
const QColor kEmblemNavy(0x1f, 0x2f, 0x6b);

QPixmap blank(const QSize &size, qreal dpr)
{
    // A 32 by 32 image at ratio 1.5 gets 48 by 48 device pixels. The fill is needed because a new
    // pixmap's contents are undefined.
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}
} // namespace

QPixmap errorBackground(const QSize &size, qreal dpr)
{
    QPixmap pm = blank(size, dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));

    p.fillRect(r, Qt::white);
    // A pale band across the top, where the icon sits, fading into the white.
    QLinearGradient band(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.45));
    band.setColorAt(0, QColor(0xe8, 0xee, 0xfa));
    band.setColorAt(1, Qt::white);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.45), band);

    // Two soft arcs in the lower right corner.
    p.setPen(QPen(QColor(0xdd, 0xe4, 0xf4), 10));
    // The centre is the corner itself, so only a quarter of each circle shows. At height 200 the
    // radii are 110 and 150.
    p.drawEllipse(QPointF(r.right(), r.bottom()), r.height() * 0.55, r.height() * 0.55);
    p.setPen(QPen(QColor(0xec, 0xf0, 0xf9), 6));
    p.drawEllipse(QPointF(r.right(), r.bottom()), r.height() * 0.75, r.height() * 0.75);

    // A thin navy frame: the dialog has no border of its own.
    p.setPen(QPen(kEmblemNavy, 1));
    p.setBrush(Qt::NoBrush);
    // The half-unit inset keeps the one-unit pen wholly inside the pixmap; on the bare edge half
    // of it would be cut off.
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    return pm;
}

QPixmap errorIcon(int side, qreal dpr)
{
    QPixmap pm = blank(QSize(side, side), dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(2, 2, side - 4, side - 4);

    QRadialGradient fill(r.center() - QPointF(side * 0.15, side * 0.15), side * 0.7);
    fill.setColorAt(0, QColor(0xff, 0xc4, 0x4d));
    fill.setColorAt(1, QColor(0xe0, 0x8a, 0x00));
    QPainterPath triangle;
    triangle.moveTo(r.center().x(), r.top());
    triangle.lineTo(r.right(), r.bottom());
    triangle.lineTo(r.left(), r.bottom());
    triangle.closeSubpath();
    p.setPen(QPen(QColor(0xa8, 0x62, 0x00), side / 24.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(triangle);

    // The exclamation mark.
    p.setPen(Qt::NoPen);
    p.setBrush(kEmblemNavy);
    // At side 100 the bar is 11 wide and runs from 34 to 67, and the dot is centred at 84.
    const double w = side * 0.11;
    const double cx = r.center().x();
    p.drawRoundedRect(QRectF(cx - w / 2, r.top() + side * 0.32, w, side * 0.33), w / 2, w / 2);
    p.drawEllipse(QPointF(cx, r.bottom() - side * 0.14), w * 0.62, w * 0.62);
    return pm;
}

} // namespace romaneio::errors

namespace romaneio::errors {

QPixmap printerGlyph(int side, qreal dpr)
{
    QPixmap pm = blank(QSize(side, side), dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are laid out on a 24-unit grid, so side 48 doubles every number below.
    const double s = side / 24.0;
    p.setPen(QPen(kEmblemNavy, 1.4 * s));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7 * s, 3 * s, 10 * s, 6 * s));                  // paper in
    p.setBrush(QColor(0xc9, 0xd3, 0xea));
    p.drawRoundedRect(QRectF(3 * s, 9 * s, 18 * s, 8 * s), 2 * s, 2 * s);  // body
    p.setBrush(Qt::white);
    // Drawn after the body so that the sheet covers its lower edge.
    p.drawRect(QRectF(7 * s, 14 * s, 10 * s, 7 * s));                 // paper out
    p.drawLine(QPointF(9 * s, 17 * s), QPointF(15 * s, 17 * s));
    return pm;
}

} // namespace romaneio::errors
