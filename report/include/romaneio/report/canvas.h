#pragma once
// What a page is drawn on. The screen and the printer draw through QPainter;
// a PDF file through cairo, which writes each text run as one text-show
// operation. Elements draw only through this, so every device gets the same
// glyphs at the same positions.
//
// Coordinates are 1/100 mm (kUnitsPerMm) from the paper's top-left corner.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace romaneio::report {

class TextStyle;

class Canvas
{
public:
    virtual ~Canvas();

    // One line of text in style, its baseline starting at origin, every space
    // widened by extraPerSpace (full justification).
    virtual void text(const TextStyle &style, QPointF origin, const QString &text, const QColor &color,
                      double extraPerSpace = 0) = 0;
    virtual void line(QPointF from, QPointF to, const QColor &color, double widthMm) = 0;
    // Outlined with a pen of widthMm, filled when fill is valid; corners
    // rounded by radius (1/100 mm) when it is above 0.
    virtual void rect(const QRectF &box, const QColor &pen, double widthMm, const QColor &fill = QColor(),
                      double radius = 0) = 0;
    // The image scaled into target.
    virtual void image(const QRectF &target, const QImage &image) = 0;
};

// A canvas over a painter whose unit is 1/100 mm. The painter's font and pen
// are set only when they change.
class PainterCanvas : public Canvas
{
public:
    explicit PainterCanvas(QPainter &painter) : m_p(painter) {}

    void text(const TextStyle &style, QPointF origin, const QString &text, const QColor &color,
              double extraPerSpace = 0) override;
    void line(QPointF from, QPointF to, const QColor &color, double widthMm) override;
    void rect(const QRectF &box, const QColor &pen, double widthMm, const QColor &fill = QColor(),
              double radius = 0) override;
    void image(const QRectF &target, const QImage &image) override;

private:
    void usePen(const QColor &color, double widthMm);

    QPainter &m_p;
    const TextStyle *m_style = nullptr;
    QColor m_textColor;
    bool m_penSet = false;
    QColor m_penColor;
    double m_penWidth = -1;
};

} // namespace romaneio::report
