// Display formats, per locale.
#include "romaneio/report/displayformat.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace romaneio::report;

namespace {

// One row of the table: the value, written with the format in the locale built from language and
// territory, must give the expected text. The name becomes part of the test's name, so googletest
// needs it unique and made of letters, digits and underscores.
struct FormatCase
{
    const char *name;
    QLocale::Language language;
    QLocale::Territory territory;
    double value;
    // Sections are split by semicolons: positive, negative, zero. The pattern keeps the comma for
    // grouping and the point for decimals whatever the locale; only the output changes. It is read
    // as Latin-1, the expected text as UTF-8.
    const char *format;
    const char *expected;
};

class NumberFormats : public ::testing::TestWithParam<FormatCase>
{
};

} // namespace

// Each case goes through three routes that must agree: an explicit locale, the process default,
// and a DisplayFormat kept and reused.
TEST_P(NumberFormats, FormatsWithTheLocalesSeparators)
{
    const FormatCase &c = GetParam();
    const QLocale locale(c.language, c.territory);
    EXPECT_EQ(formatFloat(c.value, QString::fromLatin1(c.format), locale), QString::fromUtf8(c.expected));
    // The default argument is the process's locale, read at the call.
    QLocale::setDefault(locale);
    EXPECT_EQ(formatFloat(c.value, QString::fromLatin1(c.format)), QString::fromUtf8(c.expected));
    // A format read once gives the same text on every use.
    const DisplayFormat once(QString::fromLatin1(c.format));
    // Asked twice on the same object, so anything the first call left behind would show in the
    // second.
    EXPECT_EQ(once.number(c.value, locale), QString::fromUtf8(c.expected));
    EXPECT_EQ(once.number(c.value, locale), QString::fromUtf8(c.expected));
}

// Cases worth knowing before changing the rounding or the digits: -0.0001 at three decimals
// becomes zero and loses its sign, giving "0,000". A "#" prints nothing for a zero integer part,
// so 0.25 under "#.00" is ",25", while "00" pads 4 to "04" but never cuts 123. The twenty-digit
// value ends in 567168 because that is the nearest double to the literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFormats,
    ::testing::Values(
        FormatCase{"weight_br", QLocale::Portuguese, QLocale::Brazil, 1234.5, "#,0.000;-#,0.000", "1.234,500"},
        FormatCase{"weight_us", QLocale::English, QLocale::UnitedStates, 1234.5, "#,0.000;-#,0.000", "1,234.500"},
        FormatCase{"negative_section", QLocale::Portuguese, QLocale::Brazil, -1234567.891, "#,0.000;-#,0.000", "-1.234.567,891"},
        FormatCase{"rounds_half_away", QLocale::Portuguese, QLocale::Brazil, 2.0005, "#,0.000;-#,0.000", "2,001"},
        FormatCase{"tiny_negative_is_zero", QLocale::Portuguese, QLocale::Brazil, -0.0001, "#,0.000;-#,0.000", "0,000"},
        FormatCase{"count", QLocale::Portuguese, QLocale::Brazil, 12345, "#,0;-#,0", "12.345"},
        FormatCase{"count_negative", QLocale::Portuguese, QLocale::Brazil, -7, "#,0;-#,0", "-7"},
        FormatCase{"zero_count", QLocale::Portuguese, QLocale::Brazil, 0, "#,0;-#,0", "0"},
        FormatCase{"box_weight", QLocale::Portuguese, QLocale::Brazil, 1234.5, "#,##0.000", "1.234,500"},
        FormatCase{"box_weight_small", QLocale::Portuguese, QLocale::Brazil, 0.5, "#,##0.000", "0,500"},
        FormatCase{"no_negative_section", QLocale::Portuguese, QLocale::Brazil, -3.5, "#,##0.000", "-3,500"},
        FormatCase{"pieces", QLocale::Portuguese, QLocale::Brazil, 4, "00", "04"},
        FormatCase{"pieces_wide", QLocale::Portuguese, QLocale::Brazil, 123, "00", "123"},
        FormatCase{"german", QLocale::German, QLocale::Germany, 9876543.21, "#,0.00", "9.876.543,21"},
        FormatCase{"optional_decimals", QLocale::Portuguese, QLocale::Brazil, 2.5, "0.##", "2,5"},
        FormatCase{"zero_section", QLocale::Portuguese, QLocale::Brazil, 0, "#,0.00;-#,0.00;'zero'", "zero"},
        FormatCase{"literals", QLocale::Portuguese, QLocale::Brazil, 3, "'Kg '0.0", "Kg 3,0"},
        FormatCase{"smallest_step", QLocale::Portuguese, QLocale::Brazil, 0.0005, "#,##0.000", "0,001"},
        FormatCase{"decimals_only", QLocale::Portuguese, QLocale::Brazil, 0.25, "#.00", ",25"},
        FormatCase{"trillions", QLocale::Portuguese, QLocale::Brazil, 987654321012.3456, "#,##0.000", "987.654.321.012,346"},
        FormatCase{"beyond_exact_integers", QLocale::Portuguese, QLocale::Brazil, 12345678901234567890.0, "#,0",
                   "12.345.678.901.234.567.168"},
        FormatCase{"many_decimals", QLocale::English, QLocale::UnitedStates, 1.5, "0.0000000000000000", "1.5000000000000000"},
        FormatCase{"no_format", QLocale::Portuguese, QLocale::Brazil, 1234.5, "", "1234,5"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DisplayFormatValues, DatesNumbersAndNull)
{
    // Passed to every call, because the table's cases change the process default and these results
    // must not depend on which ran last.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    EXPECT_EQ(formatValue(QVariant(), QStringLiteral("#,0.000"), br), QString());
    // With no format, a time of exactly midnight is left out; the next case shows any other time
    // written to the second.
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 3, 5), QTime(0, 0)), {}, br), QStringLiteral("05/03/2024"));
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 1)), {}, br), QStringLiteral("05/03/2024 23:59:01"));
    // Here "mm" is the month and "nn" the minutes; the 9 seconds are dropped, not rounded.
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), QStringLiteral("dd/mm/yyyy hh:nn"), br),
              QStringLiteral("05/03/2024 07:08"));
    EXPECT_EQ(formatValue(QDate(2024, 12, 31), QStringLiteral("dd/mm/yyyy"), br), QStringLiteral("31/12/2024"));
    // Without a format an integer gets no grouping, even in a locale that has it.
    EXPECT_EQ(formatValue(qlonglong(1234567), {}, br), QStringLiteral("1234567"));
    EXPECT_EQ(formatValue(qlonglong(1234567), QStringLiteral("#,0"), br), QStringLiteral("1.234.567"));
    // Text passes through a numeric format unchanged.
    EXPECT_EQ(formatValue(QStringLiteral("PICANHA"), QStringLiteral("#,0"), br), QStringLiteral("PICANHA"));
}
