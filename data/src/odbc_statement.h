#pragma once
// One statement of the odbc driver as it goes to the driver: prepared once,
// bound and executed as often as its text is asked for, and kept for reuse
// in a statement cache. Apart from the cursor, which reads what a statement
// returns, and from the backend, which decides what text each statement has.

#include "odbc_diagnostics.h"
#include "oracle_rewrite.h"
#include "statement_cache.h"

#include "romaneio/data/query.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace romaneio::data::detail {

// One statement as it goes to the driver, with the source of each "?".
using Plan = detail::SqlitePlan;

// Oracle's plan: the library's text with each named parameter turned into a
// "?" bound from that parameter, and its comments left out but optimizer
// hints and "/*PRG ...*/" tags.
Plan oraclePlan(const QString &sql, const std::vector<const Param *> &params);

// The connection as its statements see it: the handle, the dialect spoken on
// it, and the first failure that found it gone. Once it is lost nothing more
// goes to the driver: every later call says so again instead.
class OdbcSession
{
public:
    OdbcSession(SQLHDBC dbc, Dialect dialect) : m_dbc(dbc), m_dialect(dialect) {}

    SQLHDBC handle() const { return m_dbc; }
    Dialect dialect() const { return m_dialect; }

    // Raises a failed call's diagnostics, remembering a lost connection.
    void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, Call call = Call::Session);
    void refuseIfLost() const
    {
        if (m_lost)
            throw *m_lost;
    }

private:
    SQLHDBC m_dbc;
    Dialect m_dialect;
    std::optional<DatabaseError> m_lost;
};

// A statement prepared once and executed as often as its text is asked for.
// The buffers of the bound values live until the next binding, as ODBC reads
// them at every execution (a rewound cursor executes again).
class OdbcStatement
{
public:
    OdbcStatement(std::shared_ptr<OdbcSession> session, const QString &sql);
    ~OdbcStatement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
    OdbcStatement(const OdbcStatement &) = delete;
    OdbcStatement &operator=(const OdbcStatement &) = delete;

    SQLHSTMT handle() const { return m_stmt; }
    Dialect dialect() const { return m_session->dialect(); }
    OdbcSession &session() const { return *m_session; }
    void check(SQLRETURN rc) const { m_session->check(rc, SQL_HANDLE_STMT, m_stmt); }

    void bind(const detail::SqliteStatement &st, const std::vector<const Param *> &params);

    void execute()
    {
        m_session->refuseIfLost();
        check(SQLExecute(m_stmt));
    }
    void closeCursor() { SQLFreeStmt(m_stmt, SQL_CLOSE); }

    // The number of columns its result has, asked of the driver before the
    // statement first runs (a statement that returns no rows must change
    // nothing when it is opened) and remembered: some drivers (PostgreSQL's,
    // with its default settings) no longer describe a statement whose
    // earlier result was closed until it runs again.
    SQLSMALLINT resultColumns();

private:
    struct Buffer
    {
        QString text;
        QByteArray bytes;
        double number = 0;
        qint64 big = 0;
        SQLINTEGER small = 0;
        SQL_DATE_STRUCT date{};
        SQL_TIMESTAMP_STRUCT stamp{};
        SQLLEN indicator = 0;
    };

    void bindValue(SQLUSMALLINT pos, FieldType type, const QVariant &v, Buffer &b);
    SQLRETURN bindDate(SQLUSMALLINT pos, const QDateTime &dt, bool dateOnly, Buffer &b);

    std::shared_ptr<OdbcSession> m_session;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    std::optional<SQLSMALLINT> m_columns;
    std::vector<Buffer> m_buffers;
};

using OdbcStatementCache = detail::StatementCache<std::unique_ptr<OdbcStatement>>;

} // namespace romaneio::data::detail
