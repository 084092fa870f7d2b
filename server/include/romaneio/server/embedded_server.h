#pragma once
// The embedded server: SQLite speaking the subset of Oracle SQL that the
// library writes. A database folder holds one file per schema (velor.db,
// velor_fis.db, ...); a connection attaches each under its schema name, keeps a
// per-connection session (user, current company, role, clock offset) and has
// the Oracle functions and the server packages registered on it.
//
// This layer knows nothing of the data layer above it: it opens, creates and
// closes raw sqlite3 connections.

#include <QString>
#include <QStringList>
#include <stdexcept>

struct sqlite3;

namespace romaneio::server {

// Raised for failures of the server itself (missing folder, bad login, ...).
// The text is already worded for a person and names what went wrong.
class ServerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The schemas, in attach order. The first one's file is velor.db, and so on.
QStringList schemaNames();

struct Login
{
    QString user;      // database user; USER returns it in upper case
    QString password;  // checked against the stored hash
};

// Opens a connection to the database folder `dir` as `login`. Throws
// ServerError when the folder is missing or is not a Romaneio database, or when
// the user/password do not match. The caller owns the handle and frees it with
// close().
sqlite3 *open(const QString &dir, const Login &login);
void close(sqlite3 *db);

// True when `dir` holds a Romaneio database (all schema files present and
// stamped as ours).
bool isDatabaseFolder(const QString &dir);

// Shifts SYSDATE of one connection by `seconds` (tests of the clock check).
// The environment variable ROMANEIO_SERVER_CLOCK_OFFSET (seconds) sets the
// initial value of every new connection.
void setClockOffset(sqlite3 *db, qint64 seconds);

// The name under which a dotted server object (SCHEMA.PACKAGE.FUNCTION,
// SCHEMA.PROCEDURE) is registered as an SQLite function: the parts in upper
// case joined by "__", e.g. VELOR__PKG_VELOR__SET_EMPRESA.
QString functionNameFor(const QStringList &dottedParts);

// True when `name` (as returned by functionNameFor) is a server object
// registered on `db`.
bool hasFunction(sqlite3 *db, const QString &name);

} // namespace romaneio::server
