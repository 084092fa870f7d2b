// What a failed ODBC call said, as the library's DatabaseError: the server's
// text first, so that an Oracle error number opens the message, and a lost
// connection said in so many words.

#include "odbc_diagnostics.h"

#include "backend.h"

#include "romaneio/server/connection_loss.h"

#include <QStringList>

#include <iterator>
#include <optional>

namespace romaneio::data::detail {

namespace {

// The driver's vendor tags ("[unixODBC][Oracle][ODBC][Ora]") stand before
// the server's own text; the text comes first in the message, so that an
// Oracle error number opens it, and the tags follow with the SQLSTATE.
QString withoutTags(QString text, QString *tags)
{
    while (text.startsWith(QLatin1Char('['))) {
        const int end = int(text.indexOf(QLatin1Char(']')));
        if (end < 0)
            break;
        *tags += text.left(end + 1);
        text.remove(0, end + 1);
    }
    return text.trimmed();
}

// The driver's own word on whether the connection is gone, where it gives
// one. Asked after the failure's records are read: the call clears the
// connection's own.
std::optional<bool> driverSaysDead(SQLHDBC dbc)
{
    if (!dbc)
        return std::nullopt;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return std::nullopt;
    return dead == SQL_CD_TRUE;
}

// A driver's own words for a server that went away, where its connection
// attribute lags behind: PostgreSQL's driver still calls the connection
// alive after a server stopped between two statements (until a later call
// goes through another path), and its client library says so in these words,
// with SQLSTATE HY000 or the server's 57P01/57P02 (shutdown, crash).
bool driverNamesLoss(const QString &state, const QString &text)
{
    if (state == QLatin1String("57P01") || state == QLatin1String("57P02"))
        return true;
    return text.contains(QLatin1String("server closed the connection unexpectedly"))
           || text.contains(QLatin1String("no connection to the server"));
}

bool isConnectionLoss(const FailedCall &failed, const QString &state, int native, const QString &text)
{
    // A connection that was never made was not lost: a wrong password or a
    // server that is not there is a failed login, whatever its SQLSTATE.
    if (failed.call == Call::Connect)
        return false;
    // Oracle's numbers for a session that ended under the client are the
    // server's one list.
    if ((failed.dialect == Dialect::Oracle && server::isConnectionLossError(native))
        || server::mentionsConnectionLoss(text))
        return true;
    if (const std::optional<bool> dead = driverSaysDead(failed.connection))
        return *dead || driverNamesLoss(state, text);
    // Class 08 is ODBC's connection exception; 08001 and 08004 are refusals
    // to connect, which a session already made never meets.
    return state.startsWith(QLatin1String("08")) && state != QLatin1String("08001")
           && state != QLatin1String("08004");
}

// What the user is told first; the driver's records follow.
QString leadFor(Call call, bool lost, const QString &state)
{
    if (lost) {
        switch (call) {
        case Call::Commit:
            return QStringLiteral("The connection to the database was lost while the transaction was being "
                                  "committed: whether its work was written is not known.");
        case Call::Rollback:
            return QStringLiteral("The connection to the database was lost while the transaction was being rolled "
                                  "back; the server undoes the work of a session it has lost.");
        default:
            return QStringLiteral("The connection to the database was lost; nothing more was read or written.");
        }
    }
    if (call == Call::Connect && (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("28"))))
        return QStringLiteral("Could not connect to the database.");
    return QString();
}

} // namespace

void raiseDiagnostics(const FailedCall &failed)
{
    const Dialect dialect = failed.dialect;
    QStringList parts;
    QString firstState;
    int firstNative = 0;
    for (SQLSMALLINT rec = 1;; ++rec) {
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        QString st, raw;
        if (narrowUtf8(dialect)) {
            SQLCHAR state[6] = {};
            SQLCHAR text[4096] = {};
            if (!SQL_SUCCEEDED(SQLGetDiagRec(failed.type, failed.handle, rec, state, &native, text,
                                             SQLSMALLINT(std::size(text)), &len)))
                break;
            st = QString::fromLatin1(reinterpret_cast<const char *>(state), 5);
            raw = QString::fromUtf8(reinterpret_cast<const char *>(text),
                                    qstrnlen(reinterpret_cast<const char *>(text), std::size(text) - 1));
        } else {
            SQLWCHAR state[6] = {};
            SQLWCHAR text[2048] = {};
            if (!SQL_SUCCEEDED(SQLGetDiagRecW(failed.type, failed.handle, rec, state, &native, text,
                                              SQLSMALLINT(std::size(text)), &len)))
                break;
            st = fromWide(state, 5);
            raw = fromWideBuffer(text, len);
        }
        QString tags;
        QString message = withoutTags(raw, &tags);
        if (dialect == Dialect::Sqlite)
            message = detail::oracleErrorText(message);
        if (rec == 1) {
            firstState = st;
            firstNative = int(native);
        }
        parts.append(QStringLiteral("%1\n(SQLSTATE %2%3%4)")
                         .arg(message, st, tags.isEmpty() ? QString() : QStringLiteral(", "), tags));
    }
    QString text = parts.isEmpty() ? QStringLiteral("The ODBC driver failed without saying why")
                                   : parts.join(QLatin1Char('\n'));
    FailedCall asked = failed;
    if (!asked.connection && asked.type == SQL_HANDLE_DBC)
        asked.connection = static_cast<SQLHDBC>(asked.handle);
    const bool lost = isConnectionLoss(asked, firstState, firstNative, text);
    const int code = detail::oracleErrorCode(text, dialect == Dialect::Oracle && firstNative ? firstNative : 0);
    const QString lead = leadFor(failed.call, lost, firstState);
    if (!lead.isEmpty())
        text = lead + QLatin1Char('\n') + text;
    throw DatabaseError(text, code, lost ? DatabaseError::Session::Lost : DatabaseError::Session::Alive);
}

void check(SQLRETURN rc, const FailedCall &failed)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        raiseDiagnostics(failed);
}

} // namespace romaneio::data::detail
