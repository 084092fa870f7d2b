/*
 * Prints in two steps: resolve() works out what one occurrence shows and stores it in a Piece,
 * then draw() paints that Piece into a box on the canvas. Both are const, so what differs from one
 * occurrence to the next lives in the Piece, not in the element. Elements that show text share one
 * path, drawLine(), which cuts, aligns and places a single line. Geometry and piece heights are in
 * millimetres, while text measures and drawing boxes are in canvas units, with kUnitsPerMm between
 * them.
 */
#include "romaneio/report/element.h"

#include "romaneio/report/displayformat.h"
#include "romaneio/report/pagination.h"
#include "textstyle.h"

#include "romaneio/report/canvas.h"
#include <cmath>

namespace romaneio::report {

// ---- Element -------------------------------------------------------------

Element::Element(Kind kind, const QString &name) : m_kind(kind), m_name(name) {}
Element::~Element() = default;

// An element with nothing to work out keeps this one: Line and Shape draw from their own members
// and the box alone.
void Element::resolve(ResolveContext &, Piece &) const {}

// ---- TextElement ---------------------------------------------------------

TextElement::TextElement(Kind kind, const QString &name) : Element(kind, name), m_style(TextStyle::get(m_font)) {}
TextElement::~TextElement() = default;

// The style is what measures and draws, so it has to change together with the font.
void TextElement::setFont(const Font &font)
{
    m_font = font;
    m_style = TextStyle::get(font);
}

// The style measures in canvas units; callers of this get millimetres.
double TextElement::textWidth(const QString &text) const
{
    return m_style->advance(text) / kUnitsPerMm;
}

void TextElement::drawLine(Canvas &c, const QString &text, const QRectF &box, RenderContext &) const
{
    if (text.isEmpty())
        return;
    // A field does not grow: what does not fit in its width is cut, so that
    // a long name never runs over the column beside it.
    const QStringView shown = m_style->fit(text, box.width(), m_align);
    // Equal lengths mean nothing was cut, so the string is used as it is and no new one is built.
    const QString fitted = shown.size() == text.size() ? text : shown.toString();
    double x = box.left();
    if (m_align == Align::Right || m_align == Align::Center) {
        // Measured after the cut, so that the text really printed is what gets aligned. In a box
        // from 10 to 110, a text 40 wide starts at 70 when right-aligned and at 40 when centred.
        const double w = m_style->advance(fitted);
        x = m_align == Align::Right ? box.right() - w : box.left() + (box.width() - w) / 2;
    }
    // The box gives the top of the line; adding the ascent brings the point down to the baseline.
    c.text(*m_style, QPointF(x, box.top() + m_style->ascent()), fitted, m_color);
}

// ---- Label ---------------------------------------------------------------

Label::Label(const QString &name, const QString &caption) : TextElement(Kind::Label, name), m_caption(caption) {}

void Label::resolve(ResolveContext &, Piece &piece) const
{
    piece.text = m_caption;
}

void Label::draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const
{
    drawLine(c, piece.text, box, ctx);
}

// ---- DBText --------------------------------------------------------------

DBText::DBText(const QString &name, const QString &dataField, const QString &displayFormat)
    : TextElement(Kind::DBText, name), m_field(dataField), m_format(displayFormat)
{
}

// The field is read and formatted here, while its record is at hand; draw() needs only the
// finished text.
void DBText::resolve(ResolveContext &ctx, Piece &piece) const
{
    piece.text = m_format.value(ctx.field(m_field));
}

void DBText::draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const
{
    drawLine(c, piece.text, box, ctx);
}

// ---- Memo ----------------------------------------------------------------

Memo::Memo(const QString &name) : TextElement(Kind::Memo, name) {}

// In millimetres, to match the element's geometry; draw() takes the same spacing straight from the
// style, in canvas units.
double Memo::lineHeight() const
{
    return style().lineSpacing() / kUnitsPerMm;
}

// Breaks the text into printed lines, filling each with as many words as fit, and sets the height
// the piece takes.
void Memo::resolve(ResolveContext &, Piece &piece) const
{
    const TextStyle &st = style();
    // Word widths come in canvas units, so the limit is converted once here.
    const double width = geometry().width() * kUnitsPerMm;
    const double space = st.spaceAdvance();
    // Both lists grow together, one flag for each line: '\1' closes a paragraph, '\0' marks a line
    // that wrapping broke off.
    auto push = [&piece](const QString &line, bool end) {
        piece.lines.append(line);
        piece.lineEnds.append(end ? '\1' : '\0');
    };
    for (const QString &entry : m_lines) {
        // An empty part between two line feeds is still a paragraph, so blank lines are kept.
        const auto paragraphs = QStringView(entry).split(u'\n');
        for (QStringView para : paragraphs) {
            // Text with CR LF endings would otherwise carry the CR into the line.
            if (para.endsWith(u'\r'))
                para.chop(1);
            if (!m_wordWrap) {
                push(para.toString(), true);
                continue;
            }
            QString cur;
            double curW = 0;
            bool any = false;
            qsizetype i = 0;
            const qsizetype n = para.size();
            while (i < n) {
                // Spaces are skipped here and a single one is put back between words, so runs of
                // them shrink to one and leading ones vanish.
                while (i < n && para.at(i) == u' ')
                    ++i;
                if (i >= n)
                    break;
                qsizetype j = i;
                while (j < n && para.at(j) != u' ')
                    ++j;
                const QStringView word = para.mid(i, j - i);
                const double w = st.advance(word);
                // The first word is taken whatever its width: one wider than the memo gets a line
                // to itself.
                if (!any) {
                    cur = word.toString();
                    curW = w;
                    any = true;
                } else if (curW + space + w <= width) {
                    // With a width of 100 and a space of 5, words of 40 and 50 share a line (95);
                    // a third of 30 would make 130 and starts the next.
                    cur += u' ';
                    cur += word;
                    curW += space + w;
                } else {
                    push(cur, false);
                    cur = word.toString();
                    curW = w;
                }
                i = j;
            }
            // Also reached with no word at all, which gives a blank paragraph its empty line.
            push(cur, true);
        }
    }
    // Four lines of 5 mm in a memo 12 mm high give 20 when it stretches and 12 when it does not;
    // stretching never makes it lower than its geometry.
    const double needed = piece.lines.size() * lineHeight();
    piece.height = float(m_stretch ? std::max(geometry().height(), needed) : geometry().height());
}

void Memo::draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const
{
    const TextStyle &st = style();
    const double lh = st.lineSpacing();
    const double width = box.width();
    for (int i = 0; i < piece.lines.size(); ++i) {
        const double top = box.top() + i * lh;
        // One canvas unit of slack keeps rounding of the height from dropping the last line.
        if (top + lh > box.bottom() + 1)
            break;   // clipped to the element's height
        const QString &line = piece.lines.at(i);
        // Nothing to draw, but the line keeps its place, since each top is worked out from the
        // index.
        if (line.isEmpty())
            continue;
        const bool end = i < piece.lineEnds.size() && piece.lineEnds.at(i) != 0;
        const Align a = alignment();
        // A paragraph's last line is left at its natural width, as spreading a few words over the
        // whole memo would tear them apart.
        if (a == Align::Justify && !end) {
            const int gaps = int(line.count(u' '));
            const double natural = st.advance(line);
            if (gaps > 0 && natural < width) {
                c.text(st, QPointF(box.left(), top + st.ascent()), line, color(), (width - natural) / gaps);
                continue;
            }
        }
        QRectF lineBox(box.left(), top, width, lh);
        // A justified line that was not spread, being a paragraph's end or having no gap to widen,
        // starts at the left.
        if (a == Align::Justify) {
            c.text(st, QPointF(box.left(), top + st.ascent()), line, color());
        } else {
            drawLine(c, line, lineBox, ctx);
        }
    }
}

// ---- Image ---------------------------------------------------------------

Image::Image(const QString &name) : Element(Kind::Image, name) {}

void Image::resolve(ResolveContext &ctx, Piece &piece) const
{
    // The piece carries only an id, with -1 for no picture; draw() asks the context for the image
    // behind it.
    piece.image = m_picture.isNull() ? -1 : ctx.imageId(m_picture);
}

void Image::draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const
{
    const QImage *img = ctx.image(piece.image);
    if (!img || img->isNull())
        return;
    QRectF target = box;
    if (m_keepAspect) {
        // A 200 by 100 picture in a 50 by 50 box becomes 50 by 25 and stays at the top left
        // corner.
        const QSizeF s = QSizeF(img->size()).scaled(box.size(), Qt::KeepAspectRatio);
        target = QRectF(box.topLeft(), s);
    }
    c.image(target, *img);
}

// ---- Line ----------------------------------------------------------------

Line::Line(const QString &name, Qt::Orientation o) : Element(Kind::Line, name), m_orientation(o) {}

// Runs along the top or the left edge of the box, so the box's other dimension has no effect.
void Line::draw(Canvas &c, const Piece &, const QRectF &box, RenderContext &) const
{
    if (m_orientation == Qt::Horizontal)
        c.line(box.topLeft(), box.topRight(), Qt::black, m_penWidth);
    else
        c.line(box.topLeft(), box.bottomLeft(), Qt::black, m_penWidth);
}

// ---- Shape ---------------------------------------------------------------

Shape::Shape(const QString &name) : Element(Kind::Shape, name) {}

void Shape::draw(Canvas &c, const Piece &, const QRectF &box, RenderContext &) const
{
    // The radius is kept in millimetres; zero or less gives square corners.
    c.rect(box, Qt::black, m_penWidth, m_fill, m_radius > 0 ? m_radius * kUnitsPerMm : 0);
}

// ---- CheckBox ------------------------------------------------------------

CheckBox::CheckBox(const QString &name, const QString &caption)
    : TextElement(Kind::CheckBox, name), m_caption(caption)
{
}

void CheckBox::resolve(ResolveContext &, Piece &piece) const
{
    piece.checked = m_checked;
    piece.text = m_caption;
}

void CheckBox::draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const
{
    // The square is at most 3.5 mm a side, shrinks with a lower box and is centred in its height.
    const double side = std::min(box.height(), 3.5 * kUnitsPerMm);
    const QRectF square(box.left(), box.top() + (box.height() - side) / 2, side, side);
    c.rect(square, Qt::black, 0.25);
    if (piece.checked) {
        // The tick is two strokes meeting near the bottom: in a square of side 10 it goes from (2,
        // 5) to (4.2, 8) and up to (8, 2).
        const double m = side * 0.2;
        c.line(QPointF(square.left() + m, square.center().y()), QPointF(square.left() + side * 0.42, square.bottom() - m),
               Qt::black, 0.4);
        c.line(QPointF(square.left() + side * 0.42, square.bottom() - m), QPointF(square.right() - m, square.top() + m),
               Qt::black, 0.4);
    }
    if (!piece.text.isEmpty()) {
        // The caption begins 1.5 mm after the square; in a box too narrow for both its width
        // becomes 0, not negative.
        const double gap = side + 1.5 * kUnitsPerMm;
        drawLine(c, piece.text, QRectF(box.left() + gap, box.top(), std::max(0.0, box.width() - gap), box.height()), ctx);
    }
}

// ---- DBCalc --------------------------------------------------------------

DBCalc::DBCalc(const QString &name, const QString &dataField, const QString &displayFormat)
    : TextElement(Kind::DBCalc, name), m_field(dataField), m_format(displayFormat)
{
}

void DBCalc::resolve(ResolveContext &ctx, Piece &piece) const
{
    const double v = ctx.calcValue(this);
    // A count without a format of its own prints as a plain whole number, 12 and not 12.00; other
    // results go through the format.
    piece.text = m_function == Function::Count && m_format.text().isEmpty() ? QString::number(qint64(v))
                                                                            : m_format.number(v);
}

void DBCalc::draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const
{
    drawLine(c, piece.text, box, ctx);
}

// ---- SystemVariable ------------------------------------------------------

SystemVariable::SystemVariable(const QString &name, Variable v, const QString &text)
    : TextElement(Kind::SystemVariable, name), m_variable(v), m_text(text)
{
}

void SystemVariable::resolve(ResolveContext &ctx, Piece &piece) const
{
    // The date and time come from the context, not from the clock at this moment.
    const QDateTime t = ctx.printTime();
    switch (m_variable) {
    case Variable::PageNumber:
        piece.text.clear();   // known only where the occurrence is placed
        break;
    case Variable::PrintDate:
        piece.text = m_text.arg(t.toString(QStringLiteral("dd/MM/yyyy")));
        break;
    case Variable::PrintTime:
        piece.text = m_text.arg(t.toString(QStringLiteral("hh:mm:ss")));
        break;
    case Variable::PrintDateTime:
        piece.text = m_text.arg(t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        break;
    }
}

void SystemVariable::draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const
{
    // The number is put into the text only now, from the page being drawn; the other variables
    // were settled in resolve().
    if (m_variable == Variable::PageNumber)
        drawLine(c, m_text.arg(ctx.pageNo()), box, ctx);
    else
        drawLine(c, piece.text, box, ctx);
}

} // namespace romaneio::report
