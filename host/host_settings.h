#pragma once
// The host's settings: where the embedded database lives, whom to sign in as,
// and the passwords. They share the deployment's INI file with the library's
// own connection (ROMANEIO_CONFIG, or ~/.config/romaneio/romaneio.conf),
// which must be readable by its owner only:
//
//   [connection]            environment, taking precedence
//   driver=sqlite|odbc      ROMANEIO_DRIVER
//   server_name=DIR         ROMANEIO_SERVER_NAME (odbc: the connection string)
//   user_name=NAME          ROMANEIO_USER_NAME
//   password=...            ROMANEIO_PASSWORD
//   role_password=...       ROMANEIO_ROLE_PASSWORD
//   [host]
//   company=1
//   language=1
//   locale=pt_BR
//
// Values are read as written (romaneio/common/ini_file.h): whole after the
// first "=", in double quotes when they need their blanks or hold quotes.
// A [host] key given twice or unknown is a warning on stderr naming the line;
// a company or language that is not a whole number in range is an error.
//
// No password has a default: the first run, finding no file at the default
// place, generates random ones and writes them to a new file of mode 0600. A
// file named by ROMANEIO_CONFIG must exist. A file, or its folder, that
// anyone but its owner can write is refused.

#include <QString>

namespace host {

struct HostSettings
{
    QString path;           // the settings file
    QString driver;         // "sqlite" (the embedded database) or "odbc"
    QString databaseDir;    // empty: the default folder; odbc: the connection string
    QString user;
    QString password;
    QString rolePassword;
    int company = 1;
    int language = 1;
    QString locale;         // e.g. "pt_BR"
    bool created = false;   // true when this run wrote a new file
};

struct SettingsLocation
{
    QString path;
    bool named = false;     // by ROMANEIO_CONFIG, rather than the default place
};

// The settings file: ROMANEIO_CONFIG, or the user's config folder.
SettingsLocation settingsLocation();
// The default database folder: the user's data folder, "db" inside it.
QString defaultDatabaseDir();

// Whether dir is the default database folder, the only one a first run may
// create with demo data.
bool isDefaultDatabaseDir(const QString &dir);

// Reads the file; at the default place a missing file is created with fresh
// random passwords. Throws HostError when a named file is missing, when the
// file is readable by others than its owner or can be changed by them, when
// it cannot be written, or when it lacks a password that the environment does
// not give either.
HostSettings loadOrCreateSettings(const SettingsLocation &where);

} // namespace host
