#pragma once
// Reaching a database folder of the embedded server through an ODBC driver
// (Debian's SQLite3 driver) instead of the embedded backend: the same data,
// the same statements, the ODBC path.

#include <romaneio/common/odbc_keywords.h>

#include <QString>

#include <memory>
#include <vector>

namespace romaneio::data {

class Backend;

// An ODBC connection opened the way a host opens its own and lends to the
// library (Database::adopt): the same connect as the "odbc" driver's, the
// login of Romaneio's own database included. Owns its handles; closes them
// when destroyed. Throws DatabaseError when the connect fails.
class OdbcConnection
{
public:
    // `connection`: a connection string or a data source name.
    OdbcConnection(const QString &connection, const QString &user, const QString &password);
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection &) = delete;
    OdbcConnection &operator=(const OdbcConnection &) = delete;

    void *handle() const;   // the SQLHDBC

private:
    std::unique_ptr<Backend> m_backend;
};

// The keywords of an ODBC connection string as a driver manager reads
// them; the host program's checks read them with the same parser.
using common::OdbcAttribute;
using common::odbcAttributes;

// The server extension (libromaneio_server_ext.so) that the SQLite ODBC
// driver loads to speak the embedded server's Oracle SQL: beside this
// library, or in the lib/ folder beside the program's bin/.
QString serverExtensionPath();

// The connection string (the "odbc" driver's SERVER NAME) that opens the
// database folder `folder` through the SQLite ODBC driver `driver` (a name
// from odbcinst.ini or the driver library's path) with the server extension
// loaded. The login stays out of it: USER NAME and PASSWORD log in after
// connecting. Throws DatabaseError for a name or path that cannot stand in
// a connection string.
QString embeddedOdbcConnectionString(const QString &folder, const QString &driver);

} // namespace romaneio::data
