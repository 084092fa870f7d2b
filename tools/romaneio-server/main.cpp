// romaneio-server: the embedded server's command line.
//
//   romaneio-server create DIR [--seed N] [--days N] [--boxes-per-day N] [--companies N] [--force]
//   romaneio-server sql DIR [--user NAME] [--company N] [--param NAME=VALUE]... STATEMENT
//   romaneio-server report DIR --layout data|periodo --from DD/MM/YYYY --to DD/MM/YYYY [filters]
//
// Statements run through the data layer exactly as the library runs them: the
// connection is made from the configured credentials and its after-connect
// steps set the role, the national-language settings and the company. Rows are
// printed as TSV only once the whole result has been read, so a failure never
// leaves half a table on stdout. Every error is one line on stderr and a
// non-zero exit code.

#include "sql_kind.h"
#include "tsv.h"
#include "connection.h"

#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/form/lookup_statements.h>
#include <romaneio/statements.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

using namespace romaneio;

// The largest code a filter takes: past 2^53 a double, which the filters
// carry, no longer tells two codes apart.
constexpr qint64 kLargestExactCode = (qint64(1) << 53) - 1;
// A century of production is more than any plant asks of a demo database.
constexpr qint64 kMostDays = 36600;

// A wrong command line: printed with the usage hint.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Goes to stdout only when help, --help or -h is the first argument. A wrong command line gets a
// one-line message on stderr instead.
QString usageText()
{
    return QStringLiteral(
        "usage: romaneio-server create DIR [--seed N] [--days N] [--boxes-per-day N] [--companies N] [--force]\n"
        "       romaneio-server sql DIR [--user NAME] [--company N] [--param NAME=VALUE]... STATEMENT\n"
        "       romaneio-server report DIR --layout data|periodo --from DD/MM/YYYY --to DD/MM/YYYY\n"
        "              [--empresa N] [--linha-producao N] [--lote N] [--familia N] [--grupo N]\n"
        "              [--linha TEXT] [--produto N] [--ordem N] [--local N] [--sem-estornadas] [--user NAME]\n");
}

// Leaves by exception, so callers need no return after it, and main turns it into exit code 2.
// Being noreturn also tells the compiler that code after a failed check is not reached.
[[noreturn]] void usage(const QString &message)
{
    throw UsageError(message.toStdString());
}

// Uses parse() and not process(), which would print its own message and end the program. This way
// a parser error takes the same path through main as the other usage errors.
void parseOrThrow(QCommandLineParser &parser, const QStringList &args)
{
    // With this mode -days 5 reads as --days 5. Qt's default would split it into the short options
    // d, a, y and s.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Options may follow DIR, as in "create demo --days 5". A bare -- ends the options, which is
    // how a STATEMENT that itself begins with a dash can be passed.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    if (!parser.parse(args))
        usage(parser.errorText());
}

// Both bounds are inclusive, and the fallback is returned without being checked against them. The
// default upper bound is the largest int, so a caller that casts the result to int loses nothing.
qint64 intOption(const QCommandLineParser &p, const QString &name, qint64 fallback, qint64 min,
                 qint64 max = std::numeric_limits<int>::max())
{
    if (!p.isSet(name))
        return fallback;
    bool ok = false;
    const qint64 v = p.value(name).trimmed().toLongLong(&ok);
    // ok is false for empty text, for "1.5" and for digits that overflow 64 bits, so these are
    // refused along with numbers outside the range. The message quotes the text as typed, before
    // trimming.
    if (!ok || v < min || v > max)
        usage(QStringLiteral("--%1 needs a whole number from %2 to %3, not \"%4\"")
                  .arg(name).arg(min).arg(max).arg(p.value(name)));
    return v;
}

// A filter's code, as the host takes it: a whole number of 0 or more (0 for
// "all"), small enough to be held exactly by the double the filters carry.
double codeOption(const QCommandLineParser &p, const QString &name)
{
    // An absent option gives 0, the same as typing 0. The cast is exact up to the limit:
    // 9007199254740991 passes and 9007199254740992 is refused.
    return double(intOption(p, name, 0, 0, kLargestExactCode));
}

// The company a run covers must be one the user could pick on the screen.
void checkCompany(double code)
{
    // An empty answer means the company is accepted; otherwise the text itself becomes the error.
    // It is thrown as a plain runtime_error, so a refused company ends with exit code 1, not the 2
    // of a usage error.
    const QString refused = packinglist::lookups::empresaRecusada(code);
    if (!refused.isEmpty())
        throw std::runtime_error(refused.toStdString());
}

QDate dateOption(const QCommandLineParser &p, const QString &name)
{
    // A date has no fallback, so leaving out the option is a usage error just like a malformed
    // value.
    if (!p.isSet(name))
        usage(QStringLiteral("--%1 DD/MM/YYYY is required").arg(name));
    // The text must fit the pattern and be a real calendar day: 29/02/2024 passes, while
    // 29/02/2023 gives an invalid date and is refused below.
    const QDate d = QDate::fromString(p.value(name).trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        usage(QStringLiteral("--%1 needs a date as DD/MM/YYYY, not \"%2\"").arg(name, p.value(name)));
    return d;
}

// Index 0 is the command word, so DIR is 1 and STATEMENT is 2. For "sql demo" the list holds two
// entries, so asking for index 2 reports a missing STATEMENT.
QString positional(const QStringList &pos, int index, const QString &what)
{
    if (pos.size() <= index)
        usage(QStringLiteral("missing %1").arg(what));
    return pos.at(index);
}

void writeOut(const QString &text)
{
    // The output is UTF-8 whatever the console's locale. Writing by length and not as a C string
    // keeps text after an embedded zero character.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// ---- create ---------------------------------------------------------------

int runCreate(const QStringList &args)
{
    QCommandLineParser p;
    p.addOptions({
        {QStringLiteral("seed"), QStringLiteral("Generator seed."), QStringLiteral("N")},
        {QStringLiteral("days"), QStringLiteral("Days of production."), QStringLiteral("N")},
        {QStringLiteral("boxes-per-day"), QStringLiteral("Boxes per day."), QStringLiteral("N")},
        {QStringLiteral("companies"), QStringLiteral("Companies."), QStringLiteral("N")},
        {QStringLiteral("force"), QStringLiteral("Replace an existing folder.")},
    });
    parseOrThrow(p, args);
    const QStringList pos = p.positionalArguments();
    const QString dir = positional(pos, 1, QStringLiteral("DIR"));
    // Refusing extra words catches an unquoted folder name with a space: "create my demo" would
    // otherwise create "my" and ignore the rest.
    if (pos.size() > 2)
        usage(QStringLiteral("unexpected argument \"%1\"").arg(pos.at(2)));

    // The defaults live in DemoOptions: each field is passed as its own fallback, so an option
    // left out keeps the value it was built with.
    cli::DemoOptions opts;
    // The field is 64 bits wide, but intOption's default upper bound applies, so a typed seed runs
    // from 0 to 2147483647.
    opts.seed = quint64(intOption(p, QStringLiteral("seed"), qint64(opts.seed), 0));
    opts.days = int(intOption(p, QStringLiteral("days"), opts.days, 1, kMostDays));
    opts.boxesPerDay = int(intOption(p, QStringLiteral("boxes-per-day"), opts.boxesPerDay, 1));
    opts.companies = int(intOption(p, QStringLiteral("companies"), opts.companies, 1));
    cli::createDemo(dir, opts, p.isSet(QStringLiteral("force")));
    return 0;
}

// ---- sql ------------------------------------------------------------------

// "NAME=VALUE" or "NAME:TYPE=VALUE" (TYPE: text, float, integer, date).
// Without a type, a number binds as a float, DD/MM/YYYY [HH:MM[:SS]] as a date
// and anything else as text; an empty value binds as NULL.
void bindParam(data::Query &q, const QString &assignment)
{
    // The first equals sign splits the text, so the value may hold more of them: "f=a=b" binds
    // "a=b" to f. Position 0 is refused as well, because the name would be empty.
    const int eq = assignment.indexOf(QLatin1Char('='));
    if (eq <= 0)
        usage(QStringLiteral("--param needs NAME=VALUE, not \"%1\"").arg(assignment));
    QString name = assignment.left(eq).trimmed();
    // Kept untrimmed so that a text parameter keeps its spaces; the number and date conversions
    // trim for themselves.
    const QString value = assignment.mid(eq + 1);
    QString type;
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        type = name.mid(colon + 1).toLower();
        name = name.left(colon);
    }
    if (name.startsWith(QLatin1Char(':')))
        name.remove(0, 1);
    // Looks the name up among the statement's own parameters, so q must have its SQL text before
    // this is called.
    data::Param *param = q.findParam(name);
    if (!param)
        usage(QStringLiteral("the statement has no parameter :%1").arg(name));

    // Returns an invalid QDateTime when no format fits. The whole text must match: "05/03/2024
    // 14:30" fails the first format and fits the second, and a date alone comes back at midnight.
    auto asDate = [&](const QString &v) -> QDateTime {
        const QString t = v.trimmed();
        for (const char *fmt : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
            const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
            if (dt.isValid())
                return dt;
        }
        return QDateTime();
    };
    bool ok = false;
    if (type.isEmpty()) {
        if (value.isEmpty()) {
            param->setAsString(value);
            return;
        }
        // Numbers are tried before dates and text, so an untyped 007 binds as the float 7;
        // "n:text=007" keeps the zeros. The C locale makes the point the decimal sign on every
        // machine.
        const double d = QLocale::c().toDouble(value.trimmed(), &ok);
        if (ok) {
            param->setAsFloat(d);
            return;
        }
        const QDateTime dt = asDate(value);
        if (dt.isValid()) {
            // A midnight typed in full counts as no time, so "05/03/2024 00:00" binds as the plain
            // date. The explicit date type below binds a date with time in either case.
            if (dt.time() == QTime(0, 0))
                param->setAsDate(dt.date());
            else
                param->setAsDateTime(dt);
            return;
        }
        param->setAsString(value);
    } else if (type == QLatin1String("text") || type == QLatin1String("string")) {
        param->setAsString(value);
    } else if (type == QLatin1String("float")) {
        const double d = QLocale::c().toDouble(value.trimmed(), &ok);
        if (!ok)
            usage(QStringLiteral("parameter :%1 needs a number, not \"%2\"").arg(name, value));
        param->setAsFloat(d);
    } else if (type == QLatin1String("integer")) {
        // Parsed straight to 64 bits and not through a double, so large codes keep every digit.
        // Text such as "5.0" is refused here although the float type takes it.
        const qint64 i = value.trimmed().toLongLong(&ok);
        if (!ok)
            usage(QStringLiteral("parameter :%1 needs a whole number, not \"%2\"").arg(name, value));
        param->setAsInteger(i);
    } else if (type == QLatin1String("date")) {
        const QDateTime dt = asDate(value);
        if (!dt.isValid())
            usage(QStringLiteral("parameter :%1 needs a date as DD/MM/YYYY [HH:MM:SS], not \"%2\"").arg(name, value));
        param->setAsDateTime(dt);
    } else {
        usage(QStringLiteral("unknown parameter type \"%1\" (text, float, integer or date)").arg(type));
    }
}

// Shared by sql and report so that both accept the same option. When it is left out, p.value gives
// an empty name, which is handed on to the session.
QCommandLineOption userOption()
{
    return {QStringLiteral("user"), QStringLiteral("Database user (password from the settings)."), QStringLiteral("NAME")};
}

int runSql(const QStringList &args)
{
    QCommandLineParser p;
    p.addOptions({
        userOption(),
        {QStringLiteral("company"), QStringLiteral("Company made current after connecting."), QStringLiteral("N")},
        {QStringLiteral("param"), QStringLiteral("Parameter value."), QStringLiteral("NAME=VALUE")},
    });
    parseOrThrow(p, args);
    const QStringList pos = p.positionalArguments();
    const QString dir = positional(pos, 1, QStringLiteral("DIR"));
    const QString statement = positional(pos, 2, QStringLiteral("STATEMENT"));
    // Without quotes the shell splits the statement: "sql demo select 1" would leave "1" as an
    // extra argument, hence the hint in the message.
    if (pos.size() > 3)
        usage(QStringLiteral("unexpected argument \"%1\" (quote the statement as one argument)").arg(pos.at(3)));
    // Optional so that no --company differs from --company 0: the zero is still passed to the
    // session and checked after connecting.
    std::optional<double> company;
    if (p.isSet(QStringLiteral("company")))
        company = codeOption(p, QStringLiteral("company"));

    // Parameters are checked against the statement before connecting.
    cli::Session session(dir, p.value(QStringLiteral("user")), company);
    // Declared after the session whose alias it uses, so it is destroyed first, also when an
    // exception unwinds this function.
    data::Query q(session.aliasName());
    q.setSqlText(statement);
    // Gives every --param in the order typed, so when a name is repeated the later value is set
    // last.
    const QStringList params = p.values(QStringLiteral("param"));
    for (const QString &assignment : params)
        bindParam(q, assignment);

    // Comes after the binding loop, so a misspelt parameter ends with exit code 2 before any
    // connection is made.
    session.connect();
    // Sits between connecting and running, so a refused company stops the run before the statement
    // executes.
    if (company)
        checkCompany(*company);
    // Picks how the statement is run. Only the first branch prints; DML, DDL and blocks give no
    // output, and success shows in the exit code alone.
    if (cli::returnsRows(statement)) {
        q.open();
        const QString out = cli::queryToTsv(q);
        q.close();
        writeOut(out);
    } else {
        q.execSql();
    }
    return 0;
}

// ---- report ---------------------------------------------------------------

int runReport(const QStringList &args)
{
    QCommandLineParser p;
    p.addOptions({
        userOption(),
        {QStringLiteral("layout"), QStringLiteral("data or periodo."), QStringLiteral("data|periodo")},
        {QStringLiteral("from"), QStringLiteral("First production date."), QStringLiteral("DD/MM/YYYY")},
        {QStringLiteral("to"), QStringLiteral("Last production date."), QStringLiteral("DD/MM/YYYY")},
        {QStringLiteral("empresa"), QStringLiteral("Company; 0 = every permitted one."), QStringLiteral("N")},
        {QStringLiteral("linha-producao"), QStringLiteral("Production line."), QStringLiteral("N")},
        {QStringLiteral("lote"), QStringLiteral("Lot number."), QStringLiteral("N")},
        {QStringLiteral("familia"), QStringLiteral("Material family."), QStringLiteral("N")},
        {QStringLiteral("grupo"), QStringLiteral("Material group."), QStringLiteral("N")},
        {QStringLiteral("linha"), QStringLiteral("Commercial line code."), QStringLiteral("TEXT")},
        {QStringLiteral("produto"), QStringLiteral("Product code."), QStringLiteral("N")},
        {QStringLiteral("ordem"), QStringLiteral("Production order."), QStringLiteral("N")},
        {QStringLiteral("local"), QStringLiteral("Production place."), QStringLiteral("N")},
        {QStringLiteral("sem-estornadas"), QStringLiteral("Leave out shipped and requisitioned boxes.")},
    });
    parseOrThrow(p, args);
    const QStringList pos = p.positionalArguments();
    const QString dir = positional(pos, 1, QStringLiteral("DIR"));
    if (pos.size() > 2)
        usage(QStringLiteral("unexpected argument \"%1\"").arg(pos.at(2)));

    // An absent option gives empty text and so ends in the last branch. The comparison is
    // case-sensitive: "Data" is refused.
    const QString layout = p.value(QStringLiteral("layout"));
    // Needs no initial value: the last branch below calls usage(), which does not return, so each
    // path that goes on has assigned it.
    packinglist::Layout chosen;
    if (layout == QLatin1String("data"))
        chosen = packinglist::Layout::SinteticoPorData;
    else if (layout == QLatin1String("periodo"))
        chosen = packinglist::Layout::SinteticoPorPeriodo;
    else
        usage(QStringLiteral("--layout must be data or periodo"));

    packinglist::Filters f;
    f.dataInicial = dateOption(p, QStringLiteral("from"));
    f.dataFinal = dateOption(p, QStringLiteral("to"));
    f.empresa = codeOption(p, QStringLiteral("empresa"));
    f.linhaProducao = codeOption(p, QStringLiteral("linha-producao"));
    f.lote = codeOption(p, QStringLiteral("lote"));
    f.familia = codeOption(p, QStringLiteral("familia"));
    f.grupo = codeOption(p, QStringLiteral("grupo"));
    // Free text, taken as typed with no number check or trimming. Without the option the filter
    // keeps its default.
    if (p.isSet(QStringLiteral("linha")))
        f.linha = p.value(QStringLiteral("linha"));
    if (p.isSet(QStringLiteral("produto"))) {
        // Called only for its check; the number is dropped. The filter holds text, so " 0042 " is
        // stored as "0042" with its leading zeros.
        codeOption(p, QStringLiteral("produto"));
        f.produto = p.value(QStringLiteral("produto")).trimmed();
    }
    f.ordem = codeOption(p, QStringLiteral("ordem"));
    f.local = codeOption(p, QStringLiteral("local"));
    // The option is negative and the field positive: leaving it out sets true, giving
    // --sem-estornadas sets false.
    f.listaCaixa = !p.isSet(QStringLiteral("sem-estornadas"));

    // No company is made current here, unlike sql --company; the report takes it as a filter in f.
    cli::Session session(dir, p.value(QStringLiteral("user")), std::nullopt);
    session.connect();
    checkCompany(f.empresa);
    data::Query q(session.aliasName());
    // Supplies the query with the chosen layout and filters, so it has to run before open().
    packinglist::prepareReport(q, chosen, f);
    q.open();
    const QString out = cli::queryToTsv(q);
    q.close();
    writeOut(out);
    return 0;
}

void printError(const QString &message)
{
    // One line: a server text with line breaks is folded.
    QString line = message.simplified();
    // simplified() also trims, so a message of nothing but white space arrives here empty and
    // would otherwise print a bare prefix.
    if (line.isEmpty())
        line = QStringLiteral("unknown error");
    const QByteArray bytes = (QStringLiteral("romaneio-server: ") + line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

} // namespace

int main(int argc, char **argv)
{
    // Must exist before arguments() is called, which gives an empty list without an application
    // object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("romaneio-server"));
    const QStringList args = QCoreApplication::arguments();
    const QString command = args.size() > 1 ? args.at(1) : QString();
    // Each command's parser sees the whole line: the command is its first
    // positional argument, DIR the second.
    const QStringList &rest = args;
    try {
        if (command == QLatin1String("create"))
            return runCreate(rest);
        if (command == QLatin1String("sql"))
            return runSql(rest);
        if (command == QLatin1String("report"))
            return runReport(rest);
        if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
            writeOut(usageText());
            return 0;
        }
        // Reached only when no command matched. Thrown inside the try block, so the handler below
        // prints it like the other usage errors.
        usage(command.isEmpty() ? QStringLiteral("missing command (create, sql or report); see --help")
                                : QStringLiteral("unknown command \"%1\" (create, sql or report)").arg(command));
    } catch (const UsageError &e) {
        // This handler must stay ahead of the std::exception one: UsageError derives from it and
        // would otherwise exit with 1 instead of 2.
        printError(QString::fromStdString(e.what()));
        return 2;
    } catch (const data::DatabaseError &e) {
        printError(e.message());
        return 1;
    } catch (const std::exception &e) {
        // Reverses toStdString(), which encodes as UTF-8, so accented letters in a refusal from
        // checkCompany survive.
        printError(QString::fromUtf8(e.what()));
        return 1;
    }
}
