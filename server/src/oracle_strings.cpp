// Oracle's character functions. They count characters, not bytes; a number
// given where text is expected is written as Oracle writes it (the session's
// decimal character); an empty result is NULL, and so is an empty argument,
// since Oracle holds no empty text. Positions and lengths given as decimals
// are truncated, as Oracle does.

#include "function_values.h"
#include "session.h"

#include <sqlite3.h>

#include <QList>
#include <QString>

#include <cmath>
#include <optional>

namespace romaneio::server::detail {

namespace {

using Chars = QList<uint>;

std::optional<QString> textArg(sqlite3_context *ctx, sqlite3_value *v)
{
    if (isNullish(v))
        return std::nullopt;
    return oracleText(ctx, v);
}

QString fromChars(const Chars &c, qsizetype from, qsizetype n)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(c.constData() + from), n);
}

// An integer argument; false (and an error set) for text that is no number.
bool intArg(sqlite3_context *ctx, sqlite3_value *v, qint64 *out)
{
    const auto n = numberOf(ctx, v);
    if (!n) {
        invalidNumber(ctx, v);
        return false;
    }
    *out = qint64(std::trunc(std::clamp(*n, -9e15, 9e15)));
    return true;
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNullish(argv[i]))
            return true;
    return false;
}

void fnLength(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto s = textArg(ctx, argv[0]);
    if (!s)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, s->toUcs4().size());
}

// SUBSTR(s, position [, length]): position 0 counts as 1, a negative one
// counts from the end; a length below 1 gives NULL.
void fnSubstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Chars c = oracleText(ctx, argv[0]).toUcs4();
    qint64 pos = 0, len = c.size();
    if (!intArg(ctx, argv[1], &pos) || (argc > 2 && !intArg(ctx, argv[2], &len)))
        return;
    const qint64 n = c.size();
    qint64 start = pos > 0 ? pos - 1 : pos == 0 ? 0 : n + pos;
    if (start < 0 || start >= n || len < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, fromChars(c, start, std::min(len, n - start)));
}

// INSTR(s, sub [, position [, occurrence]]): a negative position searches
// backwards from that many characters before the end.
void fnInstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Chars c = oracleText(ctx, argv[0]).toUcs4();
    const Chars sub = oracleText(ctx, argv[1]).toUcs4();
    qint64 pos = 1, occurrence = 1;
    if ((argc > 2 && !intArg(ctx, argv[2], &pos)) || (argc > 3 && !intArg(ctx, argv[3], &occurrence)))
        return;
    if (pos == 0) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    if (occurrence < 1) {
        resultError(ctx, QStringLiteral("ORA-01428: argument '%1' is out of range").arg(occurrence));
        return;
    }
    const qint64 n = c.size(), m = sub.size();
    auto matchesAt = [&](qint64 i) {
        for (qint64 k = 0; k < m; ++k)
            if (c[i + k] != sub[k])
                return false;
        return true;
    };
    qint64 found = 0;
    if (pos > 0) {
        for (qint64 i = pos - 1; i + m <= n; ++i)
            if (matchesAt(i) && ++found == occurrence) {
                sqlite3_result_int64(ctx, i + 1);
                return;
            }
    } else {
        for (qint64 i = std::min(n + pos, n - m); i >= 0; --i)
            if (matchesAt(i) && ++found == occurrence) {
                sqlite3_result_int64(ctx, i + 1);
                return;
            }
    }
    sqlite3_result_int(ctx, 0);
}

// LPAD/RPAD(s, n [, pad]): the result is exactly n characters, s cut when
// longer.
void pad(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool left)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Chars c = oracleText(ctx, argv[0]).toUcs4();
    const Chars with = argc > 2 ? oracleText(ctx, argv[2]).toUcs4() : Chars{uint(' ')};
    qint64 n = 0;
    if (!intArg(ctx, argv[1], &n))
        return;
    if (n < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    if (n <= c.size()) {
        resultText(ctx, fromChars(c, 0, n));
        return;
    }
    Chars filler;
    for (qint64 i = 0; i < n - c.size(); ++i)
        filler.append(with[i % with.size()]);
    resultText(ctx, left ? fromChars(filler, 0, filler.size()) + fromChars(c, 0, c.size())
                         : fromChars(c, 0, c.size()) + fromChars(filler, 0, filler.size()));
}

void fnLpad(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    pad(ctx, argc, argv, true);
}

void fnRpad(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    pad(ctx, argc, argv, false);
}

// REPLACE(s, search [, replacement]): no replacement removes the search text;
// a NULL search leaves s as it is.
void fnReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto s = textArg(ctx, argv[0]);
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto search = textArg(ctx, argv[1]);
    if (!search) {
        resultText(ctx, *s);
        return;
    }
    const auto by = argc > 2 ? textArg(ctx, argv[2]) : std::nullopt;
    QString out = *s;
    resultText(ctx, out.replace(*search, by.value_or(QString())));
}

// Takes off characters of `set` from the chosen ends.
QString trimmed(const QString &s, const Chars &set, bool leading, bool trailing)
{
    const Chars c = s.toUcs4();
    qsizetype b = 0, e = c.size();
    if (leading)
        while (b < e && set.contains(c[b]))
            ++b;
    if (trailing)
        while (e > b && set.contains(c[e - 1]))
            --e;
    return fromChars(c, b, e - b);
}

void trimWith(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool leading, bool trailing)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Chars set = argc > 1 ? oracleText(ctx, argv[1]).toUcs4() : Chars{uint(' ')};
    resultText(ctx, trimmed(oracleText(ctx, argv[0]), set, leading, trailing));
}

void fnTrim(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    trimWith(ctx, argc, argv, true, true);
}

void fnLtrim(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    trimWith(ctx, argc, argv, true, false);
}

void fnRtrim(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    trimWith(ctx, argc, argv, false, true);
}

// SQLite's TRIM(s, set) is not Oracle's: its TRIM takes FROM.
void fnTrimTwo(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_error(ctx, "ORA-00907: missing right parenthesis (TRIM takes one argument or "
                              "[LEADING|TRAILING|BOTH] c FROM s)", -1);
}

// ROMANEIO__TRIM(ends, character, s) is what TRIM([LEADING|TRAILING|BOTH]
// [c] FROM s) becomes: ends is 'L', 'T' or 'B'; the character must be one.
void fnTrimFrom(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNullish(argv[1]) || isNullish(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const Chars set = oracleText(ctx, argv[1]).toUcs4();
    if (set.size() != 1) {
        sqlite3_result_error(ctx, "ORA-30001: trim set should have only one character", -1);
        return;
    }
    const QString ends = textOf(argv[0]);
    resultText(ctx, trimmed(oracleText(ctx, argv[2]), set, ends != QLatin1String("T"), ends != QLatin1String("L")));
}

// What a || chain becomes: NULL operands count as empty text, numbers are
// written as Oracle writes them, and an empty result is NULL.
void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QString out;
    for (int i = 0; i < argc; ++i)
        if (!isNullish(argv[i]))
            out += oracleText(ctx, argv[i]);
    resultText(ctx, out);
}


const FunctionDef kStringFunctions[] = {
    {"LENGTH", 1, kPure, fnLength},
    {"SUBSTR", 2, kPure, fnSubstr},
    {"SUBSTR", 3, kPure, fnSubstr},
    {"INSTR", 2, kPure, fnInstr},
    {"INSTR", 3, kPure, fnInstr},
    {"INSTR", 4, kPure, fnInstr},
    {"LPAD", 2, kPure, fnLpad},
    {"LPAD", 3, kPure, fnLpad},
    {"RPAD", 2, kPure, fnRpad},
    {"RPAD", 3, kPure, fnRpad},
    {"REPLACE", 2, kPure, fnReplace},
    {"REPLACE", 3, kPure, fnReplace},
    {"TRIM", 1, kPure, fnTrim},
    {"TRIM", 2, kPure, fnTrimTwo},
    {"LTRIM", 1, kPure, fnLtrim},
    {"LTRIM", 2, kPure, fnLtrim},
    {"RTRIM", 1, kPure, fnRtrim},
    {"RTRIM", 2, kPure, fnRtrim},
    {"ROMANEIO__TRIM", 3, kPure, fnTrimFrom},
    {"CONCAT", 2, kPure, fnConcat},
    {"ROMANEIO__CONCAT", -1, kPure, fnConcat},
};

} // namespace

void registerStringFunctions(sqlite3 *db, Session *session)
{
    registerFunctions(db, session, kStringFunctions);
}

} // namespace romaneio::server::detail
