#include "romaneio/forms/dateedit.h"
#include "romaneio/forms/language_dispatcher.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace romaneio::forms {

namespace {

const QString kFormat = QStringLiteral("dd/MM/yyyy");

bool isDateCharacter(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = event->text();
    return t.size() == 1 && (t.at(0).isDigit() || t.at(0) == QLatin1Char('/'));
}

// How far a typed text is from a date: Invalid when no more typing can make
// it one, Intermediate while it can, Acceptable when it is complete.
QValidator::State shapeOf(const QString &text)
{
    if (text.isEmpty())
        return QValidator::Intermediate;
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('/'))
            return QValidator::Invalid;
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() == 1)
        return text.size() < 8 ? QValidator::Intermediate
               : text.size() == 8 ? QValidator::Acceptable
                                  : QValidator::Invalid;
    if (parts.size() > 3 || parts.at(0).isEmpty() || parts.at(0).size() > 2)
        return QValidator::Invalid;
    if (parts.size() == 2)
        return parts.at(1).size() <= 2 ? QValidator::Intermediate : QValidator::Invalid;
    if (parts.at(1).isEmpty() || parts.at(1).size() > 2 || parts.at(2).size() > 4)
        return QValidator::Invalid;
    return parts.at(2).size() == 4 ? QValidator::Acceptable : QValidator::Intermediate;
}

// The calendar's month and day names follow the screen's language; the
// field keeps the locale's date format.
void followScreenLanguage(QDateEdit *edit)
{
    const LanguageDispatcher *dispatcher = LanguageDispatcher::main();
    if (!dispatcher || !edit->calendarWidget())
        return;
    QLocale locale;
    switch (dispatcher->activeLanguage()) {
    case LanguageDispatcher::Spanish: locale = QLocale(QLocale::Spanish, QLocale::Spain); break;
    case LanguageDispatcher::English: locale = QLocale(QLocale::English, QLocale::UnitedStates); break;
    default: locale = QLocale(QLocale::Portuguese, QLocale::Brazil); break;
    }
    edit->calendarWidget()->setLocale(locale);
}

} // namespace

DateEdit::DateEdit(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(kFormat);
    // What is left half-typed is not a date: leaving brings the last one back.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    lineEdit()->installEventFilter(this);
    followScreenLanguage(this);
}

void DateEdit::changeEvent(QEvent *event)
{
    QDateEdit::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        followScreenLanguage(this);
}

bool DateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // A date is one word: a double-click takes all of it, as the focus does,
    // and what is typed next replaces it.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        lineEdit()->selectAll();
        m_freshEntry = true;
        return true;
    }
    return QDateEdit::eventFilter(watched, event);
}

QDate DateEdit::parseTyped(const QString &text)
{
    if (shapeOf(text) != QValidator::Acceptable)
        return {};
    if (!text.contains(QLatin1Char('/')))
        return QDate(text.mid(4, 4).toInt(), text.mid(2, 2).toInt(), text.left(2).toInt());
    const QStringList parts = text.split(QLatin1Char('/'));
    return QDate(parts.at(2).toInt(), parts.at(1).toInt(), parts.at(0).toInt());
}

bool DateEdit::focusNextPrevChild(bool next)
{
    // A whole date that cannot be is said, not silently swapped for the old
    // one: the field keeps the focus and the text, selected for a new try.
    const QString typed = lineEdit()->text();
    if (shapeOf(typed) == QValidator::Acceptable) {
        const QDate date = parseTyped(typed);
        if (!date.isValid() || date < minimumDate() || date > maximumDate()) {
            const QString shown = typed.contains(QLatin1Char('/'))
                ? typed
                : typed.left(2) + QLatin1Char('/') + typed.mid(2, 2) + QLatin1Char('/') + typed.mid(4);
            QMessageBox::warning(window(), messageCaption(MessageCaption::Warning),
                                 tr("A data %1 não é válida. Por favor, verifique!").arg(shown));
            setFocus(Qt::OtherFocusReason);
            lineEdit()->setText(typed);
            lineEdit()->selectAll();
            m_freshEntry = true;
            return true;
        }
    }
    // Tab leaves the field instead of walking through day, month and year.
    return QWidget::focusNextPrevChild(next);
}

void DateEdit::openCalendar()
{
    // QDateEdit opens its calendar only from a press on its arrow.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPointF arrow = QRectF(style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxArrow, this)).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mousePressEvent(&press);
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    // Coming back from another window is not entering the field: what was
    // being typed goes on.
    if (event->reason() == Qt::ActiveWindowFocusReason)
        return;
    lineEdit()->selectAll();
    // A click places the caret after this; the first digit still starts anew.
    m_freshEntry = true;
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // The keys of every drop-down list: F4, and Alt with an arrow.
    if ((key == Qt::Key_F4 && mods == Qt::NoModifier)
        || ((key == Qt::Key_Down || key == Qt::Key_Up) && mods == Qt::AltModifier)) {
        if (calendarPopup())
            openCalendar();
        return;
    }
    // Selecting and moving within the text is the plain edit's too: the date
    // edit's own handling of them (its sections) leaves a selection that
    // what is typed next does not replace.
    const bool caretKey = key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right;
    if (event->matches(QKeySequence::SelectAll)
        || (caretKey && (mods & ~(Qt::ShiftModifier | Qt::ControlModifier)) == Qt::NoModifier)) {
        m_freshEntry = false;
        lineEdit()->event(event);
        m_keyedSelection = lineEdit()->hasSelectedText()
                               ? std::pair<int, int>(lineEdit()->selectionStart(), int(lineEdit()->selectedText().size()))
                               : std::pair<int, int>(-1, 0);
        return;
    }
    if (isDateCharacter(event) || key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (m_freshEntry && isDateCharacter(event))
            lineEdit()->selectAll();
        else if (m_keyedSelection.first >= 0)
            lineEdit()->setSelection(m_keyedSelection.first, m_keyedSelection.second);
        m_freshEntry = false;
        m_keyedSelection = {-1, 0};
        // The plain edit, without the jumps between day, month and year.
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    m_keyedSelection = {-1, 0};
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Return && key != Qt::Key_Enter
        && key != Qt::Key_Escape)
        m_freshEntry = false;
    QDateEdit::keyPressEvent(event);
}

QValidator::State DateEdit::validate(QString &input, int &pos) const
{
    const QValidator::State shape = shapeOf(input);
    if (shape != QValidator::Acceptable)
        return shape;
    const QDate date = parseTyped(input);
    // A complete date that cannot be stays on screen until the field is left.
    if (!date.isValid() || date < minimumDate() || date > maximumDate())
        return QValidator::Intermediate;
    input = date.toString(kFormat);
    pos = int(input.size());
    return QValidator::Acceptable;
}

void DateEdit::fixup(QString &) const
{
    // Nothing is guessed: a text that is not a date is not taken.
}

QDateTime DateEdit::dateTimeFromText(const QString &text) const
{
    const QDate date = parseTyped(text);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : dateTime();
}

} // namespace romaneio::forms
