// DateEdit on real keys: what a typed text makes of the date once the field
// is left, and what is refused while typing.
#include <romaneio/forms/dateedit.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

#include "modal_windows.h"
#include "qt_printers.h"

using romaneio::forms::DateEdit;

namespace {

// Drives DateEdit with simulated keys and mouse clicks inside a real window, through three
// parameterized suites whose rows are small structs. Each test builds its own window, waits until
// it is active because keyboard focus depends on that, sets a known date, sends the keys and
// checks what the field then holds. Typed text is checked both before and after Tab, since leaving
// the field is what settles the date. The other two suites type over an existing selection and
// open the calendar popup.
struct TypedCase
{
    const char *name;
    const char *typed;
    const char *shownWhileTyping;   // the field's text before it is left
    QDate taken;                    // invalid: the date before stays
    const char *refusal = nullptr;  // a whole date that cannot be: Tab says so and stays
};

class DateEditTyping : public ::testing::TestWithParam<TypedCase>
{
};

} // namespace

// Three outcomes share this body: a possible date is taken, an incomplete text silently gives way
// to the date before, and a complete but impossible one raises a message and keeps the focus.
TEST_P(DateEditTyping, TakesACompleteDateOnly)
{
    const TypedCase &c = GetParam();
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    // The line edits on either side give Tab a place to come from and a place to go.
    auto *before = new QLineEdit(&window);
    auto *date = new DateEdit(&window);
    auto *after = new QLineEdit(&window);
    row->addWidget(before);
    row->addWidget(date);
    row->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // No row types this date, so a kept value cannot be mistaken for a taken one.
    const QDate previous(2025, 3, 15);
    date->setDate(previous);
    // Focus arrives by Tab, and the typed text must replace the whole date shown: "0112" leaves
    // just "0112", with nothing of 15/03/2025 around it.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), date);
    QTest::keyClicks(date, QString::fromLatin1(c.typed));
    EXPECT_EQ(date->text(), QString::fromLatin1(c.shownWhileTyping));
    // A message box would hold up the key click until it is closed, so the click runs inside
    // whileModals, which closes the box and returns its text.
    const QStringList messages = romaneio::test::whileModals([&] { QTest::keyClick(date, Qt::Key_Tab); },
                                                              romaneio::test::closeWindow);
    if (c.refusal) {
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.refusal)});
        // The window's focus, which the message box gives back to it.
        EXPECT_EQ(window.focusWidget(), date);
        EXPECT_EQ(date->text(), QString::fromLatin1(c.shownWhileTyping));
        // The refused text stays selected in full, so the next key typed replaces it.
        EXPECT_EQ(date->findChild<QLineEdit *>()->selectedText(), QString::fromLatin1(c.shownWhileTyping));
        EXPECT_EQ(date->date(), previous);
        // Refusal rows end here, so their taken date is never read.
        return;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(QApplication::focusWidget(), after);
    // For "1/12/26" the row holds an invalid QDate, so both the value and the text must return to
    // 15/03/2025.
    const QDate expected = c.taken.isValid() ? c.taken : previous;
    EXPECT_EQ(date->date().toString(Qt::ISODate), expected.toString(Qt::ISODate));
    EXPECT_EQ(date->text(), expected.toString(QStringLiteral("dd/MM/yyyy")));
}

// The eighth digit completes "01122026" and the slashes appear at once, while "29022027" names no
// real day and stays as typed. In "1a/b12/2026" the letters are dropped and the rest is padded to
// "01/12/2026". The last lambda turns each row's name into a test name, so names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Typed, DateEditTyping,
    ::testing::Values(
        TypedCase{"Digits", "01122026", "01/12/2026", QDate(2026, 12, 1)},
        TypedCase{"SlashesShort", "1/2/2026", "01/02/2026", QDate(2026, 2, 1)},
        TypedCase{"SlashesFull", "29/02/2028", "29/02/2028", QDate(2028, 2, 29)},
        TypedCase{"NotALeapYear", "29022027", "29022027", QDate(), "A data 29/02/2027 não é válida. Por favor, verifique!"},
        TypedCase{"ThirtyFirstOfFebruary", "31022026", "31022026", QDate(),
                  "A data 31/02/2026 não é válida. Por favor, verifique!"},
        TypedCase{"MonthThirteen", "1/13/2026", "1/13/2026", QDate(), "A data 1/13/2026 não é válida. Por favor, verifique!"},
        TypedCase{"TwoDigitYear", "1/12/26", "1/12/26", QDate()},
        TypedCase{"HalfTyped", "0112", "0112", QDate()},
        TypedCase{"NinthDigitRefused", "011220261", "01/12/2026", QDate(2026, 12, 1)},
        TypedCase{"LettersRefused", "1a/b12/2026", "01/12/2026", QDate(2026, 12, 1)},
        TypedCase{"BeforeTheCalendarsFirstDay", "01010001", "01010001", QDate(),
                  "A data 01/01/0001 não é válida. Por favor, verifique!"}),
    [](const auto &info) { return std::string(info.param.name); });

// A date typed over a selection replaces it, however the selection was
// made: Ctrl+A, then "01/12/2026", then Tab once printed another period.
struct SelectionCase
{
    const char *name;
    // Must leave the whole date selected, whatever the caret position was.
    std::function<void(DateEdit *)> select;
};

class DateEditOverASelection : public ::testing::TestWithParam<SelectionCase>
{
};

TEST_P(DateEditOverASelection, TakesTheDateTypedOverIt)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *date = new DateEdit(&window);
    auto *after = new QLineEdit(&window);
    row->addWidget(date);
    row->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    date->setDate(QDate(2026, 11, 19));
    date->setFocus(Qt::MouseFocusReason);
    // A click puts the caret somewhere inside first, as a user's does.
    QLineEdit *edit = date->findChild<QLineEdit *>();
    // In "19/11/2026" position 4 lies between the two digits of the month.
    edit->setCursorPosition(4);
    GetParam().select(date);
    QTest::keyClicks(date, QStringLiteral("01/12/2026"));
    EXPECT_EQ(date->text(), QStringLiteral("01/12/2026"));
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(date->date(), QDate(2026, 12, 1));
    EXPECT_EQ(QApplication::focusWidget(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Selected, DateEditOverASelection,
    ::testing::Values(
        SelectionCase{"CtrlA", [](DateEdit *d) { QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier); }},
        SelectionCase{"ShiftHome", [](DateEdit *d) {
                          // End comes first because Shift+Home selects only from the caret back to
                          // the start; from position 4 it would miss the rest.
                          QTest::keyClick(d, Qt::Key_End);
                          QTest::keyClick(d, Qt::Key_Home, Qt::ShiftModifier);
                      }},
        SelectionCase{"HomeShiftEnd", [](DateEdit *d) {
                          QTest::keyClick(d, Qt::Key_Home);
                          QTest::keyClick(d, Qt::Key_End, Qt::ShiftModifier);
                      }},
        SelectionCase{"DoubleClick", [](DateEdit *d) {
                          // The click goes to the inner line edit, near its left edge and so over
                          // the day, yet the typed date must replace all three parts.
                          QLineEdit *edit = d->findChild<QLineEdit *>();
                          QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(8, edit->height() / 2));
                      }},
        SelectionCase{"FocusFromTab", [](DateEdit *d) {
                          // The field already has the focus, and setting it again would send no
                          // focus event, so it is cleared first.
                          d->clearFocus();
                          d->setFocus(Qt::TabFocusReason);
                      }}),
    [](const auto &info) { return std::string(info.param.name); });

struct CalendarKey
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class DateEditCalendar : public ::testing::TestWithParam<CalendarKey>
{
};

TEST_P(DateEditCalendar, OpensWithTheKeysOfADropDownList)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *date = new DateEdit(&window);
    row->addWidget(date);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Up and Down without Alt step a part of the date, so a key wrongly taken as a step would show
    // as a changed date.
    const QDate day(2026, 3, 2);
    date->setDate(day);
    date->setFocus();
    QTest::keyClick(date, GetParam().key, GetParam().modifiers);
    // The popup may appear a little after the key, so this keeps processing events for up to two
    // seconds. A failure here does not end the test, and the popup is still closed below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return date->calendarWidget()->isVisible(); }, 2000));
    EXPECT_EQ(date->date(), day) << "the key opens the calendar and changes no part of the date";
    // No popup is active if the key failed to open one, hence the null check.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

INSTANTIATE_TEST_SUITE_P(Keys, DateEditCalendar,
                         ::testing::Values(CalendarKey{"F4", Qt::Key_F4, Qt::NoModifier},
                                           CalendarKey{"AltDown", Qt::Key_Down, Qt::AltModifier},
                                           CalendarKey{"AltUp", Qt::Key_Up, Qt::AltModifier}),
                         [](const auto &info) { return std::string(info.param.name); });
