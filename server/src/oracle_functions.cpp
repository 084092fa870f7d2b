// The Oracle built-ins the library's statements use, registered on every
// connection. Dates are REAL day counts (day_count.h); a value that is NULL
// gives NULL, as in Oracle, and a value Oracle could not convert raises the
// ORA- error Oracle would raise.

#include "oracle_format.h"
#include "function_values.h"
#include "session.h"

#include "romaneio/server/day_count.h"

#include <sqlite3.h>

#include <QDateTime>
#include <cmath>

namespace romaneio::server::detail {

namespace {

bool isNumeric(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// A number, converting text the way Oracle does; nullopt for text that is no
// number (the caller raises ORA-01722).
std::optional<double> numberOf(sqlite3_value *v)
{
    if (isNumeric(v))
        return sqlite3_value_double(v);
    bool ok = false;
    const double d = textOf(v).trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

const char kInvalidNumber[] = "ORA-01722: invalid number";

// Text of any value for comparing and printing: numbers as Oracle writes them.
QString oracleText(sqlite3_value *v)
{
    if (isNumeric(v))
        return oracleNumberText(sqlite3_value_double(v));
    return textOf(v);
}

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
        const QString t = textOf(chosen).trimmed();
        bool ok = false;
        const qlonglong whole = t.toLongLong(&ok);
        if (ok) {
            sqlite3_result_int64(ctx, whole);
            return;
        }
        const double d = t.toDouble(&ok);
        if (!ok) {
            sqlite3_result_error(ctx, kInvalidNumber, -1);
            return;
        }
        sqlite3_result_double(ctx, d);
        return;
    }
    if (sqlite3_value_type(firstResult) == SQLITE_TEXT && isNumeric(chosen)) {
        resultText(ctx, oracleText(chosen));
        return;
    }
    sqlite3_result_value(ctx, chosen);
}

void fnDecode(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3) {
        sqlite3_result_error(ctx, "ORA-00938: not enough arguments for function", -1);
        return;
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
    const bool exprNull = sqlite3_value_type(expr) == SQLITE_NULL;
    std::optional<double> exprNumber;
    if (numeric && !exprNull) {
        exprNumber = numberOf(expr);
        if (!exprNumber) {
            sqlite3_result_error(ctx, kInvalidNumber, -1);
            return;
        }
    }
    const QString exprText = (!numeric && !exprNull) ? oracleText(expr) : QString();
    for (int i = 1; i + 1 < argc; i += 2) {
        sqlite3_value *search = argv[i];
        const bool searchNull = sqlite3_value_type(search) == SQLITE_NULL;
        bool match = false;
        if (exprNull || searchNull) {
            match = exprNull && searchNull; // DECODE, unlike =, matches NULL with NULL
        } else if (numeric) {
            const auto n = numberOf(search);
            if (!n) {
                sqlite3_result_error(ctx, kInvalidNumber, -1);
                return;
            }
            match = *n == *exprNumber;
        } else {
            match = oracleText(search) == exprText;
        }
        if (match) {
            resultAsFirst(ctx, argv[2], argv[i + 1]);
            return;
        }
    }
    if ((argc - 1) % 2 == 1)
        resultAsFirst(ctx, argv[2], argv[argc - 1]);
    else
        sqlite3_result_null(ctx);
}

void fnNvl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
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

double truncDigits(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    // Nudge by a few ulps so 18.25 * 100 lands on 1825, not 1824.999...
    const double scaled = value * scale;
    return std::trunc(scaled + std::copysign(std::fabs(scaled) * 4e-15, scaled)) / scale;
}

void fnTrunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto value = numberOf(argv[0]);
    if (!value) {
        sqlite3_result_error(ctx, kInvalidNumber, -1);
        return;
    }
    if (argc == 1) {
        resultLike(ctx, argv[0], std::trunc(*value));
        return;
    }
    if (isNumeric(argv[1]) || numberOf(argv[1])) {
        const int digits = int(*numberOf(argv[1]));
        resultLike(ctx, argv[0], truncDigits(*value, digits));
        return;
    }
    // TRUNC(date, 'MM') and friends.
    const QString unit = textOf(argv[1]).trimmed().toUpper();
    const WallClock w = wallClockOf(*value);
    const QDate &d = w.date;
    const QTime &t = w.time;
    double out = 0;
    if (unit == QLatin1String("DD") || unit == QLatin1String("DDD") || unit == QLatin1String("J"))
        out = toDayCount(d);
    else if (unit == QLatin1String("MM") || unit == QLatin1String("MON") || unit == QLatin1String("MONTH"))
        out = toDayCount(QDate(d.year(), d.month(), 1));
    else if (unit == QLatin1String("YYYY") || unit == QLatin1String("YY") || unit == QLatin1String("YEAR") || unit == QLatin1String("Y"))
        out = toDayCount(QDate(d.year(), 1, 1));
    else if (unit == QLatin1String("HH") || unit == QLatin1String("HH24"))
        out = toDayCount(d, QTime(t.hour(), 0));
    else if (unit == QLatin1String("MI"))
        out = toDayCount(d, QTime(t.hour(), t.minute()));
    else {
        sqlite3_result_error(ctx, "ORA-01899: bad precision specifier", -1);
        return;
    }
    sqlite3_result_double(ctx, out);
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
        resultText(ctx, oracleText(argv[0]));
        return;
    }
    const QString format = textOf(argv[1]);
    const auto value = numberOf(argv[0]);
    if (!value) {
        sqlite3_result_error(ctx, kInvalidNumber, -1);
        return;
    }
    bool ok = false;
    const QString out = isNumberFormat(format) ? formatNumber(*value, format, &ok) : formatDate(*value, format, &ok);
    if (!ok) {
        sqlite3_result_error(ctx, "ORA-01821: date format not recognized", -1);
        return;
    }
    resultText(ctx, out);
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
    const auto day = parseDate(oracleText(argv[0]), format, &error);
    if (!day) {
        resultError(ctx, error);
        return;
    }
    sqlite3_result_double(ctx, *day);
}

void fnDateText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto value = numberOf(argv[0]);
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
        resultText(ctx, oracleText(argv[0]).toUpper());
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, oracleText(argv[0]).toLower());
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

constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
constexpr int kVolatile = SQLITE_UTF8 | SQLITE_INNOCUOUS;

const FunctionDef kFunctions[] = {
    {"DECODE", -1, kPure, fnDecode},
    {"NVL", 2, kPure, fnNvl},
    {"TRUNC", 1, kPure, fnTrunc},
    {"TRUNC", 2, kPure, fnTrunc},
    {"TO_CHAR", 1, kPure, fnToChar},
    {"TO_CHAR", 2, kPure, fnToChar},
    // Without a format it reads the session's date format, which can change.
    {"TO_DATE", 1, kVolatile, fnToDate},
    // Oracle's default for parts the format omits is the current month.
    {"TO_DATE", 2, kVolatile, fnToDate},
    {"ROMANEIO__DATE_TEXT", 1, kVolatile, fnDateText},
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
    // Oracle's LIKE tells upper from lower case.
    checkRegistration(db, sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr), "LIKE");
}

} // namespace romaneio::server::detail
