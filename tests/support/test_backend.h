#pragma once
// The backend the library's statements run on in a test binary. CTest runs
// the binaries that take part twice: once on the embedded server, and once
// with ROMANEIO_TEST_BACKEND=odbc, where the same fixture folder is reached
// through Debian's SQLite ODBC driver (the driver library's path is built
// in, so no odbcinst.ini entry is needed) with the server extension loaded.
//
// A fixture takes part by connecting through these helpers instead of
// naming the embedded server: connectionParams()/driverName() for a
// connection the library opens itself, HostConnection for one the host opens
// and hands over.

#include "fixture.h"

#include "romaneio/data/database.h"

#include <QString>
#include <QStringList>

namespace romaneio::test {

enum class Backend { Embedded, Odbc };

Backend backend();
QString backendName();   // "embedded" or "odbc", for messages

// The Data_Base driver and SERVER NAME that reach `folder` on the backend.
QString driverName();
QString serverName(const QString &folder);
QStringList connectionParams(const QString &folder, const server::Login &login);

// SET ROLE VELOR_USER with the fixture's role password on the connection
// under `alias`: without it a session reaches nothing of the schemas.
void enableRole(const QString &alias);
// The same on every connect of `db`, and nothing else: the session keeps
// Oracle's national-language defaults.
void enableRoleOnConnect(data::Database &db);

// The SQLite ODBC driver: its library's path.
QString sqliteOdbcDriver();

// A connection opened the way a host opens its own, on the backend under
// test: an embedded-server handle or a logged-in ODBC connection handle.
class HostConnection
{
public:
    HostConnection(const QString &folder, const server::Login &login, Backend on = backend());
    explicit HostConnection(const QString &folder);   // as Fixture::login()
    ~HostConnection();
    HostConnection(const HostConnection &) = delete;
    HostConnection &operator=(const HostConnection &) = delete;

    data::NativeHandle handle() const;
    // Ends the connection under whoever uses it, as a failing network or
    // server does (ODBC only: the embedded server has no such failure).
    void cut();
    // Cuts the connection under `db`, which has adopted it. The SQLite ODBC
    // driver lets a connection go only once its statements are gone (Oracle's
    // goes whenever the network does), so `db` adopts it afresh first.
    void cutUnder(data::Database &db);

private:
    void disconnect();

    Backend m_backend;
    server::Connection m_sqlite;
    void *m_env = nullptr;
    void *m_dbc = nullptr;
    bool m_connected = false;
};

} // namespace romaneio::test
