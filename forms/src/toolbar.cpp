/*
 * Supplies the parts that the forms share: vector icons, the tool bar panel, the Enter key rules,
 * centring and two application-wide key filters. A form calls buildToolBarPanel, adds its buttons
 * and dividers, then calls finishToolBar. KeyPreview shows the form each key on its way to the
 * focused control, and the form's callback uses isEnterKey, applyEnterRule and moveOnAsTab to
 * decide what becomes of it. A second filter keeps Esc for an open popup, so that it does not
 * trigger the form's shortcut.
 */
#include "toolbar_p.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIconEngine>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace romaneio::forms::detail {

namespace {

const QColor kInk(0x1F, 0x3A, 0x5F);      // navy outlines
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kAccent(0x2E, 0x86, 0xC1);   // blue fills
const QColor kWarm(0xC0, 0x39, 0x2B);     // the exit arrow
const QColor kSoft(0xE8, 0xF1, 0xFA);

// Draws on a 32x32 design grid, scaled to the requested rectangle.
class GlyphEngine : public QIconEngine
{
public:
    explicit GlyphEngine(Glyph glyph) : m_glyph(glyph) {}

    QIconEngine *clone() const override { return new GlyphEngine(m_glyph); }

    // The drawing is scaled by the shorter side and centred in the rectangle: 40x24 gives a side
    // of 24, a scale of 0.75 and an offset of 8 to the right. save and restore leave the caller's
    // painter as it was. Only the Disabled mode looks different.
    void paint(QPainter *p, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(rect.width(), rect.height());
        p->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        p->scale(side / 32.0, side / 32.0);
        if (mode == QIcon::Disabled)
            p->setOpacity(0.35);
        draw(*p);
        p->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap has undefined contents, so it is cleared before the glyph is drawn over it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

private:
    void pen(QPainter &p, const QColor &c, qreal w = 1.6) const
    {
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }

    void sheet(QPainter &p) const
    {
        QPainterPath page;
        page.moveTo(7, 3);
        page.lineTo(20, 3);
        page.lineTo(25, 8);
        page.lineTo(25, 29);
        page.lineTo(7, 29);
        page.closeSubpath();
        pen(p, kInk);
        p.setBrush(kPaper);
        p.drawPath(page);
        p.drawLine(QPointF(20, 3), QPointF(20, 8));
        p.drawLine(QPointF(20, 8), QPointF(25, 8));
        pen(p, kAccent, 1.4);
        for (int y = 12; y <= 24; y += 4)
            p.drawLine(QPointF(10, y), QPointF(21, y));
    }

    // The lens is slightly transparent, so a sheet drawn earlier shows through. The factor 0.72 on
    // both axes puts the start of the handle just outside the rim on the diagonal: with centre 19
    // and radius 6 it runs from about 23.3 to 27.8, inside the 32-unit grid.
    void magnifier(QPainter &p, QPointF centre, qreal radius) const
    {
        pen(p, kInk, 2.2);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(centre, radius, radius);
        const QPointF handle = centre + QPointF(radius * 0.72, radius * 0.72);
        p.setPen(QPen(kInk, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(handle, handle + QPointF(radius * 0.75, radius * 0.75));
    }

    // Later shapes cover earlier ones, so the order of the calls is part of each picture.
    // Coordinates must stay within 0 to 32, with room for the pen width.
    void draw(QPainter &p) const
    {
        switch (m_glyph) {
        case Glyph::View:
            sheet(p);
            magnifier(p, QPointF(19, 19), 6);
            break;
        case Glyph::Print: {
            pen(p, kInk);
            p.setBrush(kPaper);
            p.drawRect(QRectF(9, 3, 14, 9));                       // paper in
            p.setBrush(kAccent);
            // The body hides the lower edge of the sheet going in, and the sheet coming out is
            // drawn over the body.
            p.drawRoundedRect(QRectF(3, 11, 26, 12), 2.5, 2.5);    // body
            p.setBrush(kPaper);
            p.drawRect(QRectF(9, 19, 14, 10));                     // paper out
            pen(p, kInk, 1.2);
            p.drawLine(QPointF(12, 23), QPointF(20, 23));
            p.drawLine(QPointF(12, 26), QPointF(18, 26));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x7C, 0xFC, 0x00));
            p.drawEllipse(QPointF(25, 15), 1.3, 1.3);
            break;
        }
        case Glyph::Export: {
            sheet(p);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x1E, 0x84, 0x49));
            QPainterPath arrow;
            arrow.moveTo(15, 17);
            arrow.lineTo(23, 17);
            arrow.lineTo(23, 13);
            arrow.lineTo(31, 20);
            arrow.lineTo(23, 27);
            arrow.lineTo(23, 23);
            arrow.lineTo(15, 23);
            arrow.closeSubpath();
            p.drawPath(arrow);
            break;
        }
        case Glyph::Send:
            pen(p, kInk);
            p.setBrush(kSoft);
            p.drawRoundedRect(QRectF(3, 8, 26, 17), 1.5, 1.5);
            p.drawPolyline(QPolygonF({QPointF(3.5, 9), QPointF(16, 18), QPointF(28.5, 9)}));
            break;
        case Glyph::Exit: {
            pen(p, kInk);
            p.setBrush(kSoft);
            p.drawRect(QRectF(5, 3, 14, 26));                      // door frame
            p.setBrush(QColor(0x8E, 0x5B, 0x3A));
            p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(14, 6), QPointF(14, 31), QPointF(5, 29)}));
            p.setPen(Qt::NoPen);
            p.setBrush(kWarm);
            QPainterPath arrow;
            arrow.moveTo(17, 14);
            arrow.lineTo(24, 14);
            arrow.lineTo(24, 10);
            arrow.lineTo(31, 16.5);
            arrow.lineTo(24, 23);
            arrow.lineTo(24, 19);
            arrow.lineTo(17, 19);
            arrow.closeSubpath();
            p.drawPath(arrow);
            break;
        }
        case Glyph::Search:
            magnifier(p, QPointF(13, 13), 8.5);
            break;
        case Glyph::Details:
            pen(p, kInk);
            p.setBrush(kPaper);
            p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
            for (int y = 10; y <= 22; y += 6) {
                p.setBrush(kAccent);
                p.drawEllipse(QPointF(9, y), 1.4, 1.4);
                p.drawLine(QPointF(13, y), QPointF(24, y));
            }
            break;
        case Glyph::Chart:
            pen(p, kInk);
            p.drawLine(QPointF(4, 28), QPointF(29, 28));
            p.drawLine(QPointF(4, 28), QPointF(4, 3));
            p.setBrush(kAccent);
            // Top plus height is 28 for all three bars, so they stand on the axis line: 17+11,
            // 9+19 and 13+15.
            p.drawRect(QRectF(8, 17, 5, 11));
            p.setBrush(QColor(0x1E, 0x84, 0x49));
            p.drawRect(QRectF(15, 9, 5, 19));
            p.setBrush(kWarm);
            p.drawRect(QRectF(22, 13, 5, 15));
            break;
        }
    }

    Glyph m_glyph;
};

} // namespace

QIcon glyphIcon(Glyph glyph)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new GlyphEngine(glyph));
}

// Stacks a thin strip, the button row and a sunken line in one white panel. The button row is
// returned empty and without its stretch. All widgets hang below the form through their parents,
// so the returned struct owns nothing and can be copied freely.
ToolBarPanel buildToolBarPanel(QWidget *form)
{
    ToolBarPanel bar;
    bar.panel = new QFrame(form);
    bar.panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    bar.panel->setFrameShape(QFrame::NoFrame);
    // Without this the child panel would not paint its Window colour, and the white set below
    // would not show.
    bar.panel->setAutoFillBackground(true);
    QPalette white = bar.panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    bar.panel->setPalette(white);
    // The fixed vertical policy keeps the bar at its own height, so extra window height goes to
    // the client area.
    bar.panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(bar.panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    bar.topStrip = new QWidget(bar.panel);
    bar.topStrip->setObjectName(QStringLiteral("Panel_TopToolBar"));
    bar.topStrip->setFixedHeight(3);
    column->addWidget(bar.topStrip);

    bar.toolBar = new QWidget(bar.panel);
    bar.toolBar->setObjectName(QStringLiteral("ToolBar1"));
    bar.buttons = new QHBoxLayout(bar.toolBar);
    bar.buttons->setContentsMargins(4, 0, 4, 2);
    bar.buttons->setSpacing(1);
    column->addWidget(bar.toolBar);

    bar.bevel = new QFrame(bar.panel);
    bar.bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bar.bevel->setFrameShape(QFrame::HLine);
    bar.bevel->setFrameShadow(QFrame::Sunken);
    column->addWidget(bar.bevel);
    return bar;
}

// Appends at the end of the row, so it has to be called before finishToolBar; a later button would
// land to the right of the stretch. The caller sets the caption.
QToolButton *addToolButton(const ToolBarPanel &bar, const QString &objectName, Glyph glyph)
{
    auto *button = new QToolButton(bar.toolBar);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(glyphIcon(glyph));
    button->setIconSize(QSize(24, 24));
    // Wide enough for the longest caption of the three languages.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("Visualiza")) + 16);
    bar.buttons->addWidget(button);
    return button;
}

QFrame *addDivider(const ToolBarPanel &bar, const QString &objectName)
{
    auto *divider = new QFrame(bar.toolBar);
    divider->setObjectName(objectName);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    bar.buttons->addSpacing(3);
    bar.buttons->addWidget(divider);
    bar.buttons->addSpacing(3);
    return divider;
}

void finishToolBar(const ToolBarPanel &bar)
{
    // The stretch takes up the spare width and keeps the buttons together on the left.
    bar.buttons->addStretch(1);
}

bool isEnterKey(const QKeyEvent *event)
{
    // Key_Return is the main key, Key_Enter the one on the number pad.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Sending a real Tab press lets the control apply its own Tab handling, which focusNextChild would
// bypass. sendEvent is synchronous, so the event can live on the stack. The result only tells
// whether there was a widget to send to, not whether the focus moved.
bool moveOnAsTab(QWidget *active)
{
    if (!active)
        return false;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(active, &tab);
    return true;
}

// Tells the caller whether Enter should move to the next field or reach the control. Text editors
// need it for line breaks. A table has its current cell moved here and still gets the key
// afterwards; subclasses of these widgets are treated alike.
EnterAction applyEnterRule(QWidget *active)
{
    if (!active)
        return EnterAction::NextField;
    if (qobject_cast<QPlainTextEdit *>(active) || qobject_cast<QTextEdit *>(active))
        return EnterAction::PassOn;
    if (auto *grid = qobject_cast<QTableView *>(active)) {
        QAbstractItemModel *model = grid->model();
        if (model && model->columnCount(grid->rootIndex()) > 0) {
            // Columns in the order shown, hidden ones left out.
            const QHeaderView *header = grid->horizontalHeader();
            // Holds logical column numbers in visual order. With the order 2, 0, 3, 1 and column 3
            // hidden the list is 2, 0, 1: Enter goes from column 0 to 1, and from 1 back to 2.
            QList<int> shown;
            for (int visual = 0; visual < header->count(); ++visual) {
                const int logical = header->logicalIndex(visual);
                if (!grid->isColumnHidden(logical))
                    shown.append(logical);
            }
            if (!shown.isEmpty()) {
                const QModelIndex current = grid->currentIndex();
                const int at = current.isValid() ? shown.indexOf(current.column()) : -1;
                // Past the last shown column, or with no current cell or a hidden one, the first
                // shown column is next. The row does not change on the wrap, and without a current
                // cell it is row 0.
                const int next = (at < 0 || at + 1 >= shown.size()) ? shown.first() : shown.at(at + 1);
                const int row = current.isValid() ? current.row() : 0;
                // An empty model has no row to go to, so the current index is left alone.
                if (model->rowCount(grid->rootIndex()) > 0)
                    grid->setCurrentIndex(model->index(row, next, grid->rootIndex()));
            }
        }
        return EnterAction::PassOn;
    }
    return EnterAction::NextField;
}

// Uses the frame including the title bar, and the screen area that task bars leave free. A frame
// of 800x600 in an area of 1920x1040 at the origin goes to 560, 220. move() takes the frame's
// corner for a top-level window, which is why frame.topLeft() fits.
void centreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace romaneio::forms::detail

#include <QApplication>
#include "romaneio/forms/guard.h"
#include "romaneio/forms/open_lists.h"

namespace romaneio::forms {

namespace {

// Lives as a child of the window and filters the events of the whole application; Qt drops the
// filter when the object is destroyed with its window.
class OpenListKeys : public QObject
{
public:
    explicit OpenListKeys(QWidget *window) : QObject(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The desktop sends the key to the window that has the focus, not to
        // the popup; a shortcut of that window would take it before the
        // popup sees it. Accepting the override leaves the key to the popup.
        if (event->type() != QEvent::ShortcutOverride || !QApplication::activePopupWidget())
            return false;
        // Only the cancel key is held back; other shortcuts work as usual while a popup is open.
        if (!static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
            return false;
        event->accept();
        return true;
    }
};

} // namespace

void keepEscForOpenLists(QWidget *window)
{
    // The filter is installed on the application object, so nothing is created while there is
    // none.
    if (qApp)
        new OpenListKeys(window);
}

} // namespace romaneio::forms

namespace romaneio::forms::detail {

// Filtering at the application lets the form see keys before its children without a filter on each
// of them, including children added later. A form with a preview also gets the Esc handling for
// open popups.
KeyPreview::KeyPreview(QWidget *form, Callback callback)
    : QObject(form), m_form(form), m_callback(std::move(callback))
{
    qApp->installEventFilter(this);
    keepEscForOpenLists(form);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses also pass through objects that are not widgets, such as the native window
    // object; the test makes the cast below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    // Other windows are left alone, including dialogs opened from this form, since window()
    // returns the dialog itself for them.
    if (receiver->window() != m_form)
        return false;
    // A key that a control ignored travels on to its parents; the form sees it
    // once, on its way to the control that has the focus.
    QWidget *focus = QApplication::focusWidget();
    // If a line edit ignores a key, its parent receives the event next, but the parent is not the
    // focus widget and so the callback is not run twice. With no focus widget the form itself is
    // the receiver to match.
    if (focus ? receiver != focus : receiver != m_form)
        return false;
    // Starts as false, so a callback that ends early leaves the key to its control.
    bool consumed = false;
    runGuarded([&] { consumed = m_callback(receiver, static_cast<QKeyEvent *>(event)); });
    return consumed;
}

} // namespace romaneio::forms::detail
