// Reading a result through the odbc driver: column types from what each
// driver reports, every Oracle NUMBER read as its decimal text, dates of the
// embedded server as day counts, values of any length in pieces.

#include "odbc_cursor.h"

#include "romaneio/server/day_count.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace romaneio::data::detail {

// Oracle writes a NUMBER as text with the session's decimal character, or
// with "." when the driver converts it itself; it never groups digits.
std::optional<double> numberFromOracleText(QString text)
{
    // An empty or non-numeric text ends in nothing, not in zero. The two callers differ there:
    // readColumn() throws at once, while textNumber() first tries parseFloat().
    text = text.trimmed();
    // The comma becomes a point only when no point is present: "1234,5" is read as 1234.5 and ",5"
    // as 0.5. This relies on ungrouped digits, since "1,234" would be read as 1.234.
    if (!text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

namespace {

// Decimal text that is a whole number: a sign, digits, nothing else.
bool isWholeNumberText(QStringView text)
{
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    // all_of() is true for an empty range, so without the first test an empty text or a lone "-"
    // would pass as a number.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Whole numbers past this lose digits in a double.
constexpr qint64 kExactInDouble = qint64(1) << 53;

} // namespace

// Leaves the cursor on the first row, or with hasRow() false for an empty result. If anything here
// throws, the destructor does not run, so the statement is destroyed with its member and never
// reaches the cache.
OdbcCursor::OdbcCursor(std::unique_ptr<OdbcStatement> stmt, std::shared_ptr<OdbcStatementCache> cache,
                       QString sql)
    : m_stmt(std::move(stmt)), m_cache(std::move(cache)), m_sql(std::move(sql))
{
    SQLHSTMT h = m_stmt->handle();
    const SQLSMALLINT n = m_stmt->resultColumns();
    // Tested before execute(), so a statement without a result is refused without being run by
    // this cursor.
    if (n == 0)
        throw DatabaseError(QStringLiteral("The statement returns no rows: run it with ExecSQL"));
    m_stmt->execute();
    // ODBC counts columns from 1, the cursor's lists from 0: column 1 lands at index 0 of m_names,
    // m_types and m_reads, which grow together in this loop.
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

OdbcCursor::~OdbcCursor()
{
    // The SQL text is the key under which the statement is handed back. Without a cache the
    // statement simply ends with the cursor.
    if (m_cache)
        m_cache->give(m_sql, std::move(m_stmt));
}

bool OdbcCursor::next()
{
    // Once the rows have run out, or a fetch has thrown, further calls return false without asking
    // the driver again; only rewind() starts over.
    if (m_hasRow)
        fetch();
    return m_hasRow;
}

void OdbcCursor::rewind()
{
    m_stmt->session().refuseIfLost();
    // ODBC refuses to execute a statement whose cursor is still open, so the close must come
    // first. The query then runs anew and may see changed data, while names and column types stay
    // as the constructor found them.
    m_stmt->closeCursor();
    m_stmt->execute();
    fetch();
}

qint64 OdbcCursor::toInteger(int i) const
{
    const QVariant &v = value(i);
    // Text comes from text columns and from numbers too large for 64 bits, which readColumn()
    // keeps as digits: "9223372036854775808" is therefore refused below.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        // Whole numbers from their digits, exactly; one that no 64-bit
        // integer holds is refused rather than read rounded.
        if (isWholeNumberText(t)) {
            bool fits = false;
            const qint64 whole = t.toLongLong(&fits);
            if (!fits)
                throw DatabaseError(QStringLiteral("The number %1 does not fit a 64-bit integer").arg(t));
            return whole;
        }
        const double number = textNumber(t);
        // The bound lies just under 2^63, about 9.22e18, so the rounding cannot overflow. Written
        // as a negated "less than", the test also refuses NaN. A text such as "12,7" passes and
        // gives 13.
        if (!(std::abs(number) < 9.2e18))
            throw DatabaseError(QStringLiteral("The number %1 does not fit a 64-bit integer").arg(t));
        return qRound64(number);
    }
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    // NULL, or no current row, gives 0 here, so a caller who must tell them from a real zero asks
    // isNull().
    return v.toLongLong();
}

double OdbcCursor::toFloat(int i) const
{
    const QVariant &v = value(i);
    return v.typeId() == QMetaType::QString ? textNumber(v.toString()) : v.toDouble();
}

QString OdbcCursor::toString(int i) const
{
    const QVariant &v = value(i);
    switch (v.typeId()) {
    case QMetaType::QDateTime: return detail::dateTimeText(v.toDateTime());
    case QMetaType::Double: return detail::floatText(v.toDouble());
    default: return v.toString();
    }
}

QDateTime OdbcCursor::toDateTime(int i) const
{
    const QVariant &v = value(i);
    // NULL gives an invalid QDateTime instead of an error; only text that cannot be parsed throws.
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

void OdbcCursor::describe(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits)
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
        // Precision 18 is the largest whose every value fits 64 bits, as 18 nines stay below 2^63.
        // Size 18 with scale 0 is thus Integer; size 19, size 0 or scale 2 is Float, and so are
        // the binary floating types whatever their digits.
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

const QVariant &OdbcCursor::value(int i) const
{
    // Static, because a reference is returned. A reference into m_row holds only until the next
    // fetch, and the index is not checked.
    static const QVariant null;
    return m_hasRow ? m_row[size_t(i)] : null;
}

double OdbcCursor::textNumber(const QString &t)
{
    if (t.isEmpty())
        return 0;
    const std::optional<double> v = detail::numberFromOracleText(t);
    if (!v) {
        // Text that is not in Oracle's form gets a second chance with parseFloat() before it is
        // refused.
        bool ok = false;
        const double local = detail::parseFloat(t, &ok);
        if (ok)
            return local;
        throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
    }
    return *v;
}

void OdbcCursor::fetch()
{
    m_stmt->session().refuseIfLost();
    SQLHSTMT h = m_stmt->handle();
    const SQLRETURN rc = SQLFetch(h);
    if (rc == SQL_NO_DATA) {
        m_hasRow = false;
        return;
    }
    // Cleared before anything can throw: if the fetch or one column fails, the cursor reports no
    // row instead of one filled halfway.
    m_hasRow = false;
    checkStmt(rc);
    m_row.assign(m_types.size(), QVariant());
    // Columns are read in ascending order, which many ODBC drivers require of SQLGetData.
    for (size_t c = 0; c < m_types.size(); ++c)
        m_row[c] = readColumn(SQLUSMALLINT(c + 1), m_reads[c], m_types[c]);
    m_hasRow = true;
}

QVariant OdbcCursor::readColumn(SQLUSMALLINT col, Read read, FieldType type) const
{
    SQLHSTMT h = m_stmt->handle();
    SQLLEN ind = 0;
    switch (read) {
    case Read::Integer: {
        SQLBIGINT v = 0;
        checkStmt(SQLGetData(h, col, SQL_C_SBIGINT, &v, 0, &ind));
        // Only the indicator tells NULL from a stored 0, since the variable keeps its initial zero
        // in both cases.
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
        // The fraction counts nanoseconds; a QDateTime keeps milliseconds.
        return QDateTime(QDate(ts.year, ts.month, ts.day),
                         QTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000u)));
    }
    case Read::Number: {
        const QVariant digits = readText(col);
        if (digits.isNull())
            return digits;
        const QString text = digits.toString().trimmed();
        // A whole number is read from its digits, never through a double,
        // which holds whole numbers exactly only up to 2^53. One that no
        // 64-bit integer holds keeps its digits, so that it is never shown
        // rounded.
        if (isWholeNumberText(text)) {
            bool fits = false;
            const qint64 whole = text.toLongLong(&fits);
            // In a Float column "42" falls through and becomes the double 42.0, but
            // "9007199254740993", which is 2^53 + 1, stays an exact integer. The variant's type
            // can therefore differ from row to row, and the to...() readers check it each time.
            if (fits && (type == FieldType::Integer || whole > kExactInDouble || whole < -kExactInDouble))
                return QVariant(whole);
            if (!fits)
                return QVariant(text.startsWith(QLatin1Char('+')) ? text.mid(1) : text);
        }
        const std::optional<double> v = detail::numberFromOracleText(text);
        if (!v)
            throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        // Reached in an Integer column by text that is not bare digits: "5.0" becomes the integer
        // 5, while "5.5" stays a double.
        if (type == FieldType::Integer && std::abs(*v) < double(kExactInDouble) && *v == std::trunc(*v))
            return QVariant(qint64(*v));
        return QVariant(*v);
    }
    case Read::Binary: return readBinary(col);
    case Read::Text: break;
    }
    return readText(col);
}

QVariant OdbcCursor::readText(SQLUSMALLINT col) const
{
    const std::optional<QByteArray> bytes = readLong(col, SQL_C_WCHAR, sizeof(SQLWCHAR));
    // Oracle holds no empty text: a server that returns one gives NULL here.
    if (!bytes || bytes->isEmpty())
        return QVariant();
    return fromWide(reinterpret_cast<const SQLWCHAR *>(bytes->constData()), bytes->size() / 2);
}

QVariant OdbcCursor::readBinary(SQLUSMALLINT col) const
{
    const std::optional<QByteArray> bytes = readLong(col, SQL_C_BINARY, 0);
    // An empty value stays an empty byte array, distinct from NULL, unlike in readText().
    return bytes ? QVariant(*bytes) : QVariant();
}

std::optional<QByteArray> OdbcCursor::readLong(SQLUSMALLINT col, SQLSMALLINT cType, qsizetype terminator) const
{
    SQLHSTMT h = m_stmt->handle();
    QByteArray out;
    alignas(8) char chunk[4096];
    // Each SQLGetData call continues where the last one stopped, and the indicator gives the
    // length still left before that call. A text of 10000 bytes comes as 4094, 4094 and 1812,
    // because two bytes of each chunk go to the terminator.
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(h, col, cType, chunk, sizeof chunk, &ind);
        if (rc == SQL_NO_DATA)
            break;
        checkStmt(rc);
        if (ind == SQL_NULL_DATA)
            return std::nullopt;
        const qsizetype room = qsizetype(sizeof chunk) - terminator;
        // When more is left than fits, or the driver cannot tell the total, the chunk is full and
        // only its room is taken, so no terminator gets into the value.
        out.append(chunk, (ind == SQL_NO_TOTAL || ind > room) ? room : qsizetype(ind));
        // Plain success marks the last piece; success with information means that more follows.
        if (rc == SQL_SUCCESS)
            break;
    }
    return out;
}

} // namespace romaneio::data::detail
