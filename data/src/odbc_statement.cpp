// Binding and preparing for the odbc driver: each value bound with the C and
// SQL types its server compares as Oracle would, and the library's named
// parameters turned into Oracle's "?" markers.

#include "odbc_statement.h"

#include "sql_lexer.h"

#include "romaneio/server/day_count.h"

#include <limits>

namespace romaneio::data::detail {

namespace {

FieldType typeOfValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: return FieldType::Float;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Bool: return FieldType::Integer;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::String;
    }
}

} // namespace

namespace {

// A comment Oracle's driver gets as written: an optimizer hint, or the
// program tag ("/*PRG #7852*/") the statements carry for the DBA.
bool keptComment(QStringView comment)
{
    return comment.startsWith(QLatin1String("/*+")) || comment.startsWith(QLatin1String("/*PRG"));
}

} // namespace

Plan oraclePlan(const QString &sql, const std::vector<const Param *> &params)
{
    detail::SqliteStatement out;
    for (const detail::Token &t : detail::tokenize(sql)) {
        // Drivers that count "?" markers without skipping comments have
        // miscounted them behind a "--" comment holding an apostrophe
        // (ORA-01008): no comment goes to the driver but hints and tags.
        // A comment still parts what it stood between.
        if (t.kind == detail::TokenKind::LineComment
            || (t.kind == detail::TokenKind::BlockComment && !keptComment(QStringView(sql).mid(t.pos, t.len)))) {
            out.sql += t.kind == detail::TokenKind::LineComment ? QLatin1Char('\n') : QLatin1Char(' ');
            continue;
        }
        if (t.kind == detail::TokenKind::Param) {
            const QStringView name = QStringView(sql).mid(t.pos + 1, t.len - 1);
            int index = -1;
            for (size_t i = 0; i < params.size(); ++i) {
                if (QStringView(params[i]->name()).compare(name, Qt::CaseInsensitive) == 0) {
                    index = int(i);
                    break;
                }
            }
            if (index < 0)
                throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
            out.binds.push_back(detail::BindSource{index, QVariant()});
            out.sql += QLatin1Char('?');
        } else if (t.kind == detail::TokenKind::DoubleColon) {
            out.sql += QLatin1Char(':');
        } else {
            out.sql += QStringView(sql).mid(t.pos, t.len);
        }
    }
    Plan plan;
    plan.statements.push_back(std::move(out));
    return plan;
}

void OdbcSession::check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, Call call)
{
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return;
    try {
        raiseDiagnostics(FailedCall{type, handle, m_dialect, m_dbc, call});
    } catch (const DatabaseError &e) {
        if (e.connectionLost() && !m_lost)
            m_lost.emplace(e);
        throw;
    }
}

OdbcStatement::OdbcStatement(std::shared_ptr<OdbcSession> session, const QString &sql)
    : m_session(std::move(session))
{
    m_session->refuseIfLost();
    m_session->check(SQLAllocHandle(SQL_HANDLE_STMT, m_session->handle(), &m_stmt), SQL_HANDLE_DBC,
                     m_session->handle());
    QString text = sql;
    SQLRETURN rc;
    if (narrowUtf8(dialect())) {
        QByteArray utf8 = sql.toUtf8();
        rc = SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR *>(utf8.data()), SQLINTEGER(utf8.size()));
    } else {
        rc = SQLPrepareW(m_stmt, wide(text), SQLINTEGER(text.size()));
    }
    if (!SQL_SUCCEEDED(rc)) {
        try {
            check(rc);
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
            throw;
        }
    }
}

SQLSMALLINT OdbcStatement::resultColumns()
{
    if (!m_columns) {
        SQLSMALLINT n = 0;
        check(SQLNumResultCols(m_stmt, &n));
        m_columns = n;
    }
    return *m_columns;
}

void OdbcStatement::bind(const detail::SqliteStatement &st, const std::vector<const Param *> &params)
{
    SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
    m_buffers.clear();
    m_buffers.resize(st.binds.size());   // never resized again until the next binding
    for (size_t i = 0; i < st.binds.size(); ++i) {
        const detail::BindSource &src = st.binds[i];
        if (src.param >= 0) {
            const Param *p = params.at(size_t(src.param));
            bindValue(SQLUSMALLINT(i + 1), p->dataType(), p->value(), m_buffers[i]);
        } else {
            bindValue(SQLUSMALLINT(i + 1), FieldType::Unknown, src.literal, m_buffers[i]);
        }
    }
}

void OdbcStatement::bindValue(SQLUSMALLINT pos, FieldType type, const QVariant &v, Buffer &b)
{
    SQLRETURN rc;
    if (type == FieldType::Unknown)
        type = typeOfValue(v);
    if (v.isNull() || (type == FieldType::String && v.toString().isEmpty())) {
        // Oracle holds no empty text: an empty string is NULL.
        b.indicator = SQL_NULL_DATA;
        rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0,
                              &b.indicator);
    } else if (type == FieldType::Float) {
        // Oracle's driver takes SQL_DOUBLE for BINARY_DOUBLE, which would
        // turn a NUMBER column into binary floating point to compare it;
        // SQL_FLOAT is its NUMBER.
        b.number = v.toDouble();
        rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_DOUBLE,
                              dialect() == Dialect::Oracle ? SQL_FLOAT : SQL_DOUBLE, 15, 0, &b.number, 0, nullptr);
    } else if (type == FieldType::Integer) {
        const qint64 n = v.toLongLong();
        if (n >= std::numeric_limits<SQLINTEGER>::min() && n <= std::numeric_limits<SQLINTEGER>::max()) {
            b.small = SQLINTEGER(n);
            rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &b.small, 0,
                                  nullptr);
        } else if (dialect() == Dialect::Sqlite) {
            b.big = n;
            rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &b.big, 0,
                                  nullptr);
        } else {
            // Oracle's driver has no 64-bit integers: the digits go as text.
            b.text = QString::number(n);
            b.indicator = SQLLEN(b.text.size() * 2);
            rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_DECIMAL, 38, 0,
                                  wide(b.text), b.indicator, &b.indicator);
        }
    } else if (type == FieldType::Date || type == FieldType::DateTime) {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        rc = bindDate(pos, dt, type == FieldType::Date, b);
    } else if (type == FieldType::Blob) {
        b.bytes = v.toByteArray();
        b.indicator = SQLLEN(b.bytes.size());
        rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                              SQLULEN(qMax<qsizetype>(1, b.bytes.size())), 0, b.bytes.data(), b.indicator,
                              &b.indicator);
    } else {
        b.text = v.toString();
        b.indicator = SQLLEN(b.text.size() * 2);
        rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_WCHAR,
                              b.text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR, SQLULEN(b.text.size()), 0,
                              wide(b.text), b.indicator, &b.indicator);
    }
    check(rc);
}

// The embedded server keeps dates as day counts, and gets them as such.
// Oracle gets a date without time as SQL_TYPE_DATE, which its driver
// binds as an Oracle DATE: compared with a DATE column as it is, on the
// column's index. A date with a time of day needs SQL_TYPE_TIMESTAMP,
// which the driver binds as DATE only with "Bind TIMESTAMP as DATE".
SQLRETURN OdbcStatement::bindDate(SQLUSMALLINT pos, const QDateTime &dt, bool dateOnly, Buffer &b)
{
    if (dialect() == Dialect::Sqlite) {
        b.number = server::toDayCount(dt);
        return SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &b.number, 0,
                                nullptr);
    }
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (dateOnly || t == QTime(0, 0)) {
        b.date.year = SQLSMALLINT(d.year());
        b.date.month = SQLUSMALLINT(d.month());
        b.date.day = SQLUSMALLINT(d.day());
        return SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &b.date, 0,
                                nullptr);
    }
    b.stamp.year = SQLSMALLINT(d.year());
    b.stamp.month = SQLUSMALLINT(d.month());
    b.stamp.day = SQLUSMALLINT(d.day());
    b.stamp.hour = SQLUSMALLINT(t.hour());
    b.stamp.minute = SQLUSMALLINT(t.minute());
    b.stamp.second = SQLUSMALLINT(t.second());
    // Milliseconds travel as the fraction's first three digits (a TIMESTAMP
    // keeps them); whole seconds go as before, the DATE's own precision.
    b.stamp.fraction = SQLUINTEGER(t.msec()) * 1000000u;
    const bool fraction = t.msec() != 0;
    return SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                            fraction ? 23 : 19, fraction ? 3 : 0, &b.stamp, 0, nullptr);
}

} // namespace romaneio::data::detail
