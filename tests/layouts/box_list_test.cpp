// The entries of the box list, in the locales a plant runs.
#include "box_list.h"

#include <gtest/gtest.h>

using romaneio::packinglist::boxListEntry;

namespace {

// Runs boxListEntry over a table of weights and piece counts with the locale passed in, then calls
// it without a locale so that the default one decides. The comparison is exact, so the blanks
// around each entry and the closing bar are part of the expected text.
struct EntryCase
{
    const char *why;
    QLocale locale;
    double peso;
    double pecas;
    const char *expected;
};

TEST(BoxListEntry, FollowsTheLocaleSeparators)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const EntryCase cases[] = {
        {"thousands grouped, three decimals, pieces in two digits", br, 1234.5, 4, " 1.234,500 - 04 | "},
        {"a light box keeps its leading zero", br, 0.25, 12, " 0,250 - 12 | "},
        {"more than 99 pieces are not cut", br, 18.0, 120, " 18,000 - 120 | "},
        {"rounding to grams is half away from zero", br, 2.0005, 1, " 2,001 - 01 | "},
        {"a million kilos groups twice", br, 1234567.891, 0, " 1.234.567,891 - 00 | "},
        {"English separators", us, 1234.5, 4, " 1,234.500 - 04 | "},
        {"German, like Brazil", de, 1234.5, 4, " 1.234,500 - 04 | "},
    };
    for (const EntryCase &c : cases)
        EXPECT_EQ(boxListEntry(c.peso, c.pecas, c.locale), QString::fromUtf8(c.expected)) << c.why;
}

TEST(BoxListEntry, ReadsTheLocaleAtEachCall)
{
    // The English text is taken before the default changes. A locale remembered from the first
    // call would give the second one " 1,234.500 - 04 | " again instead of the Brazilian "
    // 1.234,500 - 04 | ".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString english = boxListEntry(1234.5, 4);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(english, QStringLiteral(" 1,234.500 - 04 | "));
    EXPECT_EQ(boxListEntry(1234.5, 4), QStringLiteral(" 1.234,500 - 04 | "));
}

} // namespace
