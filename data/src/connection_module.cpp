/*
 * Sets up the connection known by the alias Data_Base and prepares its session each time it opens.
 * The constructors only store parameters and handlers; nothing connects until Database::open runs.
 * Right after connecting, Database1AfterConnect enables the role, sets the NLS parameters and then
 * selects the company, in that order, and an error in one step stops the steps after it.
 * SetEmpresa can change the company later in the same session.
 */
#include "romaneio/data/connection_module.h"

#include "romaneio/data/query.h"

#include <QLocale>

namespace romaneio::data {

struct ConnectionModule::Private
{
    // Kept for the life of the module, because the after-connect handler needs it again on every
    // reconnect.
    QString rolePassword;
    // Empty when the settings were read; otherwise the text the before-connect handler throws.
    QString settingsError;
    std::unique_ptr<Database> database;
};

namespace {

const char kAlias[] = "Data_Base";

// The password goes into the statement as a quoted identifier, as Oracle
// reads IDENTIFIED BY, so no character of it can end the statement early.
// The embedded server takes it back out and binds it.
QString quotedPassword(const QString &password)
{
    // A double quote would close the identifier and QChar() is the character U+0000; both are
    // refused before any SQL is built.
    if (password.contains(QLatin1Char('"')) || password.contains(QChar()))
        throw DatabaseError(QStringLiteral("ORA-00988: missing or invalid password(s)"), 988);
    return QLatin1Char('"') + password + QLatin1Char('"');
}

void runSetEmpresa(const QString &alias, double codigo)
{
    Query q(alias);
    q.addSql(setEmpresaSql());
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo);
    q.execSql();
}

} // namespace

QString setNlsParametersSql()
{
    return QStringLiteral("BEGIN VELOR.SET_NLS_PARAMETERS; END;");
}

QString setEmpresaSql()
{
    return QStringLiteral("BEGIN VELOR.PKG_VELOR.SET_EMPRESA(:empresa); END;");
}

ConnectionModule::ConnectionModule() : d(std::make_unique<Private>())
{
    ConnectionSettings settings;
    // A settings failure is stored instead of thrown, so the module can still be built and the
    // error surfaces on the first attempt to open.
    try {
        settings = readConnectionSettings();
    } catch (const SettingsError &e) {
        d->settingsError = e.message();
    }
    d->rolePassword = settings.rolePassword;
    d->database = std::make_unique<Database>(QString::fromLatin1(kAlias), settings.driver);
    d->database->setParams(defaultParams(settings));
    // The handlers capture this, so they depend on the module staying at the same address while
    // its Database lives.
    d->database->afterConnect = [this](Database &db) { Database1AfterConnect(db); };
    // The reason the settings could not be used beats "no server name".
    d->database->beforeConnect = [this](Database &) {
        if (!d->settingsError.isEmpty())
            throw DatabaseError(d->settingsError);
    };
}

ConnectionModule::ConnectionModule(const ConnectionSettings &settings) : d(std::make_unique<Private>())
{
    // The caller has already read the settings, so settingsError stays empty and no before-connect
    // check is installed.
    d->rolePassword = settings.rolePassword;
    d->database = std::make_unique<Database>(QString::fromLatin1(kAlias), settings.driver);
    d->database->setParams(defaultParams(settings));
    d->database->afterConnect = [this](Database &db) { Database1AfterConnect(db); };
}

ConnectionModule::~ConnectionModule() = default;

Database &ConnectionModule::Database1() { return *d->database; }

QString ConnectionModule::settingsError() const { return d->settingsError; }

// Each entry is NAME=value, looked up by Database::paramValue, which cuts at the first equals
// sign, so a password such as a=b arrives whole. Database::open needs SERVER NAME, USER NAME and
// PASSWORD; DEFAULT COMPANY is read after connecting.
QStringList ConnectionModule::defaultParams(const ConnectionSettings &s)
{
    return {
        QStringLiteral("SERVER NAME=") + s.serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + s.userName,
        QStringLiteral("PASSWORD=") + s.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

void enableApplicationSession(const QString &alias, const QString &rolePassword)
{
    // One query for all steps, freed on every path by its owner.
    Query q(alias);
    // Puts the step's name in front of the error and keeps its code and lost-connection state, so
    // callers can still tell a dead session from a refused statement. The name is used rather than
    // the SQL, which may hold the role password.
    const auto step = [&q](const QString &what, const QString &sql) {
        try {
            q.setSql({sql});
            q.execSql();
        } catch (const DatabaseError &e) {
            throw DatabaseError(QStringLiteral("%1: %2").arg(what, e.message()), e.code(),
                                e.connectionLost() ? DatabaseError::Session::Lost : DatabaseError::Session::Alive);
        }
    };
    step(QStringLiteral("SET ROLE VELOR_USER (papel de acesso; senha: role_password das configurações)"),
         QStringLiteral("SET ROLE VELOR_USER IDENTIFIED BY ") + quotedPassword(rolePassword));
    step(QStringLiteral("VELOR.SET_NLS_PARAMETERS"), setNlsParametersSql());
}

void ConnectionModule::Database1AfterConnect(Database &sender)
{
    enableApplicationSession(sender.aliasName(), d->rolePassword);
    Query q(sender.aliasName());

    bool ok = false;
    // Read in the default locale. "DEFAULT COMPANY=3" selects company 3; a missing, empty or
    // non-numeric value selects company 1.
    double empresa = QLocale().toDouble(sender.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed(), &ok);
    if (!ok)
        empresa = 1;
    q.setSql({setEmpresaSql()});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
}

// Changes the running session only. The DEFAULT COMPANY parameter is untouched, so a reconnect
// goes back to that company.
void ConnectionModule::SetEmpresa(double codigo)
{
    runSetEmpresa(d->database->aliasName(), codigo);
}

} // namespace romaneio::data
