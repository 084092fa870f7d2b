// romaneio-host: the host program of the packing-list plug-in.
//
//   romaneio-host [--db DIR] [--user NAME] [--empresa N] [--lang 1|2|3] [--modeless]
//   romaneio-host --pdf FILE|--xlsx FILE --layout analitico|data|periodo --from DD/MM/YYYY --to DD/MM/YYYY
//                 [--empresa N] [--linha-producao N] [--lote N] [--familia N] [--grupo N]
//                 [--linha TEXT] [--produto N] [--ordem N] [--local N] [--sem-estornadas]
//                 [--lang 1|2|3] [--db DIR] [--user NAME]
//   romaneio-host --check [--db DIR] [--user NAME]
//   any of them [--db DIR --odbc-driver NAME | --odbc CONNECTION]
//
// --odbc reaches the database through ODBC (Oracle, "DSN=..."); so does
// driver=odbc in the settings, with the connection string as server_name.
// --odbc-driver reaches the embedded database folder through that ODBC driver
// (Debian's SQLite3 driver) instead of the embedded backend. The login always
// comes from the settings, never from the command line.
//
// --check connects as the other runs do and has the plug-in check the
// database (RomaneioCheckConnection): one line per statement and per server
// object on stdout, "ok   what" or "FAIL what: the server's error", then
// "N checked, M failed"; exit 0 when nothing failed, 1 otherwise.
//
// It does what an ERP host does: opens its own connection (creating the demo
// database at the first run), makes the company current, stores the hand-off
// rows in velor.velor_session and calls DBSync inside one transaction, then
// Ex_F_RomaneioProducaoLinha (or, with --pdf, the same form's report run
// without a display; with --xlsx, that run's rows as a workbook), and LibExit before it exits. Errors are one line on
// stderr and a non-zero exit code; a start of the screen that fails says it in
// a message box too, where there is a display to show it on (startup_error.h).

#include "host_settings.h"
#include "plugin_loader.h"
#include "startup_error.h"

#include <romaneio/common/odbc_keywords.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cstdio>
#include <optional>

namespace {

using host::HostError;

struct UsageError : HostError
{
    using HostError::HostError;
};

const char *const kUsage =
    "usage: romaneio-host [--db DIR] [--user NAME] [--empresa N] [--lang 1|2|3] [--modeless]\n"
    "       romaneio-host --pdf FILE|--xlsx FILE --layout analitico|data|periodo --from DD/MM/YYYY --to DD/MM/YYYY\n"
    "              [--empresa N] [--linha-producao N] [--lote N] [--familia N] [--grupo N]\n"
    "              [--linha TEXT] [--produto N] [--ordem N] [--local N] [--sem-estornadas] [--lang 1|2|3]\n"
    "              [--db DIR] [--user NAME]\n"
    "       romaneio-host --check [--db DIR] [--user NAME]\n"
    "       any of them with [--db DIR --odbc-driver NAME | --odbc CONNECTION]\n";

double numberOption(const QCommandLineParser &p, const QString &name, double fallback = 0)
{
    if (!p.isSet(name))
        return fallback;
    // Past 2^53 the double a code travels in no longer tells two codes apart:
    // 9007199254740993 would be looked up as ...992.
    constexpr qlonglong largest = (qlonglong(1) << 53) - 1;
    bool ok = false;
    const qlonglong v = p.value(name).trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > largest)
        throw UsageError(QStringLiteral("--%1 needs a whole number from 0 to %2, not \"%3\"")
                             .arg(name)
                             .arg(largest)
                             .arg(p.value(name)));
    return double(v);
}

QString dateOption(const QCommandLineParser &p, const QString &name, const QString &run)
{
    if (!p.isSet(name))
        throw UsageError(QStringLiteral("--%2 needs --%1 DD/MM/YYYY").arg(name, run));
    const QString text = p.value(name).trimmed();
    if (!QDate::fromString(text, QStringLiteral("dd/MM/yyyy")).isValid())
        throw UsageError(QStringLiteral("--%1 needs a date as DD/MM/YYYY, not \"%2\"").arg(name, text));
    return text;
}

// Where a headless run keeps Qt's own messages: ROMANEIO_QT_LOG, or
// romaneio-host.log in the user's cache folder. A log that cannot be written
// loses them; the run goes on.
QString qtLogPath()
{
    const QString named = qEnvironmentVariable("ROMANEIO_QT_LOG");
    if (!named.isEmpty())
        return named;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/romaneio/romaneio-host.log");
}

void logQtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Qt ends the program after a fatal message: the job must see why.
    if (type == QtFatalMsg)
        std::fprintf(stderr, "romaneio-host: %s\n", qPrintable(message));
    static const QString path = qtLogPath();
    if (path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    static const char *const kinds[] = {"debug", "warning", "critical", "fatal", "info"};
    const int kind = int(type);
    log.write(QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' '
              + (kind >= 0 && kind < 5 ? kinds[kind] : "message") + ": " + message.toUtf8() + '\n');
}

// The first lines of an error, as one line: a check prints one line per item.
QString firstLines(const char *error)
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(error ? error : "").split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && lines.size() < 2)
            lines << line.trimmed();
    }
    return lines.join(QStringLiteral(" | "));
}

struct CheckCount
{
    int checked = 0;
    int failed = 0;
};

void printCheckLine(CheckCount &count, bool ok, const QString &what, const char *error)
{
    ++count.checked;
    if (ok) {
        std::printf("ok   %s\n", qPrintable(what));
    } else {
        ++count.failed;
        std::printf("FAIL %s: %s\n", qPrintable(what), firstLines(error).toUtf8().constData());
    }
}

int checkSummary(const CheckCount &count)
{
    std::printf("%d checked, %d failed\n", count.checked, count.failed);
    std::fflush(stdout);
    return count.failed == 0 ? 0 : 1;
}

// Keeps the plug-in's session tidy on every way out: LibExit for a loaded
// plug-in, then the host's connection closes.
class Session
{
public:
    explicit Session(host::Plugin &plugin) : m_plugin(plugin) {}
    ~Session()
    {
        if (m_loaded)
            m_plugin.libExit();
        if (m_connected)
            m_plugin.disconnect(&m_handle);
    }
    RomaneioDbHandle *handle() { return &m_handle; }
    void connected() { m_connected = true; }
    // LibExit's own failure is worth reporting when nothing else failed.
    void finish()
    {
        if (m_loaded) {
            m_loaded = false;
            m_plugin.check(m_plugin.libExit());
        }
    }

private:
    host::Plugin &m_plugin;
    RomaneioDbHandle m_handle{0, nullptr};
    bool m_connected = false;
    bool m_loaded = true;
};

// The hand-off rows travel inside a transaction of the host's session: on
// Oracle, rows not yet committed are that session's alone, so a second host
// signing in at the same moment never reads (and DBSync never deletes) this
// one's rows. Undone on any failure before the commit.
class HandOffTransaction
{
public:
    HandOffTransaction(host::Plugin &plugin, RomaneioDbHandle *handle) : m_plugin(plugin), m_handle(handle)
    {
        m_plugin.check(m_plugin.beginTransaction(m_handle));
    }
    ~HandOffTransaction()
    {
        if (!m_ended)
            m_plugin.endTransaction(m_handle, 0);
    }
    HandOffTransaction(const HandOffTransaction &) = delete;
    HandOffTransaction &operator=(const HandOffTransaction &) = delete;
    void commit()
    {
        m_ended = true;
        m_plugin.check(m_plugin.endTransaction(m_handle, 1));
    }

private:
    host::Plugin &m_plugin;
    RomaneioDbHandle *m_handle;
    bool m_ended = false;
};

int run(const QStringList &args)
{
    QCommandLineParser p;
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const auto valued = [&](const char *name, const char *value) {
        p.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QString::fromLatin1(value)));
    };
    valued("db", "DIR");
    valued("odbc", "CONNECTION");
    valued("odbc-driver", "NAME");
    valued("user", "NAME");
    valued("empresa", "N");
    valued("lang", "N");
    p.addOption(QCommandLineOption(QStringLiteral("modeless")));
    valued("pdf", "FILE");
    valued("xlsx", "FILE");
    valued("layout", "NAME");
    valued("from", "DATE");
    valued("to", "DATE");
    valued("linha-producao", "N");
    valued("lote", "N");
    valued("familia", "N");
    valued("grupo", "N");
    valued("linha", "TEXT");
    valued("produto", "N");
    valued("ordem", "N");
    valued("local", "N");
    p.addOption(QCommandLineOption(QStringLiteral("sem-estornadas")));
    p.addOption(QCommandLineOption(QStringLiteral("check")));
    p.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));

    if (!p.parse(args))
        throw UsageError(p.errorText());
    if (p.isSet(QStringLiteral("help"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!p.positionalArguments().isEmpty())
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().constFirst()));

    // --xlsx is the same headless run as --pdf, written as a workbook.
    const bool xlsx = p.isSet(QStringLiteral("xlsx"));
    if (xlsx && p.isSet(QStringLiteral("pdf")))
        throw UsageError(QStringLiteral("--xlsx does not go with --pdf"));
    const QString headless = xlsx ? QStringLiteral("xlsx") : QStringLiteral("pdf");
    const bool pdf = p.isSet(QStringLiteral("pdf")) || xlsx;
    const bool check = p.isSet(QStringLiteral("check"));
    if (check && (pdf || p.isSet(QStringLiteral("modeless"))))
        throw UsageError(QStringLiteral("--check does not go with --%1")
                             .arg(pdf ? headless : QStringLiteral("modeless")));
    if (!pdf) {
        for (const char *only : {"layout", "from", "to", "linha-producao", "lote", "familia", "grupo", "linha",
                                 "produto", "ordem", "local", "sem-estornadas"}) {
            if (p.isSet(QString::fromLatin1(only)))
                throw UsageError(QStringLiteral("--%1 goes with --pdf or --xlsx only").arg(QLatin1String(only)));
        }
    } else if (p.isSet(QStringLiteral("modeless"))) {
        throw UsageError(QStringLiteral("--modeless does not go with --%1").arg(headless));
    }

    const QString odbcOption = p.value(QStringLiteral("odbc")).trimmed();
    const QString odbcDriver = p.value(QStringLiteral("odbc-driver")).trimmed();
    if (p.isSet(QStringLiteral("odbc"))) {
        if (odbcOption.isEmpty())
            throw UsageError(QStringLiteral("--odbc needs a connection string or a data source name"));
        if (p.isSet(QStringLiteral("db")) || p.isSet(QStringLiteral("odbc-driver")))
            throw UsageError(QStringLiteral("--odbc does not go with --db or --odbc-driver"));
        // Read as the driver will read it: " Pwd = x" and "PWD={x}" are a
        // password as much as "PWD=x" is.
        for (const romaneio::common::OdbcAttribute &a : romaneio::common::odbcAttributes(odbcOption)) {
            if (a.keyword == QLatin1String("UID") || a.keyword == QLatin1String("PWD"))
                throw UsageError(QStringLiteral("--odbc: the login comes from the settings file (user_name, "
                                                "password), never from the command line"));
        }
    }
    if (p.isSet(QStringLiteral("odbc-driver")) && odbcDriver.isEmpty())
        throw UsageError(QStringLiteral("--odbc-driver needs the name or library of an ODBC driver"));

    int language = 0;
    if (p.isSet(QStringLiteral("lang"))) {
        bool ok = false;
        language = p.value(QStringLiteral("lang")).toInt(&ok);
        if (!ok || language < 1 || language > 3)
            throw UsageError(QStringLiteral("--lang needs 1 (Portuguese), 2 (Spanish) or 3 (English)"));
    }

    // Every argument of the run is read and judged here, before the sign-in
    // writes its hand-off rows: a refusal changes nothing.
    QString layout, from, to, output;
    RomaneioReportRequest request{};
    QByteArray produto;
    if (pdf) {
        layout = p.value(QStringLiteral("layout"));
        if (layout != QLatin1String("analitico") && layout != QLatin1String("data") && layout != QLatin1String("periodo"))
            throw UsageError(QStringLiteral("--layout needs analitico, data or periodo"));
        from = dateOption(p, QStringLiteral("from"), headless);
        to = dateOption(p, QStringLiteral("to"), headless);
        // A date before the date fields' first day (Qt's, 14/09/1752) is the
        // plug-in's to refuse, naming the range its fields hold.
        const QString dateFormat = QStringLiteral("dd/MM/yyyy");
        const QDate fromDate = QDate::fromString(from, dateFormat), toDate = QDate::fromString(to, dateFormat);
        const QDate firstDay(1752, 9, 14);
        if (fromDate >= firstDay && toDate >= firstDay && toDate < fromDate)
            throw UsageError(QStringLiteral("--to %1 comes before --from %2").arg(to, from));
        if (p.isSet(QStringLiteral("produto")))
            produto = QByteArray::number(qlonglong(numberOption(p, QStringLiteral("produto"))));
        request.linhaProducao = numberOption(p, QStringLiteral("linha-producao"));
        request.lote = numberOption(p, QStringLiteral("lote"));
        request.familia = numberOption(p, QStringLiteral("familia"));
        request.grupo = numberOption(p, QStringLiteral("grupo"));
        request.ordem = numberOption(p, QStringLiteral("ordem"));
        request.local = numberOption(p, QStringLiteral("local"));
        request.semEstornadas = p.isSet(QStringLiteral("sem-estornadas")) ? 1 : 0;
        output = QFileInfo(p.value(headless)).absoluteFilePath();
        if (!QFileInfo(QFileInfo(output).absolutePath()).isDir())
            throw UsageError(QStringLiteral("--%1: the folder of %2 does not exist").arg(headless, output));
        // The same form and run as on screen, with nothing shown.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // A scheduled job reads its stderr: only this program's own lines go
        // there, Qt's notes about the environment go to a log.
        qInstallMessageHandler(logQtMessage);
    }

    // Without a display Qt would abort the process when the plug-in creates
    // its application: say what to do instead.
    if (!pdf && !check && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        throw HostError(QStringLiteral("no display to show the packing list on: run it under a desktop session, "
                                       "or write the report with --pdf"));

    // A folder the user names is never made up: only the default one of a
    // first run is created, with demo data. Said before a first run writes
    // its settings.
    const auto checkNamedDatabaseDir = [](const QString &dir) {
        const QFileInfo info(dir);
        if (!host::isDefaultDatabaseDir(dir) && !info.isDir())
            throw HostError(QStringLiteral("the database folder %1 %2")
                                .arg(dir, info.exists() ? QStringLiteral("is not a folder")
                                                        : QStringLiteral("does not exist")));
    };
    if (p.isSet(QStringLiteral("db")))
        checkNamedDatabaseDir(p.value(QStringLiteral("db")));

    host::HostSettings settings = host::loadOrCreateSettings(host::settingsLocation());
    if (settings.created)
        std::fprintf(stderr, "romaneio-host: first run: new passwords were generated and stored in %s\n",
                     qPrintable(QDir::toNativeSeparators(settings.path)));
    if (!settings.locale.isEmpty())
        QLocale::setDefault(QLocale(settings.locale));

    // The settings' ODBC connection, unless the command line names a folder.
    const QString odbcConnection = p.isSet(QStringLiteral("odbc")) ? odbcOption
                                   : settings.driver == QLatin1String("odbc") && !p.isSet(QStringLiteral("db"))
                                           && odbcDriver.isEmpty()
                                       ? settings.databaseDir
                                       : QString();
    if (settings.driver == QLatin1String("odbc") && odbcConnection.trimmed().isEmpty() && !p.isSet(QStringLiteral("db"))
        && odbcDriver.isEmpty())
        throw HostError(QStringLiteral("driver=odbc needs the connection string as server_name in %1").arg(settings.path));
    const QString dbDir = p.isSet(QStringLiteral("db")) ? p.value(QStringLiteral("db"))
                          : !odbcConnection.isEmpty() ? QString()
                          : !settings.databaseDir.isEmpty() ? settings.databaseDir
                                                            : host::defaultDatabaseDir();
    const QString user = p.isSet(QStringLiteral("user")) ? p.value(QStringLiteral("user")) : settings.user;
    const double empresa = numberOption(p, QStringLiteral("empresa"), settings.company);
    if (language == 0)
        language = (settings.language >= 1 && settings.language <= 3) ? settings.language : 1;

    if (odbcConnection.isEmpty())
        checkNamedDatabaseDir(dbDir);

    host::Plugin plugin(host::Plugin::defaultPath());
    Session session(plugin);

    const QDir dir(dbDir);
    // A check looks at a database as it is: it never creates the demo one.
    if (!check && odbcConnection.isEmpty() && host::isDefaultDatabaseDir(dbDir) && (!dir.exists() || dir.isEmpty())) {
        if (settings.rolePassword.isEmpty())
            throw HostError(QStringLiteral("no role password to create the database with: set role_password in %1 "
                                           "or ROMANEIO_ROLE_PASSWORD")
                                .arg(settings.path));
        std::fprintf(stderr, "romaneio-host: creating the demo database in %s\n", qPrintable(dbDir));
        plugin.check(plugin.createDemoDatabase(QFile::encodeName(dbDir).constData(), 1, 0, user.toUtf8().constData(),
                                               settings.password.toUtf8().constData(),
                                               settings.rolePassword.toUtf8().constData()));
    }

    CheckCount checked;
    // The connection runs the session's steps (the role, the national-language
    // settings): a check reports their failure as its first line.
    const auto connected = [&](int status) {
        if (check && status != ROMANEIO_OK) {
            printCheckLine(checked, false, QStringLiteral("connection"), plugin.lastError());
            return false;
        }
        plugin.check(status);
        return true;
    };
    bool open;
    if (!odbcConnection.isEmpty())
        open = connected(plugin.connectOdbc(odbcConnection.toUtf8().constData(), user.toUtf8().constData(),
                                        settings.password.toUtf8().constData(), session.handle()));
    else if (!odbcDriver.isEmpty())
        open = connected(plugin.connectEmbeddedOdbc(QFile::encodeName(dbDir).constData(), odbcDriver.toUtf8().constData(),
                                                user.toUtf8().constData(), settings.password.toUtf8().constData(),
                                                session.handle()));
    else
        open = connected(plugin.connect(QFile::encodeName(dbDir).constData(), user.toUtf8().constData(),
                                        settings.password.toUtf8().constData(), session.handle()));
    if (!open)
        return checkSummary(checked);
    session.connected();

    // A check must not change the database: no company for the session, no
    // hand-off rows and no DBSync, which would read and delete them.
    if (check) {
        int failures = 0;
        const auto line = [](void *context, int ok, const char *what, const char *error) {
            printCheckLine(*static_cast<CheckCount *>(context), ok != 0, QString::fromUtf8(what), error);
        };
        plugin.check(plugin.checkConnection(session.handle(), line, &checked, &failures));
        session.finish();
        return checkSummary(checked);
    }

    // What an ERP host does before it calls the plug-in: the company of the
    // session, then the hand-off rows. The password stays out of them: the
    // plug-in works on the lent connection and never needs it.
    plugin.check(plugin.setCompany(session.handle(), empresa));
    const QByteArray serverName =
        !odbcConnection.isEmpty() ? odbcConnection.toUtf8() : QFile::encodeName(QDir(dbDir).absolutePath());
    const QByteArray userName = user.toUtf8();
    const QByteArray languageText = QByteArray::number(language);
    const QByteArray companyText = QByteArray::number(qlonglong(empresa));
    {
        HandOffTransaction handOff(plugin, session.handle());
        plugin.check(plugin.storeSessionParameter(session.handle(), "SERVER NAME", serverName.constData(), 1));
        plugin.check(plugin.storeSessionParameter(session.handle(), "USER NAME", userName.constData(), 2));
        plugin.check(plugin.storeSessionParameter(session.handle(), "LANGUAGE", languageText.constData(), 3));
        plugin.check(plugin.storeSessionParameter(session.handle(), "DEFAULT COMPANY", companyText.constData(), 4));
        plugin.check(plugin.dbSync(nullptr, session.handle(), nullptr));
        handOff.commit();
    }

    if (pdf) {
        const QByteArray layoutBytes = layout.toUtf8(), fromBytes = from.toUtf8(), toBytes = to.toUtf8();
        const QByteArray linha = p.value(QStringLiteral("linha")).toUtf8();
        const QByteArray outBytes = output.toUtf8();
        request.layout = layoutBytes.constData();
        request.dateFrom = fromBytes.constData();
        request.dateTo = toBytes.constData();
        request.empresa = empresa;
        request.linha = linha.constData();
        request.produto = produto.constData();
        request.outputPdf = outBytes.constData();
        if (xlsx) {
            plugin.check(plugin.runReportWorkbook(&request, outBytes.constData()));
            std::fprintf(stderr, "romaneio-host: workbook written to %s\n", outBytes.constData());
        } else {
            plugin.check(plugin.runReportPdf(&request));
            std::fprintf(stderr, "romaneio-host: report written to %s\n", outBytes.constData());
        }
    } else if (p.isSet(QStringLiteral("modeless"))) {
        plugin.check(plugin.openPackingList(nullptr, 0));
        plugin.check(plugin.runEventLoop());
    } else {
        plugin.check(plugin.openPackingList(nullptr, 1));
    }
    session.finish();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // No QCoreApplication here: the plug-in creates the QApplication it needs.
    // The names only place the settings and the database folder.
    QCoreApplication::setApplicationName(QStringLiteral("romaneio"));
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const bool box = romaneio::host::showsStartupErrorBox(args, QProcessEnvironment::systemEnvironment());
    try {
        return run(args);
    } catch (const UsageError &e) {
        std::fprintf(stderr, "romaneio-host: %s\n%s", e.what(), kUsage);
        if (box)
            romaneio::host::showStartupErrorBox(QString::fromUtf8(e.what()));
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "romaneio-host: %s\n", e.what());
        if (box)
            romaneio::host::showStartupErrorBox(QString::fromUtf8(e.what()));
        return 1;
    }
}
