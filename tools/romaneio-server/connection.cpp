/*
 * Writes a demo database with the configured credentials, or opens a session on an existing
 * database folder. Both paths read the settings first and stop with a message that says where a
 * missing value can be set. createDemo() then generates the plant in memory and writes it out in
 * one call. A Session only stores its arguments when constructed; connect() checks the folder,
 * overrides the server, user and company as asked, and opens the database, which the session's
 * module keeps from then on.
 */
#include "connection.h"

#include <romaneio/data/connection_module.h>
#include <romaneio/data/database.h>
#include <romaneio/data/settings.h>
#include <romaneio/server/demo_data.h>
#include <romaneio/server/embedded_server.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace romaneio::cli {

namespace {

std::runtime_error failure(const QString &message)
{
    return std::runtime_error(message.toStdString());
}

data::ConnectionSettings settingsOrThrow()
{
    // Turns a SettingsError into the runtime_error that the other failures here use, keeping its
    // message.
    try {
        return data::readConnectionSettings();
    } catch (const data::SettingsError &e) {
        throw failure(e.message());
    }
}

QString whereToConfigure(const char *key, const char *env)
{
    const QString file = QDir::toNativeSeparators(data::settingsFilePath());
    // A file that is not there is no place the value could have been read
    // from: say so, rather than send the user to edit it.
    if (!QFileInfo::exists(data::settingsFilePath()))
        return QStringLiteral("set the environment variable %1, or %2 under [connection] in a settings file "
                              "(readable only by its owner); %3 does not exist%4")
            .arg(QLatin1String(env), QLatin1String(key), file,
                 qEnvironmentVariableIsSet("ROMANEIO_CONFIG") ? QStringLiteral(" (named by ROMANEIO_CONFIG)")
                                                              : QString());
    // Passing all the strings to one arg() call replaces the markers in a single pass, so a "%1"
    // inside the file path is left as it is.
    return QStringLiteral("set %1 under [connection] in %2 (readable only by its owner) or the environment variable %3")
        .arg(QLatin1String(key), file, QLatin1String(env));
}

} // namespace

void createDemo(const QString &dir, const DemoOptions &options, bool force)
{
    const data::ConnectionSettings s = settingsOrThrow();
    // A user name made only of blanks counts as missing, whereas the passwords are tested
    // untrimmed, because blanks can be part of them.
    if (s.userName.trimmed().isEmpty())
        throw failure(QStringLiteral("no database user configured: ") + whereToConfigure("user_name", "ROMANEIO_USER_NAME"));
    if (s.password.isEmpty())
        throw failure(QStringLiteral("no database password configured: ") + whereToConfigure("password", "ROMANEIO_PASSWORD"));
    if (s.rolePassword.isEmpty())
        throw failure(QStringLiteral("no role password configured: ")
                      + whereToConfigure("role_password", "ROMANEIO_ROLE_PASSWORD"));
    // Tested before the plant is generated, so a refusal comes at once and leaves what is there
    // untouched. A plain file of that name counts as existing too.
    if (QFileInfo::exists(dir) && !force)
        throw failure(QStringLiteral("%1 already exists; use --force to replace it").arg(dir));

    // Options not set here, such as the first day and the boxes per case, keep the generator's
    // defaults.
    server::DemoOptions o;
    o.seed = quint32(options.seed);
    o.days = options.days;
    o.boxesPerDay = options.boxesPerDay;
    o.companies = options.companies;
    const server::Plant plant = server::generatePlant(o);

    server::WriteOptions w;
    w.force = force;
    // Progress only for a person watching: a script reading stderr sees
    // nothing but a possible error line.
    if (isatty(fileno(stderr))) {
        // The carriage return makes each report overwrite the one before, and the line is ended
        // once done reaches total. With a total of 0 no count is printed, just the line end.
        w.progress = [](qint64 done, qint64 total) {
            if (total > 0)
                std::fprintf(stderr, "\rwriting %lld of %lld rows", static_cast<long long>(done),
                             static_cast<long long>(total));
            if (done >= total)
                std::fprintf(stderr, "\n");
        };
    }
    server::createDatabase(dir, plant, {s.userName, s.password, s.rolePassword}, w);
}

// The module stays null until connect() has passed its checks.
struct Session::Private
{
    QString dir;
    QString user;
    std::optional<double> company;
    std::unique_ptr<data::ConnectionModule> module;
};

Session::Session(const QString &dir, const QString &user, std::optional<double> company)
    : d(std::make_unique<Private>())
{
    d->dir = dir;
    d->user = user;
    d->company = company;
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares that type.
Session::~Session() = default;

QString Session::aliasName() const
{
    return QStringLiteral("Data_Base");
}

void Session::connect()
{
    if (!server::isDatabaseFolder(d->dir))
        throw failure(QStringLiteral("%1 is not a Romaneio database folder").arg(d->dir));
    data::ConnectionSettings s = settingsOrThrow();
    // The folder replaces any configured server name, as an absolute path that does not depend on
    // the working directory. The password still comes from the settings, so a user given to the
    // session must match the configured password.
    s.serverName = QFileInfo(d->dir).absoluteFilePath();
    if (!d->user.isEmpty())
        s.userName = d->user;
    if (s.userName.trimmed().isEmpty())
        throw failure(QStringLiteral("no database user configured: ") + whereToConfigure("user_name", "ROMANEIO_USER_NAME")
                      + QStringLiteral(", or give --user"));
    if (s.password.isEmpty())
        throw failure(QStringLiteral("no database password configured: ") + whereToConfigure("password", "ROMANEIO_PASSWORD"));
    d->module = std::make_unique<data::ConnectionModule>(s);
    data::Database &db = d->module->Database1();
    // The company has to be in the parameters before open(), since the after-connect steps run
    // there. The matching line is rewritten in place and its name is compared without regard to
    // case or blanks: with company 2, "default company = 1" becomes "DEFAULT COMPANY=2".
    if (d->company) {
        QStringList params = db.params();
        for (QString &line : params) {
            if (line.section(QLatin1Char('='), 0, 0).trimmed().compare(QLatin1String("DEFAULT COMPANY"), Qt::CaseInsensitive) == 0)
                line = QStringLiteral("DEFAULT COMPANY=") + QString::number(qint64(*d->company));
        }
        db.setParams(params);
    }
    db.open();
}

} // namespace romaneio::cli
