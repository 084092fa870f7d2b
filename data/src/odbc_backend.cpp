// The "odbc" driver: Oracle (or any ODBC source) through unixODBC. The SQL is
// Oracle's own and goes out as written; only the named parameters become "?"
// markers, bound with SQLBindParameter, and "::" becomes ":".

#include "backend.h"
#include "sql_lexer.h"

#include <QDateTime>
#include <sql.h>
#include <sqlext.h>

namespace romaneio::data {

namespace {

QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QStringList parts;
    for (SQLSMALLINT rec = 1;; ++rec) {
        SQLCHAR state[8] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[1024] = {};
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLGetDiagRec(type, handle, rec, state, &native, text, sizeof text, &len);
        if (!SQL_SUCCEEDED(rc))
            break;
        parts.append(QString::fromUtf8(reinterpret_cast<const char *>(text)));
    }
    return parts.isEmpty() ? QStringLiteral("ODBC error") : parts.join(QLatin1Char('\n'));
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw DatabaseError(diagnostics(type, handle));
}

struct Marked
{
    QByteArray sql;
    std::vector<int> params;   // query parameter index per "?"
};

Marked markParams(const QString &sql, const std::vector<const Param *> &params)
{
    Marked out;
    QString text;
    for (const detail::Token &t : detail::tokenize(sql)) {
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
            out.params.push_back(index);
            text += QLatin1Char('?');
        } else if (t.kind == detail::TokenKind::DoubleColon) {
            text += QLatin1Char(':');
        } else {
            text += QStringView(sql).mid(t.pos, t.len);
        }
    }
    out.sql = text.toUtf8();
    return out;
}

// A prepared statement with its bound parameter buffers, which must outlive
// every execution.
class OdbcStatement
{
public:
    OdbcStatement(SQLHDBC dbc, const QString &sql, const std::vector<const Param *> &params)
    {
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt), SQL_HANDLE_DBC, dbc);
        const Marked marked = markParams(sql, params);
        check(SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(marked.sql.constData())),
                         SQLINTEGER(marked.sql.size())),
              SQL_HANDLE_STMT, m_stmt);
        m_buffers.resize(marked.params.size());
        for (size_t i = 0; i < marked.params.size(); ++i)
            bind(SQLUSMALLINT(i + 1), *params[size_t(marked.params[i])], m_buffers[i]);
    }
    ~OdbcStatement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
    OdbcStatement(const OdbcStatement &) = delete;
    OdbcStatement &operator=(const OdbcStatement &) = delete;

    SQLHSTMT handle() const { return m_stmt; }
    void execute()
    {
        const SQLRETURN rc = SQLExecute(m_stmt);
        check(rc, SQL_HANDLE_STMT, m_stmt);
    }

private:
    struct Buffer
    {
        QByteArray bytes;
        double number = 0;
        qint64 integer = 0;
        SQL_TIMESTAMP_STRUCT stamp{};
        SQLLEN indicator = 0;
    };

    void bind(SQLUSMALLINT pos, const Param &p, Buffer &b)
    {
        SQLRETURN rc;
        const QVariant v = p.value();
        FieldType type = p.dataType();
        if (type == FieldType::Unknown)
            type = v.typeId() == QMetaType::Double ? FieldType::Float : FieldType::String;
        if (v.isNull()) {
            b.indicator = SQL_NULL_DATA;
            rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &b.indicator);
        } else if (type == FieldType::Float) {
            b.number = v.toDouble();
            rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.number, 0, nullptr);
        } else if (type == FieldType::Integer) {
            b.integer = v.toLongLong();
            rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b.integer, 0, nullptr);
        } else if (type == FieldType::Date || type == FieldType::DateTime) {
            const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
            b.stamp.year = SQLSMALLINT(dt.date().year());
            b.stamp.month = SQLUSMALLINT(dt.date().month());
            b.stamp.day = SQLUSMALLINT(dt.date().day());
            b.stamp.hour = SQLUSMALLINT(dt.time().hour());
            b.stamp.minute = SQLUSMALLINT(dt.time().minute());
            b.stamp.second = SQLUSMALLINT(dt.time().second());
            rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                  &b.stamp, 0, nullptr);
        } else {
            b.bytes = type == FieldType::Blob ? v.toByteArray() : v.toString().toUtf8();
            b.indicator = SQLLEN(b.bytes.size());
            rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, type == FieldType::Blob ? SQL_C_BINARY : SQL_C_CHAR,
                                  type == FieldType::Blob ? SQL_LONGVARBINARY : SQL_VARCHAR,
                                  SQLULEN(qMax<qsizetype>(1, b.bytes.size())), 0, b.bytes.data(), b.indicator,
                                  &b.indicator);
        }
        check(rc, SQL_HANDLE_STMT, m_stmt);
    }

    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    std::vector<Buffer> m_buffers;
};

FieldType odbcType(SQLSMALLINT t)
{
    switch (t) {
    case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT: return FieldType::Integer;
    case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE: case SQL_NUMERIC: case SQL_DECIMAL: return FieldType::Float;
    case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATE: case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: return FieldType::Blob;
    default: return FieldType::String;
    }
}

// Reads each row whole into variants: ODBC lets a column be fetched only
// once, and the cursor's readers may ask for a column several times.
class OdbcCursor final : public Cursor
{
public:
    explicit OdbcCursor(std::unique_ptr<OdbcStatement> stmt) : m_stmt(std::move(stmt))
    {
        SQLHSTMT h = m_stmt->handle();
        m_stmt->execute();
        SQLSMALLINT n = 0;
        check(SQLNumResultCols(h, &n), SQL_HANDLE_STMT, h);
        if (n == 0)
            throw DatabaseError(QStringLiteral("The statement returns no rows: run it with ExecSQL"));
        for (SQLSMALLINT i = 1; i <= n; ++i) {
            SQLCHAR name[256] = {};
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            check(SQLDescribeCol(h, i, name, sizeof name, &nameLen, &type, &size, &digits, &nullable),
                  SQL_HANDLE_STMT, h);
            m_names.append(QString::fromUtf8(reinterpret_cast<const char *>(name)));
            FieldType ft = odbcType(type);
            if (ft == FieldType::Float && (type == SQL_NUMERIC || type == SQL_DECIMAL) && digits == 0 && size > 0 && size < 19)
                ft = FieldType::Integer;
            m_types.push_back(ft);
        }
        fetch();
    }

    int columnCount() const override { return int(m_types.size()); }
    QString columnName(int i) const override { return m_names.at(i); }
    FieldType columnType(int i) const override { return m_types[size_t(i)]; }
    bool hasRow() const override { return m_hasRow; }
    bool next() override
    {
        if (m_hasRow)
            fetch();
        return m_hasRow;
    }
    void rewind() override
    {
        SQLCloseCursor(m_stmt->handle());
        m_stmt->execute();
        fetch();
    }
    bool isNull(int i) const override { return !m_hasRow || m_row[size_t(i)].isNull(); }
    qint64 toInteger(int i) const override
    {
        const QVariant &v = value(i);
        if (v.typeId() == QMetaType::QString)
            return qRound64(textNumber(v.toString()));
        if (v.typeId() == QMetaType::Double)
            return qRound64(v.toDouble());
        return v.toLongLong();
    }
    double toFloat(int i) const override
    {
        const QVariant &v = value(i);
        return v.typeId() == QMetaType::QString ? textNumber(v.toString()) : v.toDouble();
    }
    QString toString(int i) const override
    {
        const QVariant &v = value(i);
        switch (v.typeId()) {
        case QMetaType::QDateTime: return detail::dateTimeText(v.toDateTime());
        case QMetaType::Double: return detail::floatText(v.toDouble());
        default: return v.toString();
        }
    }
    QDateTime toDateTime(int i) const override
    {
        const QVariant &v = value(i);
        if (v.isNull())
            return QDateTime();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime();
        return detail::parseDateTime(v.toString());
    }
    QByteArray toBytes(int i) const override { return value(i).toByteArray(); }
    QVariant toVariant(int i) const override { return value(i); }

private:
    const QVariant &value(int i) const
    {
        static const QVariant null;
        return m_hasRow ? m_row[size_t(i)] : null;
    }
    static double textNumber(const QString &t)
    {
        bool ok = false;
        const double v = detail::parseFloat(t, &ok);
        if (!ok && !t.isEmpty())
            throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
        return v;
    }

    void fetch()
    {
        SQLHSTMT h = m_stmt->handle();
        const SQLRETURN rc = SQLFetch(h);
        if (rc == SQL_NO_DATA) {
            m_hasRow = false;
            return;
        }
        check(rc, SQL_HANDLE_STMT, h);
        m_row.assign(m_types.size(), QVariant());
        for (size_t c = 0; c < m_types.size(); ++c)
            m_row[c] = readColumn(h, SQLUSMALLINT(c + 1), m_types[c]);
        m_hasRow = true;
    }

    static QVariant readColumn(SQLHSTMT h, SQLUSMALLINT col, FieldType type)
    {
        SQLLEN ind = 0;
        switch (type) {
        case FieldType::Integer: {
            SQLBIGINT v = 0;
            check(SQLGetData(h, col, SQL_C_SBIGINT, &v, 0, &ind), SQL_HANDLE_STMT, h);
            return ind == SQL_NULL_DATA ? QVariant() : QVariant(qint64(v));
        }
        case FieldType::Float: {
            double v = 0;
            check(SQLGetData(h, col, SQL_C_DOUBLE, &v, 0, &ind), SQL_HANDLE_STMT, h);
            return ind == SQL_NULL_DATA ? QVariant() : QVariant(v);
        }
        case FieldType::DateTime: {
            SQL_TIMESTAMP_STRUCT ts{};
            check(SQLGetData(h, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind), SQL_HANDLE_STMT, h);
            if (ind == SQL_NULL_DATA)
                return QVariant();
            return QDateTime(QDate(ts.year, ts.month, ts.day), QTime(ts.hour, ts.minute, ts.second));
        }
        default: {
            const bool binary = type == FieldType::Blob;
            QByteArray out;
            char chunk[4096];
            for (;;) {
                const SQLRETURN rc = SQLGetData(h, col, binary ? SQL_C_BINARY : SQL_C_CHAR, chunk, sizeof chunk, &ind);
                if (rc == SQL_NO_DATA)
                    break;
                check(rc, SQL_HANDLE_STMT, h);
                if (ind == SQL_NULL_DATA)
                    return QVariant();
                const qsizetype room = binary ? qsizetype(sizeof chunk) : qsizetype(sizeof chunk - 1);
                const qsizetype got = (ind == SQL_NO_TOTAL || ind > room) ? room : qsizetype(ind);
                out.append(chunk, got);
                if (rc == SQL_SUCCESS)
                    break;
            }
            if (binary)
                return out;
            return QString::fromUtf8(out);
        }
        }
    }

    std::unique_ptr<OdbcStatement> m_stmt;
    QStringList m_names;
    std::vector<FieldType> m_types;
    std::vector<QVariant> m_row;
    bool m_hasRow = false;
};

class OdbcBackend final : public Backend
{
public:
    OdbcBackend(SQLHENV env, SQLHDBC dbc, bool owns) : m_env(env), m_dbc(dbc), m_owns(owns) {}
    ~OdbcBackend() override
    {
        if (m_owns) {
            SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        }
    }
    NativeHandle nativeHandle() const override { return NativeHandle{NativeHandle::Kind::Odbc, m_dbc}; }
    bool ownsHandle() const override { return m_owns; }

    std::unique_ptr<Cursor> openCursor(const QString &sql, const std::vector<const Param *> &params) override
    {
        return std::make_unique<OdbcCursor>(std::make_unique<OdbcStatement>(m_dbc, sql, params));
    }
    void execute(const QString &sql, const std::vector<const Param *> &params) override
    {
        OdbcStatement stmt(m_dbc, sql, params);
        stmt.execute();
    }

private:
    SQLHENV m_env;
    SQLHDBC m_dbc;
    bool m_owns;
};

} // namespace

std::unique_ptr<Backend> makeOdbcBackend(const QString &dsn, const QString &user, const QString &password)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw DatabaseError(QStringLiteral("Cannot start the ODBC driver manager"));
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        const QString text = diagnostics(SQL_HANDLE_ENV, env);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw DatabaseError(text);
    }
    QByteArray conn;
    SQLRETURN rc;
    if (dsn.contains(QLatin1Char('='))) {
        // A connection string names its driver itself; the login is added to it.
        conn = dsn.toUtf8();
        if (!user.isEmpty())
            conn += ";UID=" + user.toUtf8() + ";PWD=" + password.toUtf8();
        rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(conn.data()), SQLSMALLINT(conn.size()),
                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    } else {
        QByteArray d = dsn.toUtf8(), u = user.toUtf8(), p = password.toUtf8();
        rc = SQLConnect(dbc, reinterpret_cast<SQLCHAR *>(d.data()), SQLSMALLINT(d.size()),
                        reinterpret_cast<SQLCHAR *>(u.data()), SQLSMALLINT(u.size()),
                        reinterpret_cast<SQLCHAR *>(p.data()), SQLSMALLINT(p.size()));
    }
    if (!SQL_SUCCEEDED(rc)) {
        const QString text = diagnostics(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw DatabaseError(text);
    }
    return std::make_unique<OdbcBackend>(env, dbc, true);
}

std::unique_ptr<Backend> adoptOdbcBackend(void *handle)
{
    if (!handle)
        throw DatabaseError(QStringLiteral("Invalid database handle"));
    return std::make_unique<OdbcBackend>(SQLHENV(nullptr), static_cast<SQLHDBC>(handle), false);
}

} // namespace romaneio::data
