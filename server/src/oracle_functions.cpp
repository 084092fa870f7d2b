// The Oracle built-ins the library's statements use, registered on every
// connection. Dates are REAL day counts (day_count.h); a value that is NULL
// gives NULL, as in Oracle, and a value Oracle could not convert raises the
// ORA- error Oracle would raise.

#include "oracle_format.h"
#include "oracle_numbers.h"
#include "function_values.h"
#include "session.h"

#include "romaneio/server/day_count.h"

#include <sqlite3.h>

#include <QDateTime>
#include <cmath>

namespace romaneio::server::detail {

namespace {

// Oracle gives DECODE's result the type of its first result: a code bound
// as text comes back as a number when the first result is a numeric column,
// so it compares as a number wherever it goes.
void resultAsFirst(sqlite3_context *ctx, sqlite3_value *firstResult, sqlite3_value *chosen)
{
    const int chosenType = sqlite3_value_type(chosen);
    if (chosenType == SQLITE_NULL || sqlite3_value_type(firstResult) == SQLITE_NULL) {
        sqlite3_result_value(ctx, chosen);
        return;
    }
    if (isNumeric(firstResult) && chosenType == SQLITE_TEXT) {
        const auto d = numberOf(ctx, chosen);
        if (!d) {
            invalidNumber(ctx, chosen);
            return;
        }
        resultNumber(ctx, *d);
        return;
    }
    if (sqlite3_value_type(firstResult) == SQLITE_TEXT && isNumeric(chosen)) {
        resultText(ctx, oracleText(ctx, chosen));
        return;
    }
    sqlite3_result_value(ctx, chosen);
}

void resultValue(sqlite3_context *ctx, sqlite3_value *v)
{
    if (isNullish(v))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_value(ctx, v);
}

constexpr int kDecodeNull = -1;
constexpr int kDecodeFailed = -2;

// The argument DECODE answers with: its index, kDecodeNull when no search
// matches and there is no default, kDecodeFailed when the error is set.
int decodeChoice(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3) {
        sqlite3_result_error(ctx, "ORA-00938: not enough arguments for function", -1);
        return kDecodeFailed;
    }
    sqlite3_value *expr = argv[0];
    // Oracle compares numerically when the first search value is a number,
    // and as text otherwise.
    bool numeric = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL) {
            numeric = isNumeric(argv[i]);
            break;
        }
    }
    const bool exprNull = isNullish(expr);
    std::optional<double> exprNumber;
    if (numeric && !exprNull) {
        exprNumber = numberOf(ctx, expr);
        if (!exprNumber) {
            invalidNumber(ctx, expr);
            return kDecodeFailed;
        }
    }
    const QString exprText = (!numeric && !exprNull) ? oracleText(ctx, expr) : QString();
    for (int i = 1; i + 1 < argc; i += 2) {
        sqlite3_value *search = argv[i];
        const bool searchNull = isNullish(search);
        bool match = false;
        if (exprNull || searchNull) {
            match = exprNull && searchNull; // DECODE, unlike =, matches NULL with NULL
        } else if (numeric) {
            const auto n = numberOf(ctx, search);
            if (!n) {
                invalidNumber(ctx, search);
                return kDecodeFailed;
            }
            match = *n == *exprNumber;
        } else {
            match = oracleText(ctx, search) == exprText;
        }
        if (match)
            return i + 1;
    }
    return (argc - 1) % 2 == 1 ? argc - 1 : kDecodeNull;
}

void fnDecode(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const int chosen = decodeChoice(ctx, argc, argv);
    if (chosen == kDecodeNull)
        sqlite3_result_null(ctx);
    else if (chosen != kDecodeFailed)
        resultAsFirst(ctx, argv[2], argv[chosen]);
}

// DECODE whose first result is the literal NULL: Oracle then makes the
// result VARCHAR2, so a number chosen comes back as the session writes it.
// The rewrite calls this one, as only the statement's text shows the literal.
void fnDecodeText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const int chosen = decodeChoice(ctx, argc, argv);
    if (chosen == kDecodeNull || (chosen >= 0 && isNullish(argv[chosen])))
        sqlite3_result_null(ctx);
    else if (chosen >= 0)
        resultText(ctx, oracleText(ctx, argv[chosen]));
}

// A text compared with a number is turned into a number as Oracle does it,
// with the session's decimal character; a text that is no number is
// ORA-01722, where SQLite would quietly compare it as text and find nothing.
// The rewrite wraps a text literal compared with a column or a number:
// ROMANEIO__COMPARED_TEXT(other side, 'text').
void fnComparedText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (!isNumeric(argv[0]) || isNullish(argv[1])) {
        resultValue(ctx, argv[1]);
        return;
    }
    const auto d = numberOf(ctx, argv[1]);
    if (!d) {
        invalidNumber(ctx, argv[1]);
        return;
    }
    resultNumber(ctx, *d);
}

// GREATEST and LEAST compare as the first argument's type: numbers when it
// is a number (text arguments converted), text otherwise. A NULL anywhere
// gives NULL.
void extreme(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool greatest)
{
    if (argc < 1) {
        sqlite3_result_error(ctx, "ORA-00938: not enough arguments for function", -1);
        return;
    }
    for (int i = 0; i < argc; ++i) {
        if (isNullish(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    if (isNumeric(argv[0])) {
        double best = sqlite3_value_double(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const auto n = numberOf(ctx, argv[i]);
            if (!n) {
                invalidNumber(ctx, argv[i]);
                return;
            }
            if (greatest ? *n > best : *n < best)
                best = *n;
        }
        resultNumber(ctx, best);
        return;
    }
    QString best = textOf(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const QString t = oracleText(ctx, argv[i]);
        if (greatest ? t > best : t < best)
            best = t;
    }
    resultText(ctx, best);
}

void fnGreatest(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    extreme(ctx, argc, argv, true);
}

void fnLeast(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    extreme(ctx, argc, argv, false);
}

void fnNvl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultValue(ctx, isNullish(argv[0]) ? argv[1] : argv[0]);
}

void fnNvl2(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultValue(ctx, isNullish(argv[0]) ? argv[2] : argv[1]);
}

// The result keeps the argument's storage class, so TRUNC of a date stays a
// REAL day count and TRUNC of an integer stays an integer.
void resultLike(sqlite3_context *ctx, sqlite3_value *like, double value)
{
    if (sqlite3_value_type(like) == SQLITE_INTEGER && std::fabs(value) < 9e18)
        sqlite3_result_int64(ctx, sqlite3_int64(value));
    else
        sqlite3_result_double(ctx, value);
}

// TRUNC or ROUND of a date to a format element ('MM', 'YYYY', 'HH24', ...):
// ROUND goes up from the middle of the unit (the 16th of a month, the 1st of
// July, half past an hour, noon).
std::optional<double> dateToUnit(double day, const QString &unitText, bool round)
{
    const QString unit = unitText.trimmed().toUpper();
    const WallClock w = wallClockOf(day);
    const QDate &d = w.date;
    const QTime &t = w.time;
    auto in = [&unit](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (unit == QLatin1String(n))
                return true;
        return false;
    };
    if (in({"DD", "DDD", "J"})) {
        const QDate day0 = round && t.hour() >= 12 ? d.addDays(1) : d;
        return toDayCount(day0);
    }
    if (in({"MM", "MON", "MONTH", "RM"})) {
        const QDate first(d.year(), d.month(), 1);
        return toDayCount(round && d.day() >= 16 ? first.addMonths(1) : first);
    }
    if (in({"YYYY", "YYY", "YY", "Y", "YEAR", "SYYYY", "SYEAR"})) {
        const QDate first(d.year(), 1, 1);
        return toDayCount(round && d.month() >= 7 ? first.addYears(1) : first);
    }
    if (in({"Q"})) {
        const QDate first(d.year(), ((d.month() - 1) / 3) * 3 + 1, 1);
        const bool up = round && (d.month() - first.month() > 1 || (d.month() - first.month() == 1 && d.day() >= 16));
        return toDayCount(up ? first.addMonths(3) : first);
    }
    if (in({"HH", "HH12", "HH24"})) {
        const double whole = toDayCount(d, QTime(t.hour(), 0));
        return round && t.minute() >= 30 ? whole + 1.0 / 24 : whole;
    }
    if (in({"MI"})) {
        const double whole = toDayCount(d, QTime(t.hour(), t.minute()));
        return round && t.second() >= 30 ? toDayCount(QDateTime(d, QTime(t.hour(), t.minute())).addSecs(60)) : whole;
    }
    return std::nullopt;
}

// TRUNC(n [, places]), ROUND(n [, places]) and their date forms
// TRUNC(d, 'MM'), ROUND(d, 'YYYY'): the second argument tells which.
void truncOrRound(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool round)
{
    if (isNullish(argv[0]) || (argc > 1 && isNullish(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto value = numberOf(ctx, argv[0]);
    if (!value) {
        invalidNumber(ctx, argv[0]);
        return;
    }
    std::optional<double> places = argc > 1 ? numberOf(ctx, argv[1]) : std::optional<double>(0.0);
    if (places) {
        const int p = int(std::trunc(*places));
        resultLike(ctx, argv[0], round ? roundDecimal(*value, p) : truncDecimal(*value, p));
        return;
    }
    const auto day = dateToUnit(*value, textOf(argv[1]), round);
    if (!day) {
        sqlite3_result_error(ctx, "ORA-01899: bad precision specifier", -1);
        return;
    }
    sqlite3_result_double(ctx, *day);
}

void fnTrunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    truncOrRound(ctx, argc, argv, false);
}

void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    truncOrRound(ctx, argc, argv, true);
}

void fnToChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc == 1 || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        if (argc > 1) {
            sqlite3_result_null(ctx);
            return;
        }
        resultText(ctx, oracleText(ctx, argv[0]));
        return;
    }
    const QString format = textOf(argv[1]);
    const auto value = numberOf(ctx, argv[0]);
    if (!value) {
        invalidNumber(ctx, argv[0]);
        return;
    }
    const Session *s = sessionOf(ctx);
    bool ok = false;
    const QString out = isNumberFormat(format) ? formatNumber(*value, format, s->decimalChar, s->groupChar, &ok)
                                               : formatDate(*value, format, &ok);
    if (!ok) {
        sqlite3_result_error(ctx, "ORA-01821: date format not recognized", -1);
        return;
    }
    resultText(ctx, out);
}

// TO_NUMBER(text [, format]): D in the format stands for the session's
// decimal character and G for its group character, '.' and ',' for
// themselves; without a format the text has no group characters.
void fnToNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNullish(argv[0]) || (argc > 1 && isNullish(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const Session *s = sessionOf(ctx);
    QString text = textOf(argv[0]);
    QChar decimal = s->decimalChar;
    if (argc > 1) {
        const QString format = textOf(argv[1]).toUpper();
        if (!isNumberFormat(format)) {
            sqlite3_result_error(ctx, "ORA-01481: invalid number format model", -1);
            return;
        }
        decimal = format.contains(QLatin1Char('D')) ? s->decimalChar : QChar(QLatin1Char('.'));
        const QChar group = format.contains(QLatin1Char('G')) ? s->groupChar : QChar(QLatin1Char(','));
        if (format.contains(QLatin1Char('G')) || format.contains(QLatin1Char(',')))
            text.remove(group);
    }
    const auto n = parseNumber(text, decimal);
    if (!n) {
        invalidNumber(ctx, argv[0]);
        return;
    }
    resultNumber(ctx, *n);
}

void fnToDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0]) && argc == 1) {
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    }
    const QString format = argc > 1 ? textOf(argv[1]) : sessionOf(ctx)->dateFormat;
    QString error;
    const auto day = parseDate(oracleText(ctx, argv[0]), format, &error);
    if (!day) {
        resultError(ctx, error);
        return;
    }
    sqlite3_result_double(ctx, *day);
}

// ADD_MONTHS(d, n): the same day n months on, the last day of the month
// when d is the last of its own or the day does not exist; the time stays.
void fnAddMonths(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNullish(argv[0]) || isNullish(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto day = numberOf(ctx, argv[0]);
    const auto months = numberOf(ctx, argv[1]);
    if (!day || !months) {
        invalidNumber(ctx, day ? argv[1] : argv[0]);
        return;
    }
    const WallClock w = wallClockOf(*day);
    const QDate first = QDate(w.date.year(), w.date.month(), 1).addMonths(int(std::trunc(*months)));
    const bool lastDay = w.date.day() == w.date.daysInMonth();
    const int d = lastDay ? first.daysInMonth() : std::min(w.date.day(), first.daysInMonth());
    sqlite3_result_double(ctx, toDayCount(QDate(first.year(), first.month(), d), w.time));
}

// LAST_DAY(d): the last day of d's month, at d's time.
void fnLastDay(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNullish(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto day = numberOf(ctx, argv[0]);
    if (!day) {
        invalidNumber(ctx, argv[0]);
        return;
    }
    const WallClock w = wallClockOf(*day);
    sqlite3_result_double(ctx, toDayCount(QDate(w.date.year(), w.date.month(), w.date.daysInMonth()), w.time));
}

void fnDateText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto value = numberOf(ctx, argv[0]);
    if (!value) {
        resultText(ctx, textOf(argv[0]));
        return;
    }
    bool ok = false;
    resultText(ctx, formatDate(*value, sessionOf(ctx)->dateFormat, &ok));
}

void fnUpper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, oracleText(ctx, argv[0]).toUpper());
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, oracleText(ctx, argv[0]).toLower());
}

void fnSysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_double(ctx, sessionNow(*sessionOf(ctx)));
}

void fnUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, sessionOf(ctx)->user);
}

void fnSetClockOffset(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sessionOf(ctx)->clockOffsetSeconds = sqlite3_value_int64(argv[0]);
    sqlite3_result_null(ctx);
}


const FunctionDef kFunctions[] = {
    {"DECODE", -1, kPure, fnDecode},
    {"ROMANEIO__DECODE_TEXT", -1, kPure, fnDecodeText},
    {"ROMANEIO__COMPARED_TEXT", 2, kPure, fnComparedText},
    {"NVL", 2, kPure, fnNvl},
    {"NVL2", 3, kPure, fnNvl2},
    {"GREATEST", -1, kPure, fnGreatest},
    {"LEAST", -1, kPure, fnLeast},
    {"TRUNC", 1, kPure, fnTrunc},
    {"TRUNC", 2, kPure, fnTrunc},
    {"ROUND", 1, kPure, fnRound},
    {"ROUND", 2, kPure, fnRound},
    // They read the session's numeric characters, which no statement
    // changes while it runs.
    {"TO_CHAR", 1, kPure, fnToChar},
    {"TO_CHAR", 2, kPure, fnToChar},
    {"TO_NUMBER", 1, kPure, fnToNumber},
    {"TO_NUMBER", 2, kPure, fnToNumber},
    // Without a format it reads the session's date format, which can change.
    {"TO_DATE", 1, kVolatile, fnToDate},
    // Oracle's default for parts the format omits is the current month.
    {"TO_DATE", 2, kVolatile, fnToDate},
    {"ROMANEIO__DATE_TEXT", 1, kVolatile, fnDateText},
    {"ADD_MONTHS", 2, kPure, fnAddMonths},
    {"LAST_DAY", 1, kPure, fnLastDay},
    {"UPPER", 1, kPure, fnUpper},
    {"LOWER", 1, kPure, fnLower},
    {"SYSDATE", 0, kVolatile, fnSysdate},
    // Constant for a connection; innocuous so the EMPRESAS_PERMITIDAS view
    // may use it.
    {"USER", 0, kVolatile, fnUser},
    {"ROMANEIO__SET_CLOCK_OFFSET", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, fnSetClockOffset},
};

} // namespace

double sessionNow(const Session &session)
{
    QDateTime now = QDateTime::currentDateTime().addSecs(session.clockOffsetSeconds);
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return toDayCount(now);
}

void registerOracleFunctions(sqlite3 *db, Session *session)
{
    registerFunctions(db, session, kFunctions);
    registerStringFunctions(db, session);
    registerArithmetic(db, session);
    // Oracle's LIKE tells upper from lower case.
    checkRegistration(db, sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr), "LIKE");
}

} // namespace romaneio::server::detail
