#include "host_settings.h"

#include "plugin_loader.h"

#include <romaneio/common/ini_file.h>
#include <romaneio/common/settings_file.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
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

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Creates the missing folders of path, each private to its owner.
void makePrivateFolders(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return;
    makePrivateFolders(QFileInfo(clean).absolutePath());
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST)
        throw HostError(QStringLiteral("cannot create the folder %1: %2").arg(clean, systemError(errno)));
}

// A temporary file beside the target, removed unless it was put in place.
class TemporaryFile
{
public:
    explicit TemporaryFile(const QString &target)
    {
        const QFileInfo info(target);
        m_name = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                   + QStringLiteral(".XXXXXX"));
        // mkostemp creates the file with mode 0600.
        m_fd = ::mkostemp(m_name.data(), O_CLOEXEC);
        if (m_fd < 0)
            throw HostError(QStringLiteral("cannot create the settings file %1: %2").arg(target, systemError(errno)));
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_placed)
            ::unlink(m_name.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // 0 when the whole text reached the disk, else the error number.
    int write(const QByteArray &text)
    {
        qint64 done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(m_fd, text.constData() + done, size_t(text.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            done += n;
        }
        if (::fsync(m_fd) != 0)
            return errno;
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

    // Renames the file to target, never over a file that appeared meanwhile.
    int placeAt(const QString &target)
    {
        const QByteArray to = QFile::encodeName(target);
        int rc = ::renameat2(AT_FDCWD, m_name.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A filesystem without the no-replace rename: a hard link is just
            // as unable to overwrite.
            rc = ::link(m_name.constData(), to.constData());
            if (rc == 0)
                ::unlink(m_name.constData());
        }
        if (rc != 0)
            return errno;
        m_placed = true;
        return 0;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    bool m_placed = false;
};

// Writes the file whole or not at all: a temporary file of mode 0600 from its
// creation, so that the passwords are never readable by anyone else, not even
// for a moment, renamed into place once everything reached the disk.
void writePrivateFile(const QString &path, const QByteArray &text)
{
    const QString folder = QFileInfo(path).absolutePath();
    makePrivateFolders(folder);
    TemporaryFile file(path);
    if (const int err = file.write(text))
        throw HostError(QStringLiteral("cannot write the settings file %1: %2").arg(path, systemError(err)));
    if (const int err = file.placeAt(path))
        throw HostError(QStringLiteral("cannot create the settings file %1: %2").arg(path, systemError(err)));
    // The rename itself reaches the disk with the folder.
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw HostError(QStringLiteral("cannot read the settings file %1: %2").arg(path, systemError(errno)));
    return st.st_mode;
}

// Whoever can read the file learns the passwords; whoever can change it, or
// replace it in its folder, can point the host at a database of theirs.
void checkPrivate(const QString &given)
{
    // The file the path resolves to, and the folders above it.
    const romaneio::common::SettingsFileTrust trust = romaneio::common::trustSettingsFile(given);
    if (!trust.problem.isEmpty())
        throw HostError(trust.problem);
    const QString path = trust.file;
    const QString folder = QFileInfo(path).absolutePath();
    if (modeOf(folder) & (S_IWGRP | S_IWOTH))
        throw HostError(QStringLiteral("the folder %1 of the settings file can be changed by other users; "
                                       "make it writable by its owner only with: chmod go-w %1")
                            .arg(folder));
    const mode_t mode = modeOf(path);
    if (!S_ISREG(mode))
        throw HostError(QStringLiteral("the settings file %1 is not a file").arg(path));
    if (mode & (S_IWGRP | S_IWOTH))
        throw HostError(QStringLiteral("the settings file %1 holds passwords and can be changed by other users; "
                                       "make it private with: chmod 600 %1")
                            .arg(path));
    if (mode & (S_IRWXG | S_IRWXO))
        throw HostError(QStringLiteral("the settings file %1 holds passwords and is readable by others; "
                                       "make it private with: chmod 600 %1")
                            .arg(path));
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The host reads [host]; [connection] is read by the library too, which
// warns about it, so that a run says each thing once.
const romaneio::common::IniReaders kReaders{
    {{QStringLiteral("host"), {QStringLiteral("company"), QStringLiteral("language"), QStringLiteral("locale")}}},
    {QStringLiteral("connection")}};

// A [host] value that must be a whole number in [min, max]: a value that is
// not one is refused, as the same value on the command line is, rather than
// read as 0.
int wholeNumber(const romaneio::common::IniFile &ini, const QString &key, int fallback, int min, int max,
                const char *range)
{
    const QString section = QStringLiteral("host");
    const int line = ini.line(section, key);
    if (line == 0)
        return fallback;
    const QString text = ini.value(section, key);
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < min || v > max)
        throw HostError(QStringLiteral("%1:%2: %3 in [host] needs a whole number %4, not \"%5\"")
                            .arg(ini.path)
                            .arg(line)
                            .arg(key, QLatin1String(range), text));
    return int(v);
}

} // namespace

SettingsLocation settingsLocation()
{
    const QString fromEnv = qEnvironmentVariable("ROMANEIO_CONFIG");
    if (!fromEnv.isEmpty())
        return {fromEnv, true};
    return {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                + QStringLiteral("/romaneio/romaneio.conf"),
            false};
}

QString defaultDatabaseDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/db");
}

bool isDefaultDatabaseDir(const QString &dir)
{
    return cleanAbsolute(dir) == cleanAbsolute(defaultDatabaseDir());
}

HostSettings loadOrCreateSettings(const SettingsLocation &where)
{
    HostSettings s;
    s.path = where.path;
    const QString &path = where.path;
    if (!QFileInfo::exists(path)) {
        // Only the default file belongs to a first run; a named one that is
        // not there is a mistake, and new passwords would not match anything.
        if (where.named)
            throw HostError(QStringLiteral("the settings file %1 named by ROMANEIO_CONFIG does not exist").arg(path));
        using romaneio::common::iniValue;
        const QByteArray text = QStringLiteral("[connection]\n"
                                               "server_name=%1\n"
                                               "user_name=romaneio\n"
                                               "password=%2\n"
                                               "role_password=%3\n"
                                               "[host]\n"
                                               "company=1\n"
                                               "language=1\n"
                                               "locale=pt_BR\n")
                                    .arg(iniValue(defaultDatabaseDir()), iniValue(randomPassword()),
                                         iniValue(randomPassword()))
                                    .toUtf8();
        writePrivateFile(path, text);
        s.created = true;
    }
    checkPrivate(path);

    const romaneio::common::IniFile ini = romaneio::common::readIni(path, kReaders);
    if (!ini.error.isEmpty())
        throw HostError(QStringLiteral("cannot read the settings file %1: %2").arg(path, ini.error));
    for (const QString &warning : ini.warnings)
        std::fprintf(stderr, "romaneio-host: warning: %s\n", warning.toLocal8Bit().constData());
    const QString connection = QStringLiteral("connection"), hostSection = QStringLiteral("host");
    s.driver = ini.value(connection, QStringLiteral("driver"), QStringLiteral("sqlite"));
    s.databaseDir = ini.value(connection, QStringLiteral("server_name"));
    s.user = ini.value(connection, QStringLiteral("user_name"), QStringLiteral("romaneio"));
    s.password = ini.value(connection, QStringLiteral("password"));
    s.rolePassword = ini.value(connection, QStringLiteral("role_password"));
    s.company = wholeNumber(ini, QStringLiteral("company"), 1, 0, std::numeric_limits<int>::max(), "of 0 or more");
    s.language = wholeNumber(ini, QStringLiteral("language"), 1, 1, 3, "1, 2 or 3");
    s.locale = ini.value(hostSection, QStringLiteral("locale"), QStringLiteral("pt_BR"));
    // Qt takes a name it does not know for the C locale, whose "16.157" a
    // Brazilian reader takes for sixteen thousand: such a name is an error.
    if (QLocale(s.locale).language() == QLocale::C && s.locale != QLatin1String("C"))
        throw HostError(QStringLiteral("unknown locale \"%1\" in %2: a language and a country such as pt_BR, "
                                       "es_ES or en_US")
                            .arg(s.locale, path));

    const auto fromEnvironment = [](const char *name, QString &value) {
        if (!qEnvironmentVariableIsSet(name))
            return;
        // Bytes that are no UTF-8 would all read as U+FFFD.
        const QByteArray bytes = qgetenv(name);
        if (!bytes.isValidUtf8())
            throw HostError(QStringLiteral("%1 is not UTF-8 text").arg(QLatin1String(name)));
        value = QString::fromUtf8(bytes);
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
