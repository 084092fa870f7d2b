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
#include <vector>

namespace romaneio::data::detail {

// One statement as it goes to the driver, with the source of each "?".
using Plan = detail::SqlitePlan;

// Oracle's plan: the library's text with each named parameter turned into a
// "?" bound from that parameter.
Plan oraclePlan(const QString &sql, const std::vector<const Param *> &params);

// A statement prepared once and executed as often as its text is asked for.
// The buffers of the bound values live until the next binding, as ODBC reads
// them at every execution (a rewound cursor executes again).
class OdbcStatement
{
public:
    OdbcStatement(SQLHDBC dbc, const QString &sql, Dialect dialect);
    ~OdbcStatement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
    OdbcStatement(const OdbcStatement &) = delete;
    OdbcStatement &operator=(const OdbcStatement &) = delete;

    SQLHSTMT handle() const { return m_stmt; }
    Dialect dialect() const { return m_dialect; }

    void bind(const detail::SqliteStatement &st, const std::vector<const Param *> &params);

    void execute()
    {
        const SQLRETURN rc = SQLExecute(m_stmt);
        check(rc, SQL_HANDLE_STMT, m_stmt, m_dialect);
    }
    void closeCursor() { SQLFreeStmt(m_stmt, SQL_CLOSE); }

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

    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    Dialect m_dialect;
    std::vector<Buffer> m_buffers;
};

using OdbcStatementCache = detail::StatementCache<std::unique_ptr<OdbcStatement>>;

} // namespace romaneio::data::detail
