#include "host_settings.h"

#include "plugin_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

QString randomPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    const int n = int(sizeof(alphabet)) - 1;
    QString out;
    for (int i = 0; i < 24; ++i)
        out.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(n)]));
    return out;
}

// Writes the file's text through a descriptor opened with mode 0600 from the
// start, so that the passwords are never readable by anyone else, not even
// for a moment.
void writePrivateFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw HostError(QStringLiteral("cannot create the settings file %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    qint64 done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw HostError(QStringLiteral("cannot write the settings file %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(err))));
        }
        done += n;
    }
    ::close(fd);
}

void checkPrivate(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw HostError(QStringLiteral("cannot read the settings file %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        throw HostError(QStringLiteral("the settings file %1 holds passwords and is readable by others; "
                                       "make it private with: chmod 600 %1")
                            .arg(path));
}

} // namespace

QString defaultSettingsPath()
{
    const QString fromEnv = qEnvironmentVariable("ROMANEIO_CONFIG");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/romaneio/romaneio.conf");
}

QString defaultDatabaseDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/db");
}

HostSettings loadOrCreateSettings(const QString &path)
{
    HostSettings s;
    s.path = path;
    if (!QFileInfo::exists(path)) {
        const QByteArray text = QStringLiteral("[connection]\n"
                                               "server_name=%1\n"
                                               "user_name=romaneio\n"
                                               "password=%2\n"
                                               "role_password=%3\n"
                                               "[host]\n"
                                               "company=1\n"
                                               "language=1\n"
                                               "locale=pt_BR\n")
                                    .arg(defaultDatabaseDir(), randomPassword(), randomPassword())
                                    .toUtf8();
        writePrivateFile(path, text);
        s.created = true;
    }
    checkPrivate(path);

    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw HostError(QStringLiteral("cannot read the settings file %1").arg(path));
    s.driver = ini.value(QStringLiteral("connection/driver"), QStringLiteral("sqlite")).toString();
    s.databaseDir = ini.value(QStringLiteral("connection/server_name")).toString();
    s.user = ini.value(QStringLiteral("connection/user_name"), QStringLiteral("romaneio")).toString();
    s.password = ini.value(QStringLiteral("connection/password")).toString();
    s.rolePassword = ini.value(QStringLiteral("connection/role_password")).toString();
    s.company = ini.value(QStringLiteral("host/company"), 1).toInt();
    s.language = ini.value(QStringLiteral("host/language"), 1).toInt();
    s.locale = ini.value(QStringLiteral("host/locale"), QStringLiteral("pt_BR")).toString();

    const auto fromEnvironment = [](const char *name, QString &value) {
        if (qEnvironmentVariableIsSet(name))
            value = qEnvironmentVariable(name);
    };
    fromEnvironment("ROMANEIO_DRIVER", s.driver);
    s.driver = s.driver.trimmed().toLower();
    if (s.driver != QLatin1String("sqlite") && s.driver != QLatin1String("odbc"))
        throw HostError(QStringLiteral("unknown driver \"%1\" in %2: sqlite or odbc").arg(s.driver, path));
    fromEnvironment("ROMANEIO_SERVER_NAME", s.databaseDir);
    fromEnvironment("ROMANEIO_USER_NAME", s.user);
    fromEnvironment("ROMANEIO_PASSWORD", s.password);
    fromEnvironment("ROMANEIO_ROLE_PASSWORD", s.rolePassword);
    if (s.password.isEmpty())
        throw HostError(QStringLiteral("no database password: set password in %1 or ROMANEIO_PASSWORD").arg(path));
    return s;
}

} // namespace host
