#pragma once
// Printable elements of a band. Positions and sizes are millimetres from the
// band's top-left corner. An element is a description: the engine reads its
// properties each time the band prints, so what an event sets (Caption,
// Checked, Lines, Picture, Visible) shows from that occurrence on.
//
// Text elements share one measured style per font (family, size, weight,
// slant): fonts and metrics are built when a font is set, never while pages
// are generated.

#include "romaneio/report/displayformat.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

namespace romaneio::report {

class Canvas;
class TextStyle;
struct Piece;
class ResolveContext;
class RenderContext;
class Group;

struct Font
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class Align { Left, Center, Right, Justify };

class Element
{
public:
    enum class Kind { Label, DBText, Memo, Image, Line, Shape, CheckBox, DBCalc, SystemVariable };

    Element(Kind kind, const QString &name);
    virtual ~Element();
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    Kind kind() const { return m_kind; }
    QString name() const { return m_name; }

    QRectF geometry() const { return m_geometry; }
    void setGeometry(const QRectF &mm) { m_geometry = mm; }
    void setGeometry(double left, double top, double width, double height)
    {
        m_geometry = QRectF(left, top, width, height);
    }

    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }

    // Engine side: takes a snapshot of what the element prints in this
    // occurrence (piece.height is its height in mm) and draws a snapshot.
    virtual void resolve(ResolveContext &ctx, Piece &piece) const;
    virtual void draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const = 0;
    // Whether the element can make its band taller than designed.
    virtual bool stretches() const { return false; }

private:
    Kind m_kind;
    QString m_name;
    QRectF m_geometry;
    bool m_visible = true;
    int m_tag = 0;
};

// Base of every element that prints text.
class TextElement : public Element
{
public:
    TextElement(Kind kind, const QString &name);
    ~TextElement() override;

    Font font() const { return m_font; }
    void setFont(const Font &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; }
    Align alignment() const { return m_align; }
    void setAlignment(Align a) { m_align = a; }

    const TextStyle &style() const { return *m_style; }
    // Width of text in this element's font, in mm.
    double textWidth(const QString &text) const;

protected:
    void drawLine(Canvas &c, const QString &text, const QRectF &box, RenderContext &ctx) const;

private:
    Font m_font;
    std::shared_ptr<const TextStyle> m_style;
    QColor m_color = Qt::black;
    Align m_align = Align::Left;
};

class Label : public TextElement
{
public:
    explicit Label(const QString &name, const QString &caption = {});
    QString caption() const { return m_caption; }
    void setCaption(const QString &c) { m_caption = c; }

    void resolve(ResolveContext &ctx, Piece &piece) const override;
    void draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const override;

private:
    QString m_caption;
};

// A field of the current row, printed through its display format.
class DBText : public TextElement
{
public:
    DBText(const QString &name, const QString &dataField, const QString &displayFormat = {});
    QString dataField() const { return m_field; }
    void setDataField(const QString &f) { m_field = f; }
    QString displayFormat() const { return m_format.text(); }
    void setDisplayFormat(const QString &f) { m_format = DisplayFormat(f); }

    void resolve(ResolveContext &ctx, Piece &piece) const override;
    void draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const override;

private:
    QString m_field;
    DisplayFormat m_format;
};

// Lines of text, wrapped at words to the element's width. With stretch on,
// the memo grows (and its band with it) to hold every line, and continues on
// the next page when it is taller than what is left of a page.
class Memo : public TextElement
{
public:
    explicit Memo(const QString &name);
    QStringList &lines() { return m_lines; }
    const QStringList &lines() const { return m_lines; }
    void setLines(const QStringList &l) { m_lines = l; }
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool w) { m_wordWrap = w; }
    bool stretch() const { return m_stretch; }
    void setStretch(bool s) { m_stretch = s; }

    void resolve(ResolveContext &ctx, Piece &piece) const override;
    void draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const override;
    bool stretches() const override { return m_stretch; }

    // Height in mm of one printed line.
    double lineHeight() const;

private:
    QStringList m_lines;
    bool m_wordWrap = true;
    bool m_stretch = true;
};

class Image : public Element
{
public:
    explicit Image(const QString &name);
    QImage picture() const { return m_picture; }
    void setPicture(const QImage &img) { m_picture = img; }
    // Scales the picture into the element's box keeping its proportions
    // (the default) or filling it.
    bool keepAspectRatio() const { return m_keepAspect; }
    void setKeepAspectRatio(bool k) { m_keepAspect = k; }

    void resolve(ResolveContext &ctx, Piece &piece) const override;
    void draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const override;

private:
    QImage m_picture;
    bool m_keepAspect = true;
};

// A line along the top edge of its box (or the left edge when vertical).
class Line : public Element
{
public:
    explicit Line(const QString &name, Qt::Orientation o = Qt::Horizontal);
    double penWidth() const { return m_penWidth; }
    void setPenWidth(double mm) { m_penWidth = mm; }
    void draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const override;

private:
    Qt::Orientation m_orientation;
    double m_penWidth = 0.25;
};

// A framed box, optionally filled.
class Shape : public Element
{
public:
    explicit Shape(const QString &name);
    double penWidth() const { return m_penWidth; }
    void setPenWidth(double mm) { m_penWidth = mm; }
    QColor fill() const { return m_fill; }
    void setFill(const QColor &c) { m_fill = c; }
    double radius() const { return m_radius; }
    void setRadius(double mm) { m_radius = mm; }
    void draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const override;

private:
    double m_penWidth = 0.25;
    QColor m_fill;            // invalid: not filled
    double m_radius = 0;
};

// A square box, ticked when Checked, with an optional caption at its right.
class CheckBox : public TextElement
{
public:
    explicit CheckBox(const QString &name, const QString &caption = {});
    bool checked() const { return m_checked; }
    void setChecked(bool c) { m_checked = c; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &c) { m_caption = c; }

    void resolve(ResolveContext &ctx, Piece &piece) const override;
    void draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const override;

private:
    bool m_checked = false;
    QString m_caption;
};

// A running calculation over the rows printed so far: the sum of a field (or
// the count of rows), set back to zero when its reset group breaks (or never,
// without one).
class DBCalc : public TextElement
{
public:
    enum class Function { Sum, Count };
    DBCalc(const QString &name, const QString &dataField, const QString &displayFormat = {});
    QString dataField() const { return m_field; }
    QString displayFormat() const { return m_format.text(); }
    void setDisplayFormat(const QString &f) { m_format = DisplayFormat(f); }
    Function function() const { return m_function; }
    void setFunction(Function f) { m_function = f; }
    const Group *resetGroup() const { return m_resetGroup; }
    void setResetGroup(const Group *g) { m_resetGroup = g; }

    void resolve(ResolveContext &ctx, Piece &piece) const override;
    void draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const override;

private:
    QString m_field;
    DisplayFormat m_format;
    Function m_function = Function::Sum;
    const Group *m_resetGroup = nullptr;
};

// Values the engine knows: the page number, the date and time the run
// started. The text is the format with %1 replaced by the value, e.g.
// "Pag.: %1".
class SystemVariable : public TextElement
{
public:
    enum class Variable { PageNumber, PrintDate, PrintTime, PrintDateTime };
    SystemVariable(const QString &name, Variable v, const QString &text = QStringLiteral("%1"));
    Variable variable() const { return m_variable; }
    QString text() const { return m_text; }
    void setText(const QString &t) { m_text = t; }

    void resolve(ResolveContext &ctx, Piece &piece) const override;
    void draw(Canvas &c, const Piece &piece, const QRectF &box, RenderContext &ctx) const override;

private:
    Variable m_variable;
    QString m_text;
};

} // namespace romaneio::report
