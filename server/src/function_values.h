#pragma once
// Reading arguments and setting results of the server's SQLite functions:
// text travels as UTF-8 both ways, and each function's user data is the
// connection's session.

#include "oracle_numbers.h"
#include "session.h"

#include <romaneio/server/embedded_server.h>

#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <optional>

namespace romaneio::server::detail {

// The flags of the server's function registrations: a pure function gives
// the same result for the same arguments; a volatile one (SYSDATE) does not.
constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
constexpr int kVolatile = SQLITE_UTF8 | SQLITE_INNOCUOUS;

inline Session *sessionOf(sqlite3_context *ctx)
{
    return static_cast<Session *>(sqlite3_user_data(ctx));
}

inline QString textOf(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Oracle holds no empty text: an empty result is NULL.
inline void resultText(sqlite3_context *ctx, const QString &s)
{
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

inline void resultError(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

inline bool isNumeric(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// NULL, or text that is empty (which Oracle cannot hold): both are NULL.
inline bool isNullish(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_NULL || (t == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

// A number, reading text with the session's decimal character as Oracle's
// implicit conversion does; nullopt for text that is no number (the caller
// raises invalidNumberMessage).
inline std::optional<double> numberOf(sqlite3_context *ctx, sqlite3_value *v)
{
    if (isNumeric(v))
        return sqlite3_value_double(v);
    return parseNumber(textOf(v), sessionOf(ctx)->decimalChar);
}

// The text of any value as Oracle converts it: numbers with the session's
// decimal character.
inline QString oracleText(sqlite3_context *ctx, sqlite3_value *v)
{
    if (isNumeric(v))
        return numberText(sqlite3_value_double(v), sessionOf(ctx)->decimalChar);
    return textOf(v);
}

inline void invalidNumber(sqlite3_context *ctx, sqlite3_value *v)
{
    resultError(ctx, invalidNumberMessage(textOf(v)));
}

inline void resultNumber(sqlite3_context *ctx, double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 9e15)
        sqlite3_result_int64(ctx, sqlite3_int64(v));
    else
        sqlite3_result_double(ctx, v);
}

// One of the server's SQLite functions: name, argument count (-1: any), flags
// and body. Each table of them is registered with the session as user data.
struct FunctionDef
{
    const char *name;
    int nArg;
    int flags;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

// A connection missing one of its functions would fail later, in the middle
// of some statement, with a misleading "invalid identifier": refuse it now.
inline void checkRegistration(sqlite3 *db, int rc, const char *name)
{
    if (rc != SQLITE_OK)
        throw ServerError(QStringLiteral("Não foi possível registrar a função %1 do servidor: %2")
                              .arg(QLatin1String(name), QString::fromUtf8(sqlite3_errmsg(db)))
                              .toStdString());
}

template <std::size_t N>
void registerFunctions(sqlite3 *db, Session *session, const FunctionDef (&defs)[N])
{
    for (const FunctionDef &f : defs)
        checkRegistration(
            db, sqlite3_create_function_v2(db, f.name, f.nArg, f.flags, session, f.fn, nullptr, nullptr, nullptr),
            f.name);
}

} // namespace romaneio::server::detail
