#pragma once
// The deployment settings of the library's own connection: the server name
// (the database folder, or the ODBC data source), the database user and its
// password, and the password of the application role. Read from a config file
// (INI: ROMANEIO_CONFIG, or romaneio/romaneio.conf in the user's config
// folder) with the environment overriding each value:
//
//   [connection]            environment
//   driver=sqlite|odbc      ROMANEIO_DRIVER       (sqlite when not given)
//   server_name=...         ROMANEIO_SERVER_NAME
//   user_name=...           ROMANEIO_USER_NAME
//   password=...            ROMANEIO_PASSWORD
//   role_password=...       ROMANEIO_ROLE_PASSWORD
//   sql_trace=FILE          ROMANEIO_SQL_TRACE    (the statement trace; none when not given)
//
// Values are read as written (romaneio/common/ini_file.h): "," and ";" are
// part of a value, and double quotes keep its blanks. A [connection] key given
// twice or unknown is a warning on stderr, once a process, naming the line.
//
// A config file that holds a password and can be read by group or others is
// refused, and so is any config file that group or others can write, or that
// lies in a folder they can write. Nothing is compiled in; the values are
// never logged.

#include <QString>
#include <stdexcept>

namespace romaneio::data {

class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct ConnectionSettings
{
    QString serverName;     // the database folder (sqlite) or ODBC data source / connection string
    QString userName;
    QString password;
    QString rolePassword;
    QString driver = QStringLiteral("sqlite");
    QString sqlTrace;       // the file the statement trace appends to; empty: no trace
};

// The config file path in use: ROMANEIO_CONFIG, else the user's config dir.
QString settingsFilePath();

// Reads the file (when it exists) and the environment. Throws SettingsError
// for a file that cannot be read, that exposes a password to others or that
// others can change.
ConnectionSettings readConnectionSettings();

} // namespace romaneio::data
