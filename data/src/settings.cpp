#include "romaneio/data/settings.h"

#include <romaneio/common/ini_file.h>
#include <romaneio/common/settings_file.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <cstdio>
#include <sys/stat.h>

namespace romaneio::data {

SettingsError::SettingsError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString settingsFilePath()
{
    const QString fromEnv = qEnvironmentVariable("ROMANEIO_CONFIG");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("romaneio/romaneio.conf"));
}

namespace {

void overrideFromEnvironment(QString &value, const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return;
    // Bytes that are no UTF-8 would all read as U+FFFD: "senha\xe7" and
    // "senha\xe3" would be one password.
    const QByteArray bytes = qgetenv(name);
    if (!bytes.isValidUtf8())
        throw SettingsError(QStringLiteral("%1 is not UTF-8 text").arg(QLatin1String(name)));
    value = QString::fromUtf8(bytes);
}

bool writableByOthers(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH));
}

// Whoever can change the file, or replace it in its folder, can point the
// connection at a server of theirs and receive the password.
void checkNotWritableByOthers(const QFileInfo &file)
{
    const QString folder = file.absolutePath();
    if (writableByOthers(folder))
        throw SettingsError(QStringLiteral("The folder %1 of the settings file can be changed by other users: "
                                           "make it writable by its owner only (chmod go-w %1)")
                                .arg(folder));
    if (writableByOthers(file.absoluteFilePath()))
        throw SettingsError(QStringLiteral("The settings file %1 can be changed by other users: make it writable "
                                           "by its owner only (chmod 600 %1)")
                                .arg(file.absoluteFilePath()));
}

// The library reads [connection]; [host] is the host program's, which warns
// about it itself.
const common::IniReaders kReaders{
    {{QStringLiteral("connection"),
      {QStringLiteral("driver"), QStringLiteral("server_name"), QStringLiteral("user_name"), QStringLiteral("password"),
       QStringLiteral("role_password"), QStringLiteral("sql_trace")}}},
    {QStringLiteral("host")}};

// The settings are read on every connect: each warning is said once a
// process, on stderr, where whoever runs the program looks.
void warnOnce(const QStringList &warnings)
{
    static QMutex mutex;
    static QSet<QString> said;
    const QMutexLocker lock(&mutex);
    for (const QString &w : warnings) {
        if (!said.contains(w)) {
            said.insert(w);
            std::fprintf(stderr, "romaneio: warning: %s\n", w.toLocal8Bit().constData());
        }
    }
}

} // namespace

ConnectionSettings readConnectionSettings()
{
    ConnectionSettings s;
    // Judged as the file the path resolves to, and the folders above it.
    const common::SettingsFileTrust trust = common::trustSettingsFile(settingsFilePath());
    const QString path = trust.file;
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isFile() || !info.isReadable())
            throw SettingsError(QStringLiteral("The settings file %1 cannot be read").arg(path));
        if (!trust.problem.isEmpty())
            throw SettingsError(trust.problem);
        checkNotWritableByOthers(info);
        const common::IniFile file = common::readIni(path, kReaders);
        if (!file.error.isEmpty())
            throw SettingsError(QStringLiteral("The settings file %1 cannot be read: %2").arg(path, file.error));
        warnOnce(file.warnings);
        const QString connection = QStringLiteral("connection");
        s.serverName = file.value(connection, QStringLiteral("server_name"));
        s.userName = file.value(connection, QStringLiteral("user_name"));
        s.password = file.value(connection, QStringLiteral("password"));
        s.rolePassword = file.value(connection, QStringLiteral("role_password"));
        s.driver = file.value(connection, QStringLiteral("driver"), s.driver);
        s.sqlTrace = file.value(connection, QStringLiteral("sql_trace"));
        const bool holdsSecret = !s.password.isEmpty() || !s.rolePassword.isEmpty();
        const QFileDevice::Permissions exposed = QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (holdsSecret && (info.permissions() & exposed))
            throw SettingsError(QStringLiteral("The settings file %1 holds a password and can be read by other "
                                               "users: make it readable by its owner only (chmod 600)")
                                    .arg(path));
    }
    overrideFromEnvironment(s.serverName, "ROMANEIO_SERVER_NAME");
    overrideFromEnvironment(s.userName, "ROMANEIO_USER_NAME");
    overrideFromEnvironment(s.password, "ROMANEIO_PASSWORD");
    overrideFromEnvironment(s.rolePassword, "ROMANEIO_ROLE_PASSWORD");
    overrideFromEnvironment(s.driver, "ROMANEIO_DRIVER");
    overrideFromEnvironment(s.sqlTrace, "ROMANEIO_SQL_TRACE");
    // It goes to the server inside double quotes (SET ROLE ... IDENTIFIED BY
    // "..."), where Oracle takes no double quote and no NUL.
    if (s.rolePassword.contains(QLatin1Char('"')) || s.rolePassword.contains(QChar()))
        throw SettingsError(QStringLiteral("The role password (role_password in %1, or ROMANEIO_ROLE_PASSWORD) holds a "
                                           "double quote or a NUL, which Oracle takes in no password")
                                .arg(path));
    s.driver = s.driver.trimmed().toLower();
    if (s.driver.isEmpty())
        s.driver = QStringLiteral("sqlite");
    if (s.driver != QLatin1String("sqlite") && s.driver != QLatin1String("odbc"))
        throw SettingsError(QStringLiteral("Unknown database driver '%1' in the settings (sqlite or odbc)").arg(s.driver));
    return s;
}

} // namespace romaneio::data
