#pragma once
// What Database and Query need from a driver: a forward cursor over a result
// and a way to run statements. One implementation per driver (sqlite, odbc).

#include "romaneio/data/database.h"
#include "romaneio/data/query.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace romaneio::data {

class Cursor
{
public:
    virtual ~Cursor() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    virtual FieldType columnType(int i) const = 0;
    virtual bool hasRow() const = 0;
    // Moves to the next row; false (and no row) past the last one.
    virtual bool next() = 0;
    // Runs the statement again and stands on its first row.
    virtual void rewind() = 0;

    // Valid while hasRow(); without a row every column reads as NULL.
    virtual bool isNull(int i) const = 0;
    virtual qint64 toInteger(int i) const = 0;
    virtual double toFloat(int i) const = 0;
    virtual QString toString(int i) const = 0;
    virtual QDateTime toDateTime(int i) const = 0;
    virtual QByteArray toBytes(int i) const = 0;
    virtual QVariant toVariant(int i) const = 0;
};

// What a driver knows of one execution and its caller cannot see, for the
// statement trace (sql_trace.h).
struct ExecutionReport
{
    // The statements that went to the server, where the driver's dialect
    // rewrote the library's text; empty when it went as written.
    QStringList sent;
    // The rows the last statement changed, where the driver counts them
    // (meaningful for INSERT, UPDATE, DELETE and MERGE only).
    std::optional<qint64> rowsAffected;
};

class Backend
{
public:
    virtual ~Backend() = default;
    virtual NativeHandle nativeHandle() const = 0;
    virtual bool ownsHandle() const = 0;
    // `params` in the order the query declares them (Query::param(i)).
    // `report`, when given, is filled as the statement runs, failing or not.
    virtual std::unique_ptr<Cursor> openCursor(const QString &sql, const std::vector<const Param *> &params,
                                               ExecutionReport *report) = 0;
    virtual void execute(const QString &sql, const std::vector<const Param *> &params, ExecutionReport *report) = 0;
    // Has the server parse and describe the statement (each statement of a
    // block) without running it: a missing object or privilege fails here as
    // it would when run. Nothing is bound and nothing changes.
    virtual void describe(const QString &sql, const std::vector<const Param *> &params, ExecutionReport *report) = 0;
    // A transaction over the statements that follow, until endTransaction;
    // what they write stays the session's alone until it commits.
    virtual void beginTransaction() = 0;
    virtual void endTransaction(bool commit) = 0;
    // The folder of Romaneio's own database the session is on; empty for
    // any other server.
    virtual QString embeddedFolder() const = 0;
};

namespace detail {
// Shared text conversions of field values, as the database layer has always
// done them: dates as "dd/MM/yyyy[ HH:mm:ss]", numbers in the locale's notation.
QString dateTimeText(const QDateTime &dt);
QString floatText(double v);
double parseFloat(const QString &text, bool *ok);
// A number as a server writes it: blanks around, a sign, digits with at most
// one `decimal` character, an exponent; no group characters.
double readNumber(const QString &text, QChar decimal, bool *ok);
QDateTime parseDateTime(const QString &text);
FieldType typeFromDeclaration(const QString &declared);
// The embedded server's error text with Oracle's number for it in front
// (SQLite's "no such table" is ORA-00942), and the number a text opens with.
QString oracleErrorText(const QString &sqliteText);
int oracleErrorCode(const QString &text, int fallback);
// The dialect of an ODBC source from the server name its driver reports
// (SQL_DBMS_NAME): true for Oracle, false for Romaneio's own database through
// the SQLite ODBC driver; DatabaseError naming any other server.
bool odbcSpeaksOracle(const QString &dbmsName);
// A NUMBER as Oracle's ODBC driver writes it in text ("12.791", or "12,791"
// under a session's "," decimal character): the double nearest to the
// decimal, without the binary noise of a conversion to double on the way.
std::optional<double> numberFromOracleText(QString text);
// The ODBC backend speaking to whatever server the connection reaches as it
// speaks to Oracle (the wide calls, the statements as written, results read
// as Oracle's), without asking the server's name. For the tests of the
// backend's mechanics on a real client-server driver: hosts reach ODBC
// through makeOdbcBackend and adoptOdbcBackend, which speak to Oracle alone.
std::unique_ptr<Backend> makeOdbcBackendSpeakingOracle(const QString &connection, const QString &user,
                                                       const QString &password);
} // namespace detail

std::unique_ptr<Backend> makeSqliteBackend(const QString &dir, const QString &user, const QString &password);
std::unique_ptr<Backend> adoptSqliteBackend(void *handle);
std::unique_ptr<Backend> makeOdbcBackend(const QString &dsn, const QString &user, const QString &password);
std::unique_ptr<Backend> adoptOdbcBackend(void *handle);

} // namespace romaneio::data
