#include "romaneio/forms/tnumedit.h"
#include "romaneio/forms/guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

namespace romaneio::forms {

namespace {

const QChar kBackspace(0x08);
const QChar kCopy(0x03);
const QChar kPaste(0x16);
const QChar kCut(0x18);

// QLineEdit keeps this many pixels between the contents rectangle and the text.
constexpr int kLineEditMargin = 2;

QString decimalSeparator()
{
    return QLocale().decimalPoint();
}

// The character a key press types, as the edit control would receive it: the
// control characters of Ctrl+letter, Backspace, Enter and Esc included. Keys
// that type nothing (arrows, Home, Delete, function keys) give an empty text
// and keep their normal editing meaning.
QString characterOf(const QKeyEvent *e)
{
    const int key = e->key();
    if ((e->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 1));
    switch (key) {
    case Qt::Key_Backspace:
        return QString(kBackspace);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QString(QChar(0x0D));
    case Qt::Key_Escape:
        return QString(QChar(0x1B));
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QString();
    default:
        break;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return QString();
    const QString text = e->text();
    if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F)
        return QString();
    return text;
}

bool isDigit(const QString &k)
{
    return k.size() == 1 && k.at(0) >= QLatin1Char('0') && k.at(0) <= QLatin1Char('9');
}

bool isClipboardKey(const QString &k)
{
    return k.size() == 1 && (k.at(0) == kCopy || k.at(0) == kPaste || k.at(0) == kCut);
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

TNumEdit::~TNumEdit() = default;

double TNumEdit::value() const
{
    const QString t = text();
    if (!objectName().isEmpty() && t == objectName())
        return 0;

    const QString sep = decimalSeparator();
    QString built = QStringLiteral("0");
    bool haveSeparator = false;
    for (int i = 0; i < t.size();) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            built += c;
            ++i;
        } else if (!sep.isEmpty() && t.mid(i, sep.size()) == sep) {
            if (!haveSeparator) {
                built += QLatin1Char('.');
                haveSeparator = true;
            }
            i += sep.size();
        } else {
            ++i;
        }
    }
    // "12." (nothing after the separator) converts to its integer part.
    if (built.endsWith(QLatin1Char('.')))
        built.chop(1);
    const double v = built.toDouble();
    if (built != QLatin1String("0") && t.startsWith(QLatin1Char('-')) && v != 0)
        return -v;
    return v;
}

QString TNumEdit::fixedText(double v) const
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    if (v == 0)
        v = 0;  // never "-0,00"
    return locale.toString(v, 'f', m_decimals);
}

QString TNumEdit::formattedText() const
{
    double v = value();
    if (v == 0)
        v = 0;
    if (!m_showSeparator)
        return fixedText(v);
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(v, 'f', m_decimals);
}

void TNumEdit::setValue(double v)
{
    setText(fixedText(v));
    if (hasFocus())
        selectAll();
    update();
}

int TNumEdit::decimals() const
{
    return m_decimals;
}

void TNumEdit::setDecimals(int decimals)
{
    const double current = value();
    m_decimals = qBound(0, decimals, 255);
    setValue(current);
}

double TNumEdit::minValue() const
{
    return m_minValue;
}

void TNumEdit::setMinValue(double v)
{
    m_minValue = v;
}

double TNumEdit::maxValue() const
{
    return m_maxValue;
}

void TNumEdit::setMaxValue(double v)
{
    m_maxValue = v;
}

bool TNumEdit::showSeparator() const
{
    return m_showSeparator;
}

void TNumEdit::setShowSeparator(bool on)
{
    if (on == m_showSeparator)
        return;
    m_showSeparator = on;
    update();
}

bool TNumEdit::allSelected() const
{
    return selectedText().size() == text().size();
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    // Select All is an editing command of the field (its context menu offers
    // it under this shortcut), not the control character Ctrl+A types.
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    QString k = characterOf(event);
    // A read-only field changes by no key, the minus included; copying works.
    if (k.isEmpty() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    k = filterKey(k);
    if (k == QLatin1String("-"))
        k = toggleSign(k);
    if (!k.isEmpty() && k == decimalSeparator())
        k = decimalKey(k);
    if (!k.isEmpty())
        k = limitDecimals(k);
    if (!k.isEmpty())
        deliver(k);
}

QString TNumEdit::filterKey(QString k) const
{
    if (k == QLatin1String(",") || k == QLatin1String("."))
        k = decimalSeparator();

    const bool allowed = isDigit(k) || k == QLatin1String(",") || k == QLatin1String("-")
                         || k == QLatin1String(".") || k == QString(kBackspace) || isClipboardKey(k);
    bool refused = !allowed;
    // Nothing may be typed in front of the minus sign.
    if (!refused && value() < 0 && cursorPosition() == 0 && !hasSelectedText()
        && k != QLatin1String("-"))
        refused = true;
    if (!refused && m_decimals == 0 && k == decimalSeparator())
        refused = true;
    if (refused) {
        QApplication::beep();
        return QString();
    }
    return k;
}

QString TNumEdit::toggleSign(QString k)
{
    if (allSelected())
        return k;
    const int caret = cursorPosition();
    const int oldLength = text().size();
    const double v = value();
    if (v > 0)
        setText(QLatin1Char('-') + text());
    else if (v < 0)
        setText(text().mid(1));
    setCursorPosition(qMax(0, caret + int(text().size()) - oldLength));
    return QString();
}

QString TNumEdit::decimalKey(QString k)
{
    if (allSelected())
        return k;
    const QString t = text();
    const int at = t.indexOf(decimalSeparator());
    if (at >= 0) {
        setCursorPosition(at + int(decimalSeparator().size()));
        return QString();
    }
    const int caret = cursorPosition();
    if (caret + m_decimals < t.size()) {
        setText(t.left(caret + m_decimals));
        setCursorPosition(caret);
    }
    return k;
}

QString TNumEdit::limitDecimals(QString k)
{
    const QString t = text();
    const QString sep = decimalSeparator();
    const int at = t.indexOf(sep);
    if (at < 0 || hasSelectedText())
        return k;
    const int afterSeparator = at + int(sep.size());
    const int caret = cursorPosition();
    if (caret < afterSeparator || t.size() - afterSeparator < m_decimals)
        return k;
    // Backspace and the clipboard keys keep their meaning in a full decimal part.
    if (k == QString(kBackspace) || isClipboardKey(k))
        return k;
    if (caret < t.size()) {
        // Typing inside a full decimal part pushes its last digit out.
        setText(t.left(t.size() - 1));
        setCursorPosition(caret);
        return k;
    }
    QApplication::beep();
    return QString();
}

bool TNumEdit::fitsWidth(const QString &candidate) const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    r = r.marginsRemoved(textMargins());
    return fontMetrics().horizontalAdvance(candidate) <= r.width() - 2 * kLineEditMargin;
}

void TNumEdit::deliver(const QString &k)
{
    const QChar c = k.at(0);
    if (k.size() == 1 && c == kBackspace) {
        backspace();
    } else if (k.size() == 1 && c == kCopy) {
        copy();
    } else if (k.size() == 1 && c == kPaste) {
        paste();
    } else if (k.size() == 1 && c == kCut) {
        cut();
    } else {
        // The edit does not scroll: typing stops once the text fills it.
        QString candidate = text();
        if (hasSelectedText())
            candidate.replace(selectionStart(), int(selectedText().size()), k);
        else
            candidate.insert(cursorPosition(), k);
        if (!fitsWidth(candidate))
            return;
        insert(k);
    }
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    // Coming back from another window (or a menu) is not entering the field
    // again; the first focus of a newly shown window is.
    if (m_inside) {
        QLineEdit::focusInEvent(event);
        return;
    }
    m_inside = true;
    // The user always edits a text without thousands separators.
    setText(fixedText(value()));
    QLineEdit::focusInEvent(event);
    selectAll();
    m_selectOnPress = event->reason() == Qt::MouseFocusReason;
    emit entered();
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    QLineEdit::focusOutEvent(event);
    m_selectOnPress = false;
    // Switching windows or opening a menu is not leaving the field.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        update();
        return;
    }
    // Refused: the focus comes back and the field was never left.
    if (!checkRange())
        return;
    m_inside = false;
    m_exitReason = reason;
    update();
    emit exited();
    if (onExit)
        runGuarded([this] { onExit(*this); });
}

bool TNumEdit::checkRange()
{
    if (m_maxValue == 0 && m_minValue == 0)
        return true;
    const double v = value();
    if (m_minValue <= v && v <= m_maxValue)
        return true;

    const bool notified = onOutOfRange || isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange));
    if (notified) {
        emit outOfRange();
        if (onOutOfRange)
            runGuarded([this] { onOutOfRange(*this); });
    } else {
        QApplication::beep();
    }
    selectAll();
    // Qt is in the middle of handing the focus on; take it back once that is
    // done, so the widget that was about to receive it is left consistent.
    QPointer<TNumEdit> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (self->isVisible() && self->isEnabled()) {
            self->setFocus(Qt::OtherFocusReason);
            self->selectAll();
        } else {
            self->m_inside = false;
        }
    });
    return false;
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // A click that brought the focus in selects everything, as Tab does.
    if (m_selectOnPress && event->button() == Qt::LeftButton)
        selectAll();
    m_selectOnPress = false;
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }

    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    r = r.marginsRemoved(textMargins());
    r.adjust(kLineEditMargin, 0, -kLineEditMargin, 0);

    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, QPalette::Text));
    painter.setFont(font());
    painter.setClipRect(r);
    Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    painter.drawText(r, int(horizontal | Qt::AlignVCenter), formattedText());
}

} // namespace romaneio::forms
