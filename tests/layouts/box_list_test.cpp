// The entries of the box list and the reading of Q_Peso's weight texts, in
// the locales a plant runs.
#include <romaneio/data/database.h>
#include <romaneio/layouts/box_list.h>

#include <gtest/gtest.h>

using romaneio::packinglist::boxListEntry;
using romaneio::packinglist::weightFromText;

namespace {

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
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString english = boxListEntry(1234.5, 4);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(english, QStringLiteral(" 1,234.500 - 04 | "));
    EXPECT_EQ(boxListEntry(1234.5, 4), QStringLiteral(" 1.234,500 - 04 | "));
}

TEST(WeightFromText, ReadsTheSessionsDecimalCharacter)
{
    const struct
    {
        const char *why;
        const char *text;
        char decimal;
        double expected;
    } cases[] = {
        {"a session with '.' writes a point", "1234.5", '.', 1234.5},
        {"a Brazilian session writes a comma", "12,791", ',', 12.791},
        {"a point is never a thousands separator", "1.234", '.', 1.234},
        {"Oracle leaves out the zero before the decimal character", ",25", ',', 0.25},
        {"integers", "18", ',', 18},
        {"blanks around", " 7.125 ", '.', 7.125},
        {"a sign", "-0.5", '.', -0.5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(weightFromText(QString::fromUtf8(c.text), QLatin1Char(c.decimal)), c.expected) << c.why;
}

TEST(WeightFromText, TextThatIsNoNumberIsAnErrorNamingIt)
{
    const struct
    {
        const char *why;
        const char *text;
        char decimal;
    } cases[] = {
        // Read with the other character, 12.791 kg would print 1,000 times too large.
        {"a point on a comma session", "12.791", ','},
        {"a comma on a point session", "12,791", '.'},
        {"letters", "abc", '.'},
        {"nothing", "", ','},
        {"two decimal characters", "1,2,3", ','},
    };
    for (const auto &c : cases) {
        try {
            weightFromText(QString::fromUtf8(c.text), QLatin1Char(c.decimal));
            ADD_FAILURE() << c.why << ": no error";
        } catch (const romaneio::data::DatabaseError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1Char('\'') + QString::fromUtf8(c.text) + QLatin1Char('\'')))
                << c.why << ": " << e.message().toStdString();
        }
    }
}

} // namespace
