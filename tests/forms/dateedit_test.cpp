// DateEdit on real keys: what a typed text makes of the date once the field
// is left, and what is refused while typing.
#include <romaneio/forms/dateedit.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "qt_printers.h"

using romaneio::forms::DateEdit;

namespace {

struct TypedCase
{
    const char *name;
    const char *typed;
    const char *shownWhileTyping;   // the field's text before it is left
    QDate taken;                    // invalid: the date before stays
};

class DateEditTyping : public ::testing::TestWithParam<TypedCase>
{
};

} // namespace

TEST_P(DateEditTyping, TakesACompleteDateOnly)
{
    const TypedCase &c = GetParam();
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    auto *date = new DateEdit(&window);
    auto *after = new QLineEdit(&window);
    row->addWidget(before);
    row->addWidget(date);
    row->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const QDate previous(2025, 3, 15);
    date->setDate(previous);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), date);
    QTest::keyClicks(date, QString::fromLatin1(c.typed));
    EXPECT_EQ(date->text(), QString::fromLatin1(c.shownWhileTyping));
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    const QDate expected = c.taken.isValid() ? c.taken : previous;
    EXPECT_EQ(date->date().toString(Qt::ISODate), expected.toString(Qt::ISODate));
    EXPECT_EQ(date->text(), expected.toString(QStringLiteral("dd/MM/yyyy")));
}

INSTANTIATE_TEST_SUITE_P(
    Typed, DateEditTyping,
    ::testing::Values(
        TypedCase{"Digits", "01122026", "01/12/2026", QDate(2026, 12, 1)},
        TypedCase{"SlashesShort", "1/2/2026", "01/02/2026", QDate(2026, 2, 1)},
        TypedCase{"SlashesFull", "29/02/2028", "29/02/2028", QDate(2028, 2, 29)},
        TypedCase{"NotALeapYear", "29022027", "29022027", QDate()},
        TypedCase{"MonthThirteen", "1/13/2026", "1/13/2026", QDate()},
        TypedCase{"TwoDigitYear", "1/12/26", "1/12/26", QDate()},
        TypedCase{"HalfTyped", "0112", "0112", QDate()},
        TypedCase{"NinthDigitRefused", "011220261", "01/12/2026", QDate(2026, 12, 1)},
        TypedCase{"LettersRefused", "1a/b12/2026", "01/12/2026", QDate(2026, 12, 1)},
        TypedCase{"BeforeTheCalendarsFirstDay", "01010001", "01010001", QDate()}),
    [](const auto &info) { return std::string(info.param.name); });
