// The "odbc" driver: the database through unixODBC's wide-character calls, so
// text keeps its accents whatever the client character set.
//
// The server the driver reaches decides the dialect. Oracle gets the library's
// statements as written (named parameters become "?" markers). Romaneio's own
// database reached through the SQLite ODBC driver gets the rewrites of the
// embedded server, whose functions and packages the driver loads as an
// extension (see embedded_server.h); that session logs in with
// ROMANEIO__LOGIN. Any other server is refused by name.
//
// Its statements, cursors and diagnostics are units of their own
// (odbc_statement.h, odbc_cursor.h, odbc_diagnostics.h); here are the
// connection and the backend that plans and runs statements on it.

#include "backend.h"
#include "odbc_cursor.h"
#include "odbc_diagnostics.h"
#include "odbc_statement.h"
#include "oracle_rewrite.h"
#include "sqlite_dialect.h"

#include "romaneio/data/odbc.h"
#include "romaneio/server/embedded_server.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace romaneio::data {

namespace {

using detail::Call;
using detail::check;
using detail::Dialect;
using detail::fromWideBuffer;
using detail::OdbcCursor;
using detail::OdbcSession;
using detail::OdbcStatement;
using detail::OdbcStatementCache;
using detail::oraclePlan;
using detail::Plan;
using detail::wide;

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
          m_session(std::make_shared<OdbcSession>(dbc, dialect)),
          m_statements(std::make_shared<OdbcStatementCache>(
              [session = m_session](const QString &sql) { return std::make_unique<OdbcStatement>(session, sql); },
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
    // The SQLite driver names its database file (dual.db) as the database.
    QString embeddedFolder() const override
    {
        if (m_dialect != Dialect::Sqlite)
            return QString();
        SQLCHAR name[4096] = {};
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetInfo(m_dbc, SQL_DATABASE_NAME, name, SQLSMALLINT(sizeof name), &len)) || len <= 0)
            return QString();
        const char *bytes = reinterpret_cast<const char *>(name);
        return QFileInfo(QString::fromUtf8(bytes, qstrnlen(bytes, sizeof name - 1))).absolutePath();
    }

    void beginTransaction() override
    {
        m_session->refuseIfLost();
        m_session->check(
            SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
            SQL_HANDLE_DBC, m_dbc);
    }
    void endTransaction(bool commit) override
    {
        m_session->refuseIfLost();
        const SQLRETURN ended = SQLEndTran(SQL_HANDLE_DBC, m_dbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
        // The failure's diagnostics are read before the next call on the
        // connection, which would clear them.
        std::exception_ptr failure;
        try {
            m_session->check(ended, SQL_HANDLE_DBC, m_dbc, commit ? Call::Commit : Call::Rollback);
        } catch (const DatabaseError &) {
            failure = std::current_exception();
        }
        // Back to the driver's default on every path: the connection is the
        // host's, and it expects each statement to commit by itself. A lost
        // connection has no default to go back to.
        try {
            m_session->refuseIfLost();
            m_session->check(
                SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
                SQL_HANDLE_DBC, m_dbc);
        } catch (const DatabaseError &) {
            if (!failure)
                throw;
        }
        if (failure)
            std::rethrow_exception(failure);
    }

    // SQLNumResultCols makes Oracle's driver parse and describe the prepared
    // statement, which SQLPrepare alone may defer to the execution.
    void describe(const QString &sql, const std::vector<const Param *> &params, ExecutionReport *report) override
    {
        m_session->refuseIfLost();
        for (const detail::SqliteStatement &st : planFor(sql, params).statements) {
            if (report)
                report->sent.append(st.sql);
            OdbcStatement stmt(m_session, st.sql);
            stmt.resultColumns();
        }
    }

    std::unique_ptr<Cursor> openCursor(const QString &sql, const std::vector<const Param *> &params,
                                       ExecutionReport *report) override
    {
        m_session->refuseIfLost();
        const Plan &plan = planFor(sql, params);
        if (plan.block || plan.statements.size() != 1)
            throw DatabaseError(QStringLiteral("A PL/SQL block returns no rows: run it with ExecSQL"));
        const detail::SqliteStatement &st = plan.statements.front();
        if (report)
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
        m_session->refuseIfLost();
        const Plan &plan = planFor(sql, params);
        // A block the embedded server runs as several statements is atomic,
        // as on Oracle, without touching work done before the block.
        const bool atomic = plan.block && plan.statements.size() > 1;
        if (atomic)
            direct(QStringLiteral("SAVEPOINT romaneio_block"));
        try {
            for (const detail::SqliteStatement &st : plan.statements) {
                // What the driver gets: the embedded server's rewrites, or
                // Oracle's "?" markers with the comments left out.
                if (report)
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
                    m_session->refuseIfLost();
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
    std::shared_ptr<OdbcSession> m_session;
    std::optional<QSet<QString>> m_dateColumns;
    std::shared_ptr<OdbcStatementCache> m_statements;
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

namespace {

// Connects and takes the connection. `speaks` decides the dialect without
// asking the server's name; only the tests of the backend's mechanics on
// another client-server driver give one.
std::unique_ptr<Backend> connectOdbc(const QString &dsn, const QString &user, const QString &password,
                                     std::optional<Dialect> speaks)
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
    check(rc, detail::FailedCall{SQL_HANDLE_DBC, c.dbc, embedded ? Dialect::Sqlite : Dialect::Oracle, SQL_NULL_HDBC,
                                 Call::Connect});
    c.connected = true;
    const Dialect dialect = speaks ? *speaks : dialectOf(c.dbc);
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

} // namespace

std::unique_ptr<Backend> makeOdbcBackend(const QString &dsn, const QString &user, const QString &password)
{
    return connectOdbc(dsn, user, password, std::nullopt);
}

std::unique_ptr<Backend> detail::makeOdbcBackendSpeakingOracle(const QString &connection, const QString &user,
                                                               const QString &password)
{
    return connectOdbc(connection, user, password, Dialect::Oracle);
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
