#pragma once
// The embedded server: SQLite speaking the subset of Oracle SQL that the
// library writes. A database folder holds one file per schema (velor.db,
// velor_fis.db, ...); a connection attaches each under its schema name, keeps a
// per-connection session (user, current company, role, clock offset) and has
// the Oracle functions and the server packages registered on it.
//
// This layer knows nothing of the data layer above it: it opens, creates and
// closes raw sqlite3 connections.
//
// What the data layer can rely on, per connection:
// - the main database holds DUAL (one row, DUMMY = 'X'); the schemas are
//   attached as VELOR, VELOR_FIS, VELOR_PCP, VELOR_VEN, VELOR_MAT, VELOR_PEC;
//   rollback journal, foreign keys on (within one schema: SQLite cannot keep a
//   key across attached files), busy timeout of a few seconds.
// - dates are REAL counts of days since 1899-12-30 00:00 (see day_count.h);
//   DATE columns are declared with the type DATE.
// - Oracle functions: DECODE, NVL, NVL2, TRUNC and ROUND (numbers and dates),
//   TO_CHAR, TO_NUMBER, TO_DATE, UPPER, LOWER (all of Unicode), SUBSTR, INSTR,
//   LPAD, RPAD, LENGTH, REPLACE, TRIM, LTRIM, RTRIM, CONCAT, GREATEST, LEAST,
//   MOD, ABS, SIGN, FLOOR, CEIL, SUM and AVG (decimal), ADD_MONTHS, LAST_DAY,
//   SYSDATE(), USER();
//   LIKE is case-sensitive. Each gives NULL for an empty text, as Oracle holds none.
// - Oracle's operators as functions the data layer's rewrite calls:
//   ROMANEIO__CONCAT(...) for || (NULL operands skipped, numbers written as
//   Oracle writes them), ROMANEIO__ADD/SUB/MUL/DIV(a, b) (exact division,
//   no binary noise), ROMANEIO__SECONDS(d) (date arithmetic in whole
//   seconds), ROMANEIO__TRIM(ends, c, s) for TRIM(... FROM s).
// - Numbers converted to text, and text read as numbers, use the session's
//   numeric characters: Oracle's ".," until VELOR.SET_NLS_PARAMETERS, which
//   sets ",." (or the pair the environment variable
//   ROMANEIO_SERVER_NLS_NUMERIC_CHARACTERS names).
// - Server objects are functions named by functionNameFor(); a procedure is
//   a function returning NULL, run as SELECT. A failing server object raises
//   an Oracle-style text ("ORA-20001: ...").
// - ROMANEIO__SET_ROLE(role, password) is what "SET ROLE r IDENTIFIED BY p"
//   becomes: it fails with ORA-01979 when the password does not match the
//   role's stored hash, ORA-01919 when the role does not exist.
// - ROMANEIO__SESSION(name) shows the session: 'ROLE' (the enabled role or
//   NULL), 'NLS' (1 once SET_NLS_PARAMETERS ran), 'DATE_FORMAT',
//   'NUMERIC_CHARACTERS',
//   'CLOCK_OFFSET' (seconds), 'PENDING_INCONSISTENCIES', 'USER'.
// - ROMANEIO__DATE_TEXT(d) turns a date into text with the session's default
//   date format (the one an Oracle session uses for an implicit conversion:
//   "YYYY-MM-DD HH24:MI:SS" at first, "DD/MM/YYYY" once
//   VELOR.SET_NLS_PARAMETERS has run); TO_DATE(text) reads the same format.
// - Users (VELOR.USUARIO_BANCO) and roles (VELOR.PAPEL_ACESSO) are stored as
//   salted PBKDF2-HMAC-SHA256 hashes; VELOR.USUARIO_EMPRESA lists the
//   companies of each user, which the view VELOR.EMPRESAS_PERMITIDAS shows
//   for the connected one.
// - VELOR_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE(n [, description]) fails
//   the way the online accounting does: it leaves n pending inconsistencies
//   for grava_inconsistencia and raises an error carrying "CTB_ONLINE".

#include <QList>
#include <QString>
#include <vector>
#include <QStringList>
#include <memory>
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

// Raised when another connection (another user of the same folder) held a
// lock for longer than a connection waits for it. The database is healthy;
// the same request may succeed a moment later.
class BusyError : public ServerError
{
public:
    using ServerError::ServerError;
};

// The message of BusyError, naming the folder when it is known.
QString busyMessage(const QString &dir = QString());

// The schemas, in attach order. The first one's file is velor.db, and so on.
QStringList schemaNames();

struct Login
{
    QString user;      // database user; USER returns it in upper case
    QString password;  // checked against the stored hash
};

// Opens a connection to the database folder `dir` as `login`. Throws
// ServerError when the folder is missing or is not a Romaneio database, or when
// the user/password do not match; BusyError when another connection keeps the
// folder locked past the wait. The caller owns the handle and frees it with
// close().
sqlite3 *open(const QString &dir, const Login &login);
void close(sqlite3 *db);

// Makes a connection that another program opened on the main file of a
// database folder (the SQLite ODBC driver, which loads the server extension
// on it) a session of the embedded server: the schemas attached, the Oracle
// functions and server objects registered. The schemas' tables stay closed
// until "SELECT ROMANEIO__LOGIN(user, password)" succeeds on it, which checks
// the login as open() does (ORA-01017 otherwise) and makes it the session's
// user. Throws ServerError when the file is no Romaneio database's main file.
void serveForeignConnection(sqlite3 *db);

// Owner of a handle from open().
struct ConnectionCloser
{
    void operator()(sqlite3 *db) const { close(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
inline Connection connect(const QString &dir, const Login &login)
{
    return Connection(open(dir, login));
}

// How long a statement waits for a lock another session holds, in ms.
int lockWaitMs();

// The file of one schema inside a database folder ("velor_fis.db").
QString schemaFileName(const QString &schema);
// The main database file of a folder, which holds DUAL.
QString mainFileName();

// Creates the user or replaces its password, and sets the companies it may
// see (VELOR.EMPRESAS_PERMITIDAS). Stores a salted hash, never the password.
void setUser(const QString &dir, const Login &login, const QList<int> &companies);
// Sets the password of an application role (VELOR_USER), stored hashed.
void setRolePassword(const QString &dir, const QString &role, const QString &password);
// Why a role password cannot be used by a session (it goes inside double
// quotes in SET ROLE ... IDENTIFIED BY), as a sentence; empty when it can.
QString rolePasswordDefect(const QString &password);

// True when `dir` holds a Romaneio database (all schema files present,
// stamped as ours and as long as their headers say). A file that another
// connection keeps locked past the wait is neither ours nor foreign: that
// throws BusyError.
bool isDatabaseFolder(const QString &dir);
// Why `dir` is not one, as a sentence for the user naming the missing,
// foreign, damaged or cut file; empty when it is.
QString databaseFolderDefect(const QString &dir);

// SQLite's quick_check of each file of a database folder (its main file,
// then each schema's), read-only: each file's name with what the check found
// wrong in it, empty when the file is sound. A file that is damaged in its
// middle opens and answers its header like a sound one; only a check of its
// pages finds the damage.
struct FileCheck
{
    QString file;
    QString problem;
};
std::vector<FileCheck> checkFolderFiles(const QString &dir);

// Shifts SYSDATE of one connection by `seconds`, as the session's own
// setting (SELECT ROMANEIO__SET_CLOCK_OFFSET(seconds) on the connection does
// the same): a server whose clock is off, for the clock check.
void setClockOffset(sqlite3 *db, qint64 seconds);

// Enables the application role `role` on the session of `db` with its
// password, as SET ROLE ... IDENTIFIED BY does; throws ServerError with the
// server's text (ORA-01979, ORA-01919) when it is refused. Until then the
// objects of the schemas are out of the session's reach.
void setRole(sqlite3 *db, const QString &role, const QString &password);

// The name under which a dotted server object (SCHEMA.PACKAGE.FUNCTION,
// SCHEMA.PROCEDURE) is registered as an SQLite function: the parts in upper
// case joined by "__", e.g. VELOR__PKG_VELOR__SET_EMPRESA.
QString functionNameFor(const QStringList &dottedParts);

// True when `name` (as returned by functionNameFor) is a server object
// registered on `db`.
bool hasFunction(sqlite3 *db, const QString &name);

} // namespace romaneio::server
