// The "odbc" driver: the database through unixODBC's wide-character calls, so
// text keeps its accents whatever the client character set.
//
// The server the driver reaches decides the dialect. Oracle gets the library's
// statements as written (named parameters become "?" markers). Romaneio's own
// database reached through the SQLite ODBC driver gets the rewrites of the
// embedded server, whose functions and packages the driver loads as an
// extension (see embedded_server.h); that session logs in with
// ROMANEIO__LOGIN. Any other server is refused by name.

#include "backend.h"
#include "oracle_rewrite.h"
#include "sqlite_dialect.h"
#include "sql_lexer.h"
#include "statement_cache.h"

#include "romaneio/data/odbc.h"
#include "romaneio/server/connection_loss.h"
#include "romaneio/server/day_count.h"
#include "romaneio/server/embedded_server.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace romaneio::data {

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR must be UTF-16");

enum class Dialect { Oracle, Sqlite };

SQLWCHAR *wide(const QString &s)
{
    return reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(reinterpret_cast<const char16_t *>(s.utf16())));
}

QString fromWide(const SQLWCHAR *p, qsizetype chars)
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
bool narrowUtf8(Dialect dialect)
{
    return dialect == Dialect::Sqlite;
}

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

// One statement as it goes to the driver, with the source of each "?".
using Plan = detail::SqlitePlan;

Plan oraclePlan(const QString &sql, const std::vector<const Param *> &params)
{
    detail::SqliteStatement out;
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

// A statement prepared once and executed as often as its text is asked for.
// The buffers of the bound values live until the next binding, as ODBC reads
// them at every execution (a rewound cursor executes again).
class OdbcStatement
{
public:
    OdbcStatement(SQLHDBC dbc, const QString &sql, Dialect dialect) : m_dialect(dialect)
    {
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt), SQL_HANDLE_DBC, dbc, dialect);
        QString text = sql;
        SQLRETURN rc;
        if (narrowUtf8(dialect)) {
            QByteArray utf8 = sql.toUtf8();
            rc = SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR *>(utf8.data()), SQLINTEGER(utf8.size()));
        } else {
            rc = SQLPrepareW(m_stmt, wide(text), SQLINTEGER(text.size()));
        }
        if (!SQL_SUCCEEDED(rc)) {
            try {
                raiseDiagnostics(SQL_HANDLE_STMT, m_stmt, dialect);
            } catch (...) {
                SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
                throw;
            }
        }
    }
    ~OdbcStatement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
    OdbcStatement(const OdbcStatement &) = delete;
    OdbcStatement &operator=(const OdbcStatement &) = delete;

    SQLHSTMT handle() const { return m_stmt; }
    Dialect dialect() const { return m_dialect; }

    void bind(const detail::SqliteStatement &st, const std::vector<const Param *> &params)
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

    void bindValue(SQLUSMALLINT pos, FieldType type, const QVariant &v, Buffer &b)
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
                                  m_dialect == Dialect::Oracle ? SQL_FLOAT : SQL_DOUBLE, 15, 0, &b.number, 0, nullptr);
        } else if (type == FieldType::Integer) {
            const qint64 n = v.toLongLong();
            if (n >= std::numeric_limits<SQLINTEGER>::min() && n <= std::numeric_limits<SQLINTEGER>::max()) {
                b.small = SQLINTEGER(n);
                rc = SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &b.small, 0,
                                      nullptr);
            } else if (m_dialect == Dialect::Sqlite) {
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
        check(rc, SQL_HANDLE_STMT, m_stmt, m_dialect);
    }

    // The embedded server keeps dates as day counts, and gets them as such.
    // Oracle gets a date without time as SQL_TYPE_DATE, which its driver
    // binds as an Oracle DATE: compared with a DATE column as it is, on the
    // column's index. A date with a time of day needs SQL_TYPE_TIMESTAMP,
    // which the driver binds as DATE only with "Bind TIMESTAMP as DATE".
    SQLRETURN bindDate(SQLUSMALLINT pos, const QDateTime &dt, bool dateOnly, Buffer &b)
    {
        if (m_dialect == Dialect::Sqlite) {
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
        return SQLBindParameter(m_stmt, pos, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                &b.stamp, 0, nullptr);
    }

    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    Dialect m_dialect;
    std::vector<Buffer> m_buffers;
};

using StatementCache = detail::StatementCache<std::unique_ptr<OdbcStatement>>;

// How a column's values are fetched.
enum class Read { Text, Number, Integer, Double, Stamp, DayCount, Binary };

// Reads each row whole into variants: ODBC lets a column be fetched only
// once, and the cursor's readers may ask for a column several times.
class OdbcCursor final : public Cursor
{
public:
    OdbcCursor(std::unique_ptr<OdbcStatement> stmt, std::shared_ptr<StatementCache> cache, QString sql)
        : m_stmt(std::move(stmt)), m_cache(std::move(cache)), m_sql(std::move(sql))
    {
        SQLHSTMT h = m_stmt->handle();
        // Asked of the prepared statement, before it runs: a statement that
        // returns no rows must change nothing when it is opened.
        SQLSMALLINT n = 0;
        checkStmt(SQLNumResultCols(h, &n));
        if (n == 0)
            throw DatabaseError(QStringLiteral("The statement returns no rows: run it with ExecSQL"));
        m_stmt->execute();
        for (SQLSMALLINT i = 1; i <= n; ++i) {
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            if (narrowUtf8(m_stmt->dialect())) {
                SQLCHAR name[512] = {};
                checkStmt(SQLDescribeCol(h, SQLUSMALLINT(i), name, SQLSMALLINT(std::size(name)), &nameLen, &type,
                                         &size, &digits, &nullable));
                const char *bytes = reinterpret_cast<const char *>(name);
                m_names.append(QString::fromUtf8(bytes, qstrnlen(bytes, std::size(name) - 1)));
            } else {
                SQLWCHAR name[256] = {};
                checkStmt(SQLDescribeColW(h, SQLUSMALLINT(i), name, SQLSMALLINT(std::size(name)), &nameLen, &type,
                                          &size, &digits, &nullable));
                m_names.append(fromWideBuffer(name, nameLen));
            }
            describe(h, SQLUSMALLINT(i), type, size, digits);
        }
        fetch();
    }
    ~OdbcCursor() override
    {
        if (m_cache)
            m_cache->give(m_sql, std::move(m_stmt));
    }

    int columnCount() const override { return int(m_types.size()); }
    QString columnName(int i) const override { return m_names.at(i); }
    void renameColumn(int i, const QString &name) { m_names[i] = name; }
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
        m_stmt->closeCursor();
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
        switch (v.typeId()) {
        case QMetaType::QDateTime: return v.toDateTime();
        case QMetaType::Double:
        case QMetaType::LongLong: return server::fromDayCount(v.toDouble());
        default: {
            const QString t = v.toString();
            const QDateTime dt = detail::parseDateTime(t);
            if (!dt.isValid())
                throw DatabaseError(QStringLiteral("'%1' is not a valid date and time").arg(t));
            return dt;
        }
        }
    }
    QByteArray toBytes(int i) const override { return value(i).toByteArray(); }
    QVariant toVariant(int i) const override { return value(i); }

private:
    void checkStmt(SQLRETURN rc) const { check(rc, SQL_HANDLE_STMT, m_stmt->handle(), m_stmt->dialect()); }

    void describe(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits)
    {
        FieldType ft;
        Read read;
        if (m_stmt->dialect() == Dialect::Sqlite) {
            // The SQLite driver names the declared type, or the type of the
            // first row's value where nothing is declared: the embedded
            // backend's rule.
            SQLWCHAR typeName[128] = {};
            SQLSMALLINT len = 0;
            checkStmt(SQLColAttributeW(h, col, SQL_DESC_TYPE_NAME, typeName, SQLSMALLINT(sizeof typeName), &len,
                                       nullptr));
            ft = detail::typeFromDeclaration(fromWideBuffer(typeName, len));
            switch (ft) {
            case FieldType::Integer: read = Read::Integer; break;
            case FieldType::Float: read = Read::Double; break;
            case FieldType::DateTime: read = Read::DayCount; break;
            case FieldType::Blob: read = Read::Binary; break;
            default: ft = FieldType::String; read = Read::Text; break;
            }
        } else {
            switch (type) {
            case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT:
                ft = FieldType::Integer;
                read = Read::Number;
                break;
            case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE: case SQL_NUMERIC: case SQL_DECIMAL:
                // NUMBER(p, 0) holds whole numbers. Every NUMBER is read as its
                // decimal text: a double from the driver may carry binary noise.
                ft = (type == SQL_NUMERIC || type == SQL_DECIMAL) && digits == 0 && size > 0 && size < 19
                         ? FieldType::Integer : FieldType::Float;
                read = Read::Number;
                break;
            case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATE: case SQL_TIMESTAMP:
                ft = FieldType::DateTime;
                read = Read::Stamp;
                break;
            case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
                ft = FieldType::Blob;
                read = Read::Binary;
                break;
            default:
                ft = FieldType::String;
                read = Read::Text;
                break;
            }
        }
        m_types.push_back(ft);
        m_reads.push_back(read);
    }

    const QVariant &value(int i) const
    {
        static const QVariant null;
        return m_hasRow ? m_row[size_t(i)] : null;
    }
    static double textNumber(const QString &t)
    {
        if (t.isEmpty())
            return 0;
        const std::optional<double> v = detail::numberFromOracleText(t);
        if (!v) {
            bool ok = false;
            const double local = detail::parseFloat(t, &ok);
            if (ok)
                return local;
            throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
        }
        return *v;
    }

    void fetch()
    {
        SQLHSTMT h = m_stmt->handle();
        const SQLRETURN rc = SQLFetch(h);
        if (rc == SQL_NO_DATA) {
            m_hasRow = false;
            return;
        }
        m_hasRow = false;
        checkStmt(rc);
        m_row.assign(m_types.size(), QVariant());
        for (size_t c = 0; c < m_types.size(); ++c)
            m_row[c] = readColumn(SQLUSMALLINT(c + 1), m_reads[c], m_types[c]);
        m_hasRow = true;
    }

    QVariant readColumn(SQLUSMALLINT col, Read read, FieldType type) const
    {
        SQLHSTMT h = m_stmt->handle();
        SQLLEN ind = 0;
        switch (read) {
        case Read::Integer: {
            SQLBIGINT v = 0;
            checkStmt(SQLGetData(h, col, SQL_C_SBIGINT, &v, 0, &ind));
            return ind == SQL_NULL_DATA ? QVariant() : QVariant(qint64(v));
        }
        case Read::Double:
        case Read::DayCount: {
            double v = 0;
            checkStmt(SQLGetData(h, col, SQL_C_DOUBLE, &v, 0, &ind));
            if (ind == SQL_NULL_DATA)
                return QVariant();
            return read == Read::DayCount ? QVariant(server::fromDayCount(v)) : QVariant(v);
        }
        case Read::Stamp: {
            SQL_TIMESTAMP_STRUCT ts{};
            checkStmt(SQLGetData(h, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind));
            if (ind == SQL_NULL_DATA)
                return QVariant();
            return QDateTime(QDate(ts.year, ts.month, ts.day), QTime(ts.hour, ts.minute, ts.second));
        }
        case Read::Number: {
            const QVariant text = readText(col);
            if (text.isNull())
                return text;
            const std::optional<double> v = detail::numberFromOracleText(text.toString());
            if (!v)
                throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(text.toString()));
            if (type == FieldType::Integer && std::abs(*v) < 9.0e15 && *v == std::trunc(*v))
                return QVariant(qint64(*v));
            return QVariant(*v);
        }
        case Read::Binary: return readBinary(col);
        case Read::Text: break;
        }
        return readText(col);
    }

    QVariant readText(SQLUSMALLINT col) const
    {
        const std::optional<QByteArray> bytes = readLong(col, SQL_C_WCHAR, sizeof(SQLWCHAR));
        if (!bytes)
            return QVariant();
        return fromWide(reinterpret_cast<const SQLWCHAR *>(bytes->constData()), bytes->size() / 2);
    }

    QVariant readBinary(SQLUSMALLINT col) const
    {
        const std::optional<QByteArray> bytes = readLong(col, SQL_C_BINARY, 0);
        return bytes ? QVariant(*bytes) : QVariant();
    }

    // A value of any length, in pieces; text ends each piece with a zero of
    // `terminator` bytes. Nothing for NULL.
    std::optional<QByteArray> readLong(SQLUSMALLINT col, SQLSMALLINT cType, qsizetype terminator) const
    {
        SQLHSTMT h = m_stmt->handle();
        QByteArray out;
        alignas(8) char chunk[4096];
        for (;;) {
            SQLLEN ind = 0;
            const SQLRETURN rc = SQLGetData(h, col, cType, chunk, sizeof chunk, &ind);
            if (rc == SQL_NO_DATA)
                break;
            checkStmt(rc);
            if (ind == SQL_NULL_DATA)
                return std::nullopt;
            const qsizetype room = qsizetype(sizeof chunk) - terminator;
            out.append(chunk, (ind == SQL_NO_TOTAL || ind > room) ? room : qsizetype(ind));
            if (rc == SQL_SUCCESS)
                break;
        }
        return out;
    }

    std::unique_ptr<OdbcStatement> m_stmt;
    std::shared_ptr<StatementCache> m_cache;
    QString m_sql;
    QStringList m_names;
    std::vector<FieldType> m_types;
    std::vector<Read> m_reads;
    std::vector<QVariant> m_row;
    bool m_hasRow = false;
};

QString dbmsName(SQLHDBC dbc)
{
    SQLWCHAR name[256] = {};
    SQLSMALLINT len = 0;
    check(SQLGetInfoW(dbc, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof name), &len), SQL_HANDLE_DBC, dbc,
          Dialect::Oracle);
    return fromWideBuffer(name, len).trimmed();
}

Dialect dialectOf(SQLHDBC dbc)
{
    return detail::odbcSpeaksOracle(dbmsName(dbc)) ? Dialect::Oracle : Dialect::Sqlite;
}

class OdbcBackend final : public Backend
{
public:
    OdbcBackend(SQLHENV env, SQLHDBC dbc, bool owns, Dialect dialect)
        : m_env(env), m_dbc(dbc), m_owns(owns), m_dialect(dialect),
          m_statements(std::make_shared<StatementCache>(
              [dbc, dialect](const QString &sql) { return std::make_unique<OdbcStatement>(dbc, sql, dialect); },
              [](std::unique_ptr<OdbcStatement> &s) { s->closeCursor(); }))
    {
    }
    ~OdbcBackend() override
    {
        // No statement of ours may outlive the connection (an adopted one is
        // the host's to close).
        m_statements->close();
        if (m_owns) {
            SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        }
    }
    NativeHandle nativeHandle() const override { return NativeHandle{NativeHandle::Kind::Odbc, m_dbc}; }
    bool ownsHandle() const override { return m_owns; }

    void beginTransaction() override
    {
        check(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, m_dbc, m_dialect);
    }
    void endTransaction(bool commit) override
    {
        const SQLRETURN ended = SQLEndTran(SQL_HANDLE_DBC, m_dbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
        // Back to the driver's default on every path: the connection is the
        // host's, and it expects each statement to commit by itself.
        const SQLRETURN restored =
            SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        check(ended, SQL_HANDLE_DBC, m_dbc, m_dialect);
        check(restored, SQL_HANDLE_DBC, m_dbc, m_dialect);
    }

    // SQLNumResultCols makes Oracle's driver parse and describe the prepared
    // statement, which SQLPrepare alone may defer to the execution.
    void describe(const QString &sql, const std::vector<const Param *> &params, ExecutionReport *report) override
    {
        for (const detail::SqliteStatement &st : planFor(sql, params).statements) {
            if (report && m_dialect == Dialect::Sqlite)
                report->sent.append(st.sql);
            const OdbcStatement stmt(m_dbc, st.sql, m_dialect);
            SQLSMALLINT columns = 0;
            check(SQLNumResultCols(stmt.handle(), &columns), SQL_HANDLE_STMT, stmt.handle(), m_dialect);
        }
    }

    std::unique_ptr<Cursor> openCursor(const QString &sql, const std::vector<const Param *> &params,
                                       ExecutionReport *report) override
    {
        const Plan &plan = planFor(sql, params);
        if (plan.block || plan.statements.size() != 1)
            throw DatabaseError(QStringLiteral("A PL/SQL block returns no rows: run it with ExecSQL"));
        const detail::SqliteStatement &st = plan.statements.front();
        if (report && m_dialect == Dialect::Sqlite)
            report->sent.append(st.sql);
        std::unique_ptr<OdbcStatement> stmt = m_statements->take(st.sql);
        stmt->bind(st, params);
        auto cursor = std::make_unique<OdbcCursor>(std::move(stmt), m_statements, st.sql);
        if (m_dialect == Dialect::Sqlite) {
            for (const auto &[column, name] : detail::parameterColumnNames(*cursor, st, params))
                cursor->renameColumn(column, name);
        }
        return cursor;
    }

    void execute(const QString &sql, const std::vector<const Param *> &params, ExecutionReport *report) override
    {
        const Plan &plan = planFor(sql, params);
        // A block the embedded server runs as several statements is atomic,
        // as on Oracle, without touching work done before the block.
        const bool atomic = plan.block && plan.statements.size() > 1;
        if (atomic)
            direct(QStringLiteral("SAVEPOINT romaneio_block"));
        try {
            for (const detail::SqliteStatement &st : plan.statements) {
                // Only the embedded server's dialect rewrites: Oracle's text
                // differs from the library's by its parameter markers alone.
                if (report && m_dialect == Dialect::Sqlite)
                    report->sent.append(st.sql);
                std::unique_ptr<OdbcStatement> stmt = m_statements->take(st.sql);
                stmt->bind(st, params);
                stmt->execute();
                SQLLEN changed = -1;
                if (report && SQL_SUCCEEDED(SQLRowCount(stmt->handle(), &changed)) && changed >= 0)
                    report->rowsAffected = qint64(changed);
                m_statements->give(st.sql, std::move(stmt));
            }
        } catch (...) {
            if (atomic) {
                try {
                    direct(QStringLiteral("ROLLBACK TO romaneio_block"));
                    direct(QStringLiteral("RELEASE romaneio_block"));
                } catch (const DatabaseError &) {
                    // The first error is the one to report.
                }
            }
            throw;
        }
        if (atomic)
            direct(QStringLiteral("RELEASE romaneio_block"));
    }

    // Logs the session in to Romaneio's own database, whose tables stay
    // closed until then. The login travels as parameters, never in the text.
    void login(const QString &user, const QString &password)
    {
        const QString sql = QStringLiteral("SELECT ROMANEIO__LOGIN(?, ?)");
        const detail::SqliteStatement st{sql, {detail::BindSource{-1, user}, detail::BindSource{-1, password}}};
        try {
            std::unique_ptr<OdbcStatement> stmt = m_statements->take(sql);
            stmt->bind(st, {});
            stmt->execute();
        } catch (const DatabaseError &e) {
            if (e.message().contains(QLatin1String("ROMANEIO__LOGIN"), Qt::CaseInsensitive))
                throw DatabaseError(QStringLiteral("The SQLite ODBC data source has not loaded Romaneio's server "
                                                   "extension: connect with LoadExt=%1\n%2")
                                        .arg(serverExtensionPath(), e.message()));
            throw;
        }
    }

private:
    void direct(const QString &sql)
    {
        std::unique_ptr<OdbcStatement> stmt = m_statements->take(sql);
        stmt->execute();
        m_statements->give(sql, std::move(stmt));
    }

    const Plan &planFor(const QString &sql, const std::vector<const Param *> &params)
    {
        auto it = m_plans.constFind(sql);
        if (it != m_plans.constEnd())
            return *it;
        Plan plan;
        if (m_dialect == Dialect::Oracle) {
            plan = oraclePlan(sql, params);
        } else {
            plan = detail::sqlitePlanFor(
                sql, [this](const QString &name) { return hasFunction(name); },
                [this](const QString &name) { return dateColumns().contains(name); });
        }
        if (m_plans.size() > 256)
            m_plans.clear();
        return *m_plans.insert(sql, std::move(plan));
    }

    // Whether the server extension registered this server object, asked
    // once per name of the connection.
    bool hasFunction(const QString &name)
    {
        auto f = m_functions.constFind(name);
        if (f != m_functions.constEnd())
            return *f;
        const QString sql = QStringLiteral("SELECT 1 FROM pragma_function_list WHERE name = ?");
        const detail::SqliteStatement st{sql, {detail::BindSource{-1, name.toLower()}}};
        std::unique_ptr<OdbcStatement> stmt = m_statements->take(sql);
        stmt->bind(st, {});
        OdbcCursor cursor(std::move(stmt), m_statements, sql);
        return *m_functions.insert(name, cursor.hasRow());
    }

    // The names of the columns declared DATE in the attached schemas, read
    // once they are attached (the login attaches them): date arithmetic on
    // them keeps whole seconds. Table by table: through this driver a join of
    // the table list with pragma_table_info finds no column.
    const QSet<QString> &dateColumns()
    {
        if (m_dateColumns && !m_dateColumns->isEmpty())
            return *m_dateColumns;
        m_dateColumns.emplace();
        const auto rows = [this](const QString &sql, const std::vector<QVariant> &values) {
            detail::SqliteStatement st{sql, {}};
            for (const QVariant &v : values)
                st.binds.push_back(detail::BindSource{-1, v});
            std::unique_ptr<OdbcStatement> stmt = m_statements->take(sql);
            stmt->bind(st, {});
            return std::make_unique<OdbcCursor>(std::move(stmt), m_statements, sql);
        };
        std::vector<std::pair<QString, QString>> tables;
        for (auto t = rows(QStringLiteral("SELECT schema, name FROM pragma_table_list WHERE type = 'table'"), {});
             t->hasRow(); t->next())
            tables.emplace_back(t->toString(0), t->toString(1));
        for (const auto &[schema, table] : tables) {
            for (auto c = rows(QStringLiteral("SELECT upper(name) FROM pragma_table_info(?, ?) "
                                              "WHERE upper(type) LIKE 'DATE%'"),
                               {table, schema});
                 c->hasRow(); c->next())
                m_dateColumns->insert(c->toString(0));
        }
        return *m_dateColumns;
    }

    SQLHENV m_env;
    SQLHDBC m_dbc;
    bool m_owns;
    Dialect m_dialect;
    std::optional<QSet<QString>> m_dateColumns;
    std::shared_ptr<StatementCache> m_statements;
    QHash<QString, Plan> m_plans;
    QHash<QString, bool> m_functions;
};

// Frees a connection that failed before a backend took it.
struct PendingConnection
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    ~PendingConnection()
    {
        if (connected)
            SQLDisconnect(dbc);
        if (dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

QString moduleDir()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&serverExtensionPath), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QString();
}

// A value that could end its attribute and start another is refused, so no
// setting can add attributes of its own to the connection string.
void refuseSeparators(const QString &value, const char *what, QLatin1String separators = QLatin1String(";{}"))
{
    for (const char separator : separators) {
        const QChar c = QLatin1Char(separator);
        if (value.contains(c))
            throw DatabaseError(QStringLiteral("The %1 \"%2\" cannot go into an ODBC connection string: it holds "
                                               "'%3'")
                                    .arg(QLatin1String(what), value, c));
    }
}

} // namespace

// Oracle writes a NUMBER as text with the session's decimal character, or
// with "." when the driver converts it itself; it never groups digits.
std::optional<double> detail::numberFromOracleText(QString text)
{
    text = text.trimmed();
    if (!text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

bool detail::odbcSpeaksOracle(const QString &dbmsName)
{
    if (dbmsName.compare(QLatin1String("Oracle"), Qt::CaseInsensitive) == 0)
        return true;
    if (dbmsName.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return false;
    throw DatabaseError(QStringLiteral("The ODBC data source reaches a %1 server; Romaneio speaks to Oracle, or to "
                                       "its own database through the SQLite ODBC driver")
                            .arg(dbmsName.isEmpty() ? QStringLiteral("nameless") : dbmsName));
}

QString serverExtensionPath()
{
    const QString file = QStringLiteral("libromaneio_server_ext.so");
    const QString here = moduleDir();
    for (const QString &dir : {here, here + QStringLiteral("/../lib")}) {
        const QFileInfo candidate(QDir(dir).filePath(file));
        if (candidate.isFile())
            return candidate.canonicalFilePath();
    }
    return QDir(here).filePath(file);
}

QString embeddedOdbcConnectionString(const QString &folder, const QString &driver)
{
    const QString database = QDir(folder).absoluteFilePath(QStringLiteral("dual.db"));
    const QString extension = serverExtensionPath();
    refuseSeparators(driver, "ODBC driver name");
    refuseSeparators(database, "database folder");
    refuseSeparators(extension, "server extension path", QLatin1String(";{},"));
    // NoCreat: a mistyped folder is an error, not a new empty database.
    return QStringLiteral("DRIVER=%1;Database=%2;LoadExt=%3;NoCreat=1;Timeout=5000")
        .arg(driver, database, extension);
}

namespace {

// unixODBC's driver manager keeps process-wide state (its environments, the
// odbc.ini it has read) that it never frees when it is unloaded. It came in
// with the plug-in, which a host may unload and load again: once used, it
// stays loaded for the life of the process, as it would in a host that links
// it itself.
void keepDriverManagerLoaded()
{
    static const bool kept = [] {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<const void *>(&SQLAllocHandle), &info) || !info.dli_fname)
            return false;
        return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }();
    Q_UNUSED(kept);
}

} // namespace

namespace {

// What keeps Romaneio's folder behind an SQLite ODBC connection string from
// serving a session: another connection's lock held past the wait, or a
// missing, foreign or damaged file; nothing when the folder is sound.
std::optional<QString> embeddedFolderTrouble(const std::vector<OdbcAttribute> &attributes)
{
    QString database;
    for (const OdbcAttribute &a : attributes) {
        if (a.keyword == QLatin1String("DATABASE"))
            database = a.value;
    }
    if (database.isEmpty())
        return std::nullopt;
    const QString dir = QFileInfo(database).absolutePath();
    try {
        const QString defect = server::databaseFolderDefect(dir);
        if (!defect.isEmpty())
            return defect;
    } catch (const server::BusyError &) {
        return QStringLiteral("ORA-00054: %1").arg(server::busyMessage(QDir::toNativeSeparators(dir)));
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<Backend> makeOdbcBackend(const QString &dsn, const QString &user, const QString &password)
{
    keepDriverManagerLoaded();
    PendingConnection c;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &c.env)))
        throw DatabaseError(QStringLiteral("Cannot start the ODBC driver manager"));
    SQLSetEnvAttr(c.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    check(SQLAllocHandle(SQL_HANDLE_DBC, c.env, &c.dbc), SQL_HANDLE_ENV, c.env, Dialect::Oracle);
    SQLRETURN rc;
    const bool embedded = dsn.contains(QLatin1String("LoadExt="), Qt::CaseInsensitive);
    const std::vector<OdbcAttribute> attributes = odbcAttributes(dsn);
    const bool dsnAlone = attributes.size() == 1 && attributes.front().keyword == QLatin1String("DSN");
    const auto named = [&attributes](const char *keyword) {
        return std::any_of(attributes.begin(), attributes.end(),
                           [keyword](const OdbcAttribute &a) { return a.keyword == QLatin1String(keyword); });
    };
    if (dsnAlone && !embedded) {
        // A data source alone: the login goes as SQLConnect's own arguments,
        // the form every driver takes (Oracle's refuses braced credentials
        // that it would take plain), whatever characters the password holds.
        QString d = attributes.front().value, u = user, p = password;
        rc = SQLConnectW(c.dbc, wide(d), SQLSMALLINT(d.size()), wide(u), SQLSMALLINT(u.size()), wide(p),
                         SQLSMALLINT(p.size()));
    } else if (dsn.contains(QLatin1Char('='))) {
        // A connection string names its driver itself. The login goes to the
        // server plain, in braces only where a character of it would end the
        // attribute; Romaneio's own database (the server extension loaded)
        // takes it after connecting, and its driver has no use for it.
        QString conn = dsn;
        if (!embedded && !user.isEmpty() && !named("UID")) {
            refuseSeparators(user, "user name");
            if (password.contains(QLatin1Char('}')))
                throw DatabaseError(QStringLiteral("ORA-00988: missing or invalid password(s): a password with "
                                                   "'}' can only go with a DSN alone (\"DSN=name\")"),
                                    988);
            const bool braces = password.contains(QLatin1Char(';')) || password.contains(QLatin1Char('{'))
                                || password != password.trimmed();
            if (!conn.trimmed().endsWith(QLatin1Char(';')))
                conn += QLatin1Char(';');
            conn += QStringLiteral("UID=%1;PWD=%2").arg(user, braces ? QStringLiteral("{%1}").arg(password) : password);
        }
        if (embedded) {
            // The SQLite driver (see narrowUtf8): a folder with accents in
            // its path must reach SQLite as UTF-8.
            QByteArray utf8 = conn.toUtf8();
            rc = SQLDriverConnect(c.dbc, nullptr, reinterpret_cast<SQLCHAR *>(utf8.data()), SQLSMALLINT(utf8.size()),
                                  nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        } else {
            rc = SQLDriverConnectW(c.dbc, nullptr, wide(conn), SQLSMALLINT(conn.size()), nullptr, 0, nullptr,
                                   SQL_DRIVER_NOPROMPT);
        }
    } else {
        QString d = dsn, u = user, p = password;
        rc = SQLConnectW(c.dbc, wide(d), SQLSMALLINT(d.size()), wide(u), SQLSMALLINT(u.size()), wide(p),
                         SQLSMALLINT(p.size()));
    }
    if (!SQL_SUCCEEDED(rc) && embedded) {
        // The SQLite driver says only "connect failed" for a folder whose
        // files are missing or damaged: the folder names the file.
        if (const auto why = embeddedFolderTrouble(attributes))
            throw DatabaseError(*why, why->startsWith(QLatin1String("ORA-00054")) ? 54 : 0);
    }
    check(rc, SQL_HANDLE_DBC, c.dbc, embedded ? Dialect::Sqlite : Dialect::Oracle);
    c.connected = true;
    const Dialect dialect = dialectOf(c.dbc);
    auto backend = std::make_unique<OdbcBackend>(c.env, c.dbc, true, dialect);
    c.connected = false;
    c.env = SQL_NULL_HENV;
    c.dbc = SQL_NULL_HDBC;
    if (dialect == Dialect::Sqlite) {
        try {
            backend->login(user, password);
        } catch (const DatabaseError &e) {
            // The driver takes a failing extension in silence, so a missing
            // login function may mean a folder that is locked or damaged
            // rather than an extension left out: the folder says which.
            if (const auto why = embedded ? embeddedFolderTrouble(attributes) : std::nullopt)
                throw DatabaseError(*why, why->startsWith(QLatin1String("ORA-00054")) ? 54 : 0);
            throw;
        }
    }
    return backend;
}

OdbcConnection::OdbcConnection(const QString &connection, const QString &user, const QString &password)
    : m_backend(makeOdbcBackend(connection, user, password))
{
}

OdbcConnection::~OdbcConnection() = default;

void *OdbcConnection::handle() const
{
    return m_backend->nativeHandle().handle;
}

std::unique_ptr<Backend> adoptOdbcBackend(void *handle)
{
    keepDriverManagerLoaded();
    if (!handle)
        throw DatabaseError(QStringLiteral("Invalid database handle"));
    auto dbc = static_cast<SQLHDBC>(handle);
    return std::make_unique<OdbcBackend>(SQLHENV(nullptr), dbc, false, dialectOf(dbc));
}

} // namespace romaneio::data
