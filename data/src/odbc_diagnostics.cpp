// What a failed ODBC call said, as the library's DatabaseError: the server's
// text first, so that an Oracle error number opens the message, and a lost
// connection said in so many words.

#include "odbc_diagnostics.h"

#include "backend.h"

#include "romaneio/server/connection_loss.h"

#include <QStringList>

#include <iterator>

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

bool isConnectionLoss(const QString &state, int native)
{
    // Class 08 is ODBC's connection exception; Oracle's own numbers for a
    // session that ended under the client are the server's one list.
    return state.startsWith(QLatin1String("08")) || server::isConnectionLossError(native);
}

} // namespace

[[noreturn]] void raiseDiagnostics(SQLSMALLINT type, SQLHANDLE handle, Dialect dialect)
{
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
            if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, rec, state, &native, text, SQLSMALLINT(std::size(text)),
                                             &len)))
                break;
            st = QString::fromLatin1(reinterpret_cast<const char *>(state), 5);
            raw = QString::fromUtf8(reinterpret_cast<const char *>(text),
                                    qstrnlen(reinterpret_cast<const char *>(text), std::size(text) - 1));
        } else {
            SQLWCHAR state[6] = {};
            SQLWCHAR text[2048] = {};
            if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, rec, state, &native, text, SQLSMALLINT(std::size(text)),
                                              &len)))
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
    if (parts.isEmpty())
        throw DatabaseError(QStringLiteral("The ODBC driver failed without saying why"));
    QString text = parts.join(QLatin1Char('\n'));
    if (isConnectionLoss(firstState, firstNative))
        text = QStringLiteral("The connection to the database was lost; nothing more was read or written.\n") + text;
    const int code = detail::oracleErrorCode(text, dialect == Dialect::Oracle && firstNative ? firstNative : 0);
    throw DatabaseError(text, code);
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, Dialect dialect)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        raiseDiagnostics(type, handle, dialect);
}

} // namespace romaneio::data::detail
