// The Oracle functions of the embedded server, each as a table of SQL
// expressions and the text they must give (what an Oracle session returns).

#include "fixture.h"
#include "sql_helpers.h"

#include "romaneio/server/day_count.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace romaneio;
using romaneio::test::Fixture;

namespace {

// Both members are UTF-8 text, and numeric results are also written as text, so 7 is expected as
// "7".
struct Case
{
    const char *expression;
    const char *expected; // "<NULL>" for NULL, "!ORA-..." for an error that starts so
};

// Uses EXPECT so that one wrong row does not hide the rest of the table; the expression is added
// to the message to tell which row failed.
void checkCases(sqlite3 *db, std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        // The expression is pasted into the statement, not bound, so its literals keep the types
        // written in the table. The DECODE cases depend on that, since 0 and '0' behave
        // differently.
        const QString sql = QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expression));
        const QString got = test::text(db, sql);
        const QString want = QString::fromUtf8(c.expected);
        // Errors are matched by prefix, so a table needs just the code and not the full message.
        if (want.startsWith(QLatin1Char('!')))
            EXPECT_TRUE(got.startsWith(want)) << c.expression << " gave " << got.toStdString();
        else
            EXPECT_EQ(got, want) << c.expression;
    }
}

class OracleFunctions : public ::testing::Test
{
protected:
    // Each test gets a new connection, so settings made on one, such as the clock offset, do not
    // reach the next test.
    void SetUp() override { db = Fixture::instance().connect(); }
    server::Connection db;
};

} // namespace

TEST_F(OracleFunctions, DualHasOneRowWithX)
{
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT DUMMY FROM DUAL")), QStringLiteral("X"));
    // Reading DUMMY does not rule out a second row, which would double the result of each SELECT
    // from DUAL; the count does.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM DUAL")), QStringLiteral("1"));
}

TEST_F(OracleFunctions, DecodeFollowsOracle)
{
    // After the first argument come pairs of search and result, and an odd one left over is the
    // default. In DECODE(2, 1, 5, '7') nothing matches, so the default '7' is taken and turned
    // into the number 7, because the first result, 5, is a number. A default of 'x' cannot be
    // converted and gives an error.
    checkCases(db.get(), {
        // NULL matches NULL in DECODE, unlike in "=".
        {"DECODE(NULL, NULL, 'nulo', 'outro')", "nulo"},
        {"DECODE(1, NULL, 'nulo', 'outro')", "outro"},
        {"DECODE(NULL, 1, 'um', 'outro')", "outro"},
        {"DECODE(2, 1, 'um', 2, 'dois')", "dois"},
        {"DECODE(3, 1, 'um', 2, 'dois')", "<NULL>"},          // no match and no default
        {"DECODE(3, 1, 'um', 2, 'dois', 'outro')", "outro"},  // the default
        // A numeric first search compares numerically: the text '0' a form
        // binds for "all" equals 0, and '00' too.
        {"DECODE('0', 0, 'todos', 'um')", "todos"},
        {"DECODE('00', 0, 'todos', 'um')", "todos"},
        {"DECODE(' 7 ', 7, 'sete', 'outro')", "sete"},
        {"DECODE(0.0, 0, 'zero', 'outro')", "zero"},
        // A text first search compares as text, exact case.
        {"DECODE(5, '5', 'cinco', 'outro')", "cinco"},
        {"DECODE('a', 'A', 'x', 'y')", "y"},
        {"DECODE('abc', 1, 'x', 'y')", "!ORA-01722"},
        // The first match wins.
        {"DECODE(1, 1, 'primeiro', 1, 'segundo')", "primeiro"},
        // The result takes the type of the first result, so a code bound as
        // text compares as a number where the first result is a number.
        {"DECODE(2, 1, 5, '7') = 7", "1"},
        {"typeof(DECODE(2, 1, 5, '7'))", "integer"},
        {"typeof(DECODE(2, 1, 'a', 7))", "text"},
        {"DECODE(2, 1, 'a', 7) = '7'", "1"},
        {"DECODE(2, 1, 5, 'x')", "!ORA-01722"},
        {"DECODE(2, 1, NULL, 7)", "7"},
    });
}

TEST_F(OracleFunctions, NvlAndConcatenation)
{
    // The last row shows why NVL matters in SQLite, where joining NULL to text with || gives NULL
    // and the whole string would be lost.
    checkCases(db.get(), {
        {"NVL(NULL, 'x')", "x"},
        {"NVL('a', 'x')", "a"},
        {"NVL(NULL, NULL)", "<NULL>"},
        {"NVL(NULL, 'a') || 'b'", "ab"},
    });
}

TEST_F(OracleFunctions, TruncOfDatesAndNumbers)
{
    // Truncation goes towards zero, so -1.5 gives -1 where rounding down would give -2. A negative
    // digit count clears places left of the point: 1234.5 with -2 gives 1200. On a day count such
    // as 46083.75, dropping the fraction removes the time of day.
    checkCases(db.get(), {
        {"TRUNC(46083.75)", "46083"},
        {"TRUNC(46083.99999)", "46083"},
        {"TRUNC(7)", "7"},
        {"TRUNC(-1.5)", "-1"},
        {"TRUNC(18.257, 2)", "18.25"},
        {"TRUNC(18.25, 2)", "18.25"},   // not 18.24 through binary rounding
        {"TRUNC(1234.5, -2)", "1200"},
        {"TRUNC(NULL)", "<NULL>"},
        {"TRUNC('abc')", "!ORA-01722"},
    });
    // TRUNC(date, unit).
    const double d = server::toDayCount(QDateTime(QDate(2026, 3, 17), QTime(15, 30, 45)));
    struct Unit
    {
        const char *unit;
        QDateTime expected;
    };
    // Each unit clears everything smaller than itself, so 15:30:45 becomes 15:00 with HH24 and
    // 15:30 with MI. Day, month, hour and minute all differ from their starting values, so a unit
    // that clears too much or too little shows.
    const Unit units[] = {
        {"DD", QDateTime(QDate(2026, 3, 17), QTime(0, 0))},
        {"MM", QDateTime(QDate(2026, 3, 1), QTime(0, 0))},
        {"YYYY", QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
        {"HH24", QDateTime(QDate(2026, 3, 17), QTime(15, 0))},
        {"MI", QDateTime(QDate(2026, 3, 17), QTime(15, 30))},
    };
    for (const Unit &u : units) {
        const test::Outcome o = test::run(db.get(), QStringLiteral("SELECT TRUNC(?, ?)"), {d, QString::fromLatin1(u.unit)});
        ASSERT_TRUE(o.ok) << u.unit << o.error.toStdString();
        // The result is converted back to a date and time before comparing, which avoids matching
        // binary fractions of a day directly.
        EXPECT_EQ(server::fromDayCount(o.value.toDouble()), u.expected) << u.unit;
    }
    // An unknown unit must be an error; falling back to whole days would hide a misspelt unit.
    EXPECT_TRUE(test::text(db.get(), QStringLiteral("SELECT TRUNC(?, 'XX')"), {d}).startsWith(QStringLiteral("!ORA-01899")));
}

TEST_F(OracleFunctions, ToCharOfNumbers)
{
    // The width is that of the format plus one place for the sign: '999' gives four characters and
    // '990.000' gives eight. A number with too many digits fills that width with #, so nine digits
    // in an eight-digit format give nine signs. FM removes the padding. Without a format there is
    // no leading zero, so 0.5 gives ".5".
    checkCases(db.get(), {
        // A leading blank holds the sign of a positive number.
        {"TO_CHAR(5, '00000000')", " 00000005"},
        {"TO_CHAR(101, '00000000')", " 00000101"},
        {"TO_CHAR(-5, '00000000')", "-00000005"},
        {"TO_CHAR(123456789, '00000000')", "#########"},
        {"TO_CHAR(5, '999')", "   5"},
        {"TO_CHAR(-5, '999')", "  -5"},
        {"TO_CHAR(0, '999')", "   0"},
        {"TO_CHAR(18.25, '990.000')", "  18.250"},
        {"TO_CHAR(1234.5, 'FM9,990.00')", "1,234.50"},
        {"TO_CHAR(18.25)", "18.25"},
        {"TO_CHAR(0.5)", ".5"},
        {"TO_CHAR(42)", "42"},
        {"TO_CHAR(NULL, '000')", "<NULL>"},
        {"TO_CHAR(5, 'XYZ')", "!ORA-01821"},
        {"TO_CHAR('abc', '000')", "!ORA-01722"},
    });
}

TEST_F(OracleFunctions, ToCharAndToDateOfDates)
{
    // Day 2, month 3, hour 14, minute 5 and second 9 are all different, so a format that mixes up
    // two fields, such as MM and MI, gives a wrong text.
    const double d = server::toDayCount(QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9)));
    struct DateCase
    {
        const char *format;
        const char *expected;
    };
    // HH counts twelve hours, so 14:05 becomes 02:05, and the AM mark prints PM for an afternoon
    // time. Text in double quotes is copied as it stands.
    const DateCase cases[] = {
        {"DD/MM/YYYY", "02/03/2026"},
        {"DD/MM/YYYY HH24:MI:SS", "02/03/2026 14:05:09"},
        {"YYYY-MM-DD", "2026-03-02"},
        {"HH24:MI", "14:05"},
        {"DD.MM.YY", "02.03.26"},
        {"HH:MI AM", "02:05 PM"},
        {"\"dia\" DD", "dia 02"},
    };
    for (const DateCase &c : cases) {
        EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT TO_CHAR(?, ?)"), {d, QString::fromUtf8(c.format)}),
                  QString::fromUtf8(c.expected))
            << c.format;
    }
    // Text to date and back gives the same text, and the same day count.
    const QString back = test::text(db.get(),
        QStringLiteral("SELECT TO_CHAR(TO_DATE('02/03/2026 14:05:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS')"));
    EXPECT_EQ(back, QStringLiteral("02/03/2026 14:05:09"));
    // Compared with a few units of rounding allowed, because 14:05:09 is not an exact binary
    // fraction of a day.
    EXPECT_DOUBLE_EQ(test::run(db.get(), QStringLiteral("SELECT TO_DATE('02/03/2026 14:05:09', 'DD/MM/YYYY HH24:MI:SS')"))
                         .value.toDouble(),
                     d);
    // The midnight of a date is its TRUNC.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT TO_DATE('02/03/2026', 'DD/MM/YYYY') = TRUNC(?)"), {d}),
              QStringLiteral("1"));
}

TEST_F(OracleFunctions, ToDateRejectsWhatOracleRejects)
{
    // Each kind of bad input has its own code: a day the month lacks, month 13, hour 25, letters
    // where digits belong, and text left after the format ends. NULL is not an error and passes
    // through.
    checkCases(db.get(), {
        {"TO_DATE('31/02/2026', 'DD/MM/YYYY')", "!ORA-01847"},
        {"TO_DATE('01/13/2026', 'DD/MM/YYYY')", "!ORA-01843"},
        {"TO_DATE('01/01/2026 25:00', 'DD/MM/YYYY HH24:MI')", "!ORA-01850"},
        {"TO_DATE('xx/01/2026', 'DD/MM/YYYY')", "!ORA-01858"},
        {"TO_DATE('01/01/2026 extra', 'DD/MM/YYYY')", "!ORA-01830"},
        {"TO_DATE(NULL, 'DD/MM/YYYY')", "<NULL>"},
    });
}

TEST_F(OracleFunctions, UpperAndLowerCoverAccentedLetters)
{
    // SQLite's built-in UPPER and LOWER change ASCII letters only and would leave ç, ã and í as
    // they are.
    checkCases(db.get(), {
        {"UPPER('ação')", "AÇÃO"},
        {"UPPER('Frigorífico São João')", "FRIGORÍFICO SÃO JOÃO"},
        {"LOWER('AÇÃO')", "ação"},
        {"UPPER(NULL)", "<NULL>"},
    });
}

TEST_F(OracleFunctions, LikeTellsCaseApart)
{
    // SQLite's own LIKE ignores the case of ASCII letters by default, so the rows expecting 0
    // would give 1 with it. The asterisk is an ordinary character in LIKE; % and _ are the
    // wildcards.
    checkCases(db.get(), {
        {"'abc' LIKE 'a%'", "1"},
        {"'abc' LIKE 'A%'", "0"},
        {"'*BDE*LANGUAGE' LIKE '*BDE*%'", "1"},
        {"'*bde*LANGUAGE' LIKE '*BDE*%'", "0"},
        {"'ação' LIKE '_ção'", "1"},
    });
}

TEST_F(OracleFunctions, SysdateIsTheLocalClockToTheSecondShiftedByTheOffset)
{
    // One second is taken off because SYSDATE drops the fraction: read at 10:00:00.9 it says
    // 10:00:00, which is earlier than the clock reading taken just before.
    const double before = server::toDayCount(QDateTime::currentDateTime()) - 1.0 / 86400;
    const double now = test::run(db.get(), QStringLiteral("SELECT SYSDATE()")).value.toDouble();
    const double after = server::toDayCount(QDateTime::currentDateTime());
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    // Whole seconds only.
    EXPECT_EQ(server::fromDayCount(now).time().msec(), 0);

    // The offset is in seconds, so this is 14400. The difference in days times 24 gives hours, and
    // the tolerance of 0.01 hour, 36 seconds, covers the time between the two readings.
    server::setClockOffset(db.get(), 4 * 3600);
    const double shifted = test::run(db.get(), QStringLiteral("SELECT SYSDATE()")).value.toDouble();
    EXPECT_NEAR((shifted - now) * 24.0, 4.0, 0.01);

    // Another connection keeps its own clock.
    auto other = Fixture::instance().connect();
    // This connection is opened after the offset was set on the first, so a shift stored globally
    // would show here as four hours.
    const double otherNow = test::run(other.get(), QStringLiteral("SELECT SYSDATE()")).value.toDouble();
    EXPECT_NEAR((otherNow - now) * 24.0, 0.0, 0.01);
}

TEST_F(OracleFunctions, UserIsTheConnectedUserInUpperCase)
{
    // The value comes from the login of the fixture's connection. The quoted alias names the
    // result column USER.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT USER() \"USER\" FROM DUAL")), QStringLiteral("ROMANEIO_TESTE"));
}

TEST(DayCount, RoundTripsToTheSecond)
{
    // The last second of a day is the hardest case: a slight rounding upwards would return the
    // next day.
    const QDateTime t(QDate(2026, 3, 2), QTime(23, 59, 59));
    EXPECT_EQ(server::fromDayCount(server::toDayCount(t)), t);
    // Day zero is 30 December 1899, so 1 January 1900 is 2. Whole days are exact in a double and
    // need no tolerance. In the last check, 0.99999 of a day is about 86399.1 seconds, still short
    // of midnight.
    EXPECT_EQ(server::toDayCount(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(server::toDayCount(QDate(1900, 1, 1)), 2.0);
    // The last instant the packing list's "+0.99999" reaches is still that day.
    EXPECT_EQ(server::fromDayCount(server::toDayCount(QDate(2026, 3, 2)) + 0.99999).date(), QDate(2026, 3, 2));
}
