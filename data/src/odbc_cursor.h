#pragma once
// The odbc driver's cursor: the rows of one executed statement, read whole
// and typed the way the embedded backend types them. Apart from the
// statement because reading a result is its own set of driver quirks (each
// column fetched once, numbers as text, dates as day counts).

#include "backend.h"
#include "odbc_statement.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace romaneio::data::detail {

// Reads each row whole into variants: ODBC lets a column be fetched only
// once, and the cursor's readers may ask for a column several times.
class OdbcCursor final : public Cursor
{
public:
    OdbcCursor(std::unique_ptr<OdbcStatement> stmt, std::shared_ptr<OdbcStatementCache> cache, QString sql);
    ~OdbcCursor() override;

    int columnCount() const override { return int(m_types.size()); }
    QString columnName(int i) const override { return m_names.at(i); }
    void renameColumn(int i, const QString &name) { m_names[i] = name; }
    FieldType columnType(int i) const override { return m_types[size_t(i)]; }
    bool hasRow() const override { return m_hasRow; }
    bool next() override;
    void rewind() override;
    bool isNull(int i) const override { return !m_hasRow || m_row[size_t(i)].isNull(); }
    qint64 toInteger(int i) const override;
    double toFloat(int i) const override;
    QString toString(int i) const override;
    QDateTime toDateTime(int i) const override;
    QByteArray toBytes(int i) const override { return value(i).toByteArray(); }
    QVariant toVariant(int i) const override { return value(i); }

private:
    // How a column's values are fetched.
    enum class Read { Text, Number, Integer, Double, Stamp, DayCount, Binary };

    void checkStmt(SQLRETURN rc) const { m_stmt->check(rc); }

    void describe(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits);
    const QVariant &value(int i) const;
    static double textNumber(const QString &t);
    void fetch();
    QVariant readColumn(SQLUSMALLINT col, Read read, FieldType type) const;
    QVariant readText(SQLUSMALLINT col) const;
    QVariant readBinary(SQLUSMALLINT col) const;
    // A value of any length, in pieces; text ends each piece with a zero of
    // `terminator` bytes. Nothing for NULL.
    std::optional<QByteArray> readLong(SQLUSMALLINT col, SQLSMALLINT cType, qsizetype terminator) const;

    std::unique_ptr<OdbcStatement> m_stmt;
    std::shared_ptr<OdbcStatementCache> m_cache;
    QString m_sql;
    QStringList m_names;
    std::vector<FieldType> m_types;
    std::vector<Read> m_reads;
    std::vector<QVariant> m_row;
    bool m_hasRow = false;
};

} // namespace romaneio::data::detail
