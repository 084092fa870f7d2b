#pragma once
// The odbc driver's text at the driver manager's edge: strings to and from
// SQLWCHAR, which server gets narrow UTF-8 calls instead of wide ones, and a
// failed call's diagnostic records turned into one DatabaseError. Apart from
// the statement, the cursor and the connection because all three make calls
// and read their failures the same way.

#include "romaneio/data/database.h"

#include <QString>
#include <sql.h>
#include <sqlext.h>

#include <cstddef>

namespace romaneio::data::detail {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR must be UTF-16");

enum class Dialect { Oracle, Sqlite };

inline SQLWCHAR *wide(const QString &s)
{
    return reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(reinterpret_cast<const char16_t *>(s.utf16())));
}

inline QString fromWide(const SQLWCHAR *p, qsizetype chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), chars);
}

// Text a driver wrote into a buffer of `capacity` characters, of which it
// says `reported` are filled. Some count UTF-8 bytes instead of characters:
// the text ends at its terminating zero all the same.
template <size_t capacity>
QString fromWideBuffer(const SQLWCHAR (&buffer)[capacity], qsizetype reported)
{
    qsizetype chars = 0;
    while (chars < qsizetype(capacity) - 1 && chars < reported && buffer[chars])
        ++chars;
    return fromWide(buffer, chars);
}

// Debian's SQLite ODBC driver has no wide-character entry points: unixODBC
// turns every wide call into a narrow one with the encoding of the process's
// locale, which a host without a UTF-8 locale (a plain C program) leaves at
// ASCII, and accented letters reach SQLite as bytes that are no UTF-8. So
// with that driver the text that goes through the driver manager (statement
// text, column names, messages, the connection string) is UTF-8 in narrow
// calls, which the manager passes on as it is. Parameters and results go as
// SQL_C_WCHAR, which the driver converts itself, on both dialects. Oracle's
// driver is a Unicode one: it gets the wide calls.
inline bool narrowUtf8(Dialect dialect)
{
    return dialect == Dialect::Sqlite;
}

// What a failed call was doing: the same diagnostics mean another thing to
// the user at connect time, in a session, and as a transaction ends.
enum class Call { Session, Connect, Commit, Rollback };

// Where a failure's diagnostic records are, and the connection to ask
// whether it is still there (the handle itself for SQL_HANDLE_DBC). The
// records are read before anything else is asked of the driver: the driver
// manager clears a handle's records on its next call.
struct FailedCall
{
    SQLSMALLINT type;
    SQLHANDLE handle;
    Dialect dialect;
    SQLHDBC connection = SQL_NULL_HDBC;
    Call call = Call::Session;
};

// The records as one DatabaseError, marked as a lost connection where the
// driver says the connection is dead (SQL_ATTR_CONNECTION_DEAD) or, where it
// cannot say, where the SQLSTATE or Oracle's number says so.
[[noreturn]] void raiseDiagnostics(const FailedCall &failed);
void check(SQLRETURN rc, const FailedCall &failed);

inline void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, Dialect dialect)
{
    check(rc, FailedCall{type, handle, dialect});
}

} // namespace romaneio::data::detail
