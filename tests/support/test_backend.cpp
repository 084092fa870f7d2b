/*
 * Lets the same tests run on the embedded server or through ODBC, chosen by an environment
 * variable. The free functions translate a database folder and a login into the driver name and
 * parameters the chosen backend needs, while HostConnection opens a connection itself and lends
 * out its native handle. Its constructor logs in and then sets the role, in that order on both
 * backends. On ODBC it owns an environment and a connection handle, and m_connected records
 * whether the connection still has to be closed before they are freed.
 */
#include "test_backend.h"

#include "romaneio/data/odbc.h"
#include "romaneio/data/query.h"

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>

namespace romaneio::test {

namespace {

// Reads the first diagnostic record only. The buffers start zeroed, so when there is no record the
// result is a single blank, and never an empty string. The handle must not have been freed yet.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    SQLCHAR state[8] = {}, text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &len);
    return std::string(reinterpret_cast<const char *>(state)) + " " + reinterpret_cast<const char *>(text);
}

} // namespace

Backend backend()
{
    // The variable is read once, at the first call, so it must be set before that; later changes
    // have no effect. Any value other than "odbc", or none, means the embedded server.
    static const Backend b = qEnvironmentVariable("ROMANEIO_TEST_BACKEND") == QLatin1String("odbc") ? Backend::Odbc
                                                                                                     : Backend::Embedded;
    return b;
}

QString backendName()
{
    return backend() == Backend::Odbc ? QStringLiteral("odbc") : QStringLiteral("embedded");
}

QString driverName()
{
    return backend() == Backend::Odbc ? QStringLiteral("odbc") : QStringLiteral("sqlite");
}

QString sqliteOdbcDriver()
{
    return QStringLiteral(ROMANEIO_SQLITE_ODBC_DRIVER);
}

QString serverName(const QString &folder)
{
    // An empty folder stays empty on ODBC too, instead of becoming a connection string that names
    // no folder.
    if (folder.isEmpty())
        return folder;
    return backend() == Backend::Odbc ? data::embeddedOdbcConnectionString(folder, sqliteOdbcDriver()) : folder;
}

QStringList connectionParams(const QString &folder, const server::Login &login)
{
    return {QStringLiteral("SERVER NAME=") + serverName(folder), QStringLiteral("USER NAME=") + login.user,
            QStringLiteral("PASSWORD=") + login.password};
}

void enableRole(const QString &alias)
{
    data::Query q(alias);
    q.setSqlText(QStringLiteral("SET ROLE VELOR_USER IDENTIFIED BY \"%1\"").arg(Fixture::instance().rolePassword()));
    q.execSql();
}

void enableRoleOnConnect(data::Database &db)
{
    // The lambda captures nothing and works on the database it is handed, so it holds no reference
    // to db. Assigning it replaces a handler set earlier.
    db.afterConnect = [](data::Database &connected) { enableRole(connected.aliasName()); };
}

HostConnection::HostConnection(const QString &folder) : HostConnection(folder, Fixture::instance().login()) {}

HostConnection::HostConnection(const QString &folder, const server::Login &login, Backend on) : m_backend(on)
{
    // Here m_env and m_dbc stay null and m_connected stays false, which makes disconnect() and
    // cut() do nothing later.
    if (m_backend == Backend::Embedded) {
        m_sqlite = server::connect(folder, login);
        server::setRole(m_sqlite.get(), QStringLiteral("VELOR_USER"), Fixture::instance().rolePassword());
        return;
    }
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC wants the version set on the environment before a connection handle is allocated from
    // it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    m_env = env;
    m_dbc = dbc;
    QByteArray conn = data::embeddedOdbcConnectionString(folder, sqliteOdbcDriver()).toUtf8();
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(conn.data()),
                                        SQLSMALLINT(conn.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
        // The message is fetched before the handle it belongs to is freed. The handles are freed
        // by hand because the destructor does not run for an object whose constructor throws.
        const std::string why = diagnostics(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw std::runtime_error("cannot reach the test plant through ODBC: " + why);
    }
    m_connected = true;
    // The host logs its session in, as the ODBC backend does.
    SQLHSTMT st = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    QByteArray user = login.user.toUtf8(), password = login.password.toUtf8();
    // The driver reads the bound buffers and lengths at execution, not at binding, so these
    // variables have to live until SQLExecDirect returns.
    SQLLEN userLen = user.size(), passwordLen = password.size();
    SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, SQLULEN(user.size()), 0, user.data(), userLen,
                     &userLen);
    SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, SQLULEN(password.size()), 0, password.data(),
                     passwordLen, &passwordLen);
    SQLCHAR sql[] = "SELECT ROMANEIO__LOGIN(?, ?)";
    SQLRETURN rc = SQLExecDirect(st, sql, SQL_NTS);
    if (SQL_SUCCEEDED(rc)) {
        // Then the application role, as a plant's host session has it.
        SQLFreeStmt(st, SQL_CLOSE);
        // The statement is used again with one parameter instead of two: the open cursor is closed
        // and both old bindings are dropped first.
        SQLFreeStmt(st, SQL_RESET_PARAMS);
        QByteArray role = Fixture::instance().rolePassword().toUtf8();
        SQLLEN roleLen = role.size();
        SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, SQLULEN(role.size()), 0, role.data(),
                         roleLen, &roleLen);
        SQLCHAR setRole[] = "SELECT ROMANEIO__SET_ROLE('VELOR_USER', ?)";
        rc = SQLExecDirect(st, setRole, SQL_NTS);
    }
    // Holds the failure of either step, since rc comes from the login or, if that succeeded, from
    // the role. It must be read before the statement is freed.
    const std::string why = SQL_SUCCEEDED(rc) ? std::string() : diagnostics(SQL_HANDLE_STMT, st);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    if (!why.empty()) {
        disconnect();
        throw std::runtime_error("the test plant refused the login through ODBC: " + why);
    }
}

HostConnection::~HostConnection()
{
    disconnect();
}

// Order matters: ODBC does not free a connection handle that is still connected, nor an
// environment that still has connection handles. After cut() only the two frees remain, and a
// second call finds null handles and does nothing.
void HostConnection::disconnect()
{
    if (m_connected)
        SQLDisconnect(m_dbc);
    if (m_dbc)
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    if (m_env)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    m_connected = false;
    m_dbc = m_env = nullptr;
}

data::NativeHandle HostConnection::handle() const
{
    // Ownership stays here: the handle is lent, so this object must outlive its use.
    if (m_backend == Backend::Embedded)
        return {data::NativeHandle::Kind::Sqlite, m_sqlite.get()};
    return {data::NativeHandle::Kind::Odbc, m_dbc};
}

void HostConnection::cutUnder(data::Database &db)
{
    db.release();
    db.adopt(handle());
    cut();
}

void HostConnection::cut()
{
    // On failure m_connected stays true, so the destructor tries to disconnect again. On success
    // the handle itself stays allocated until disconnect(), so a user of it meets a closed
    // connection and not a freed handle.
    if (m_connected && !SQL_SUCCEEDED(SQLDisconnect(m_dbc)))
        throw std::runtime_error("cannot cut the connection: " + diagnostics(SQL_HANDLE_DBC, m_dbc));
    m_connected = false;
}

} // namespace romaneio::test
