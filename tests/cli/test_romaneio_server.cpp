// romaneio-server as a user runs it: the built binary, on a private copy of the
// test plant, with its credentials in the environment and no config file.

#include <fixture.h>

#include <romaneio/server/day_count.h>
#include <romaneio/server/embedded_server.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace romaneio;

namespace {

// What one run of the binary left behind. The exit code is -1 when the process did not end
// normally.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Builds on the system environment and overrides what the tests depend on. A null password removes
// ROMANEIO_PASSWORD altogether, whereas an empty one would leave it set to nothing.
QProcessEnvironment environmentFor(const QString &password, const QString &configDir)
{
    const test::Fixture &fx = test::Fixture::instance();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A config file that does not exist: the environment alone decides.
    env.insert(QStringLiteral("ROMANEIO_CONFIG"), QDir(configDir).filePath(QStringLiteral("absent.conf")));
    env.insert(QStringLiteral("ROMANEIO_USER_NAME"), fx.login().user);
    if (!password.isNull())
        env.insert(QStringLiteral("ROMANEIO_PASSWORD"), password);
    else
        env.remove(QStringLiteral("ROMANEIO_PASSWORD"));
    env.insert(QStringLiteral("ROMANEIO_ROLE_PASSWORD"), fx.rolePassword());
    // Numbers keep their "." whatever the user's locale.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    return env;
}

// GoogleTest builds a new fixture object for each test, so what one test writes to its copy or
// scratch folder is not seen by the next.
class RomaneioServer : public ::testing::Test
{
protected:
    QTemporaryDir scratch;
    test::WritableCopy copy;

    // Starts the binary directly, without a shell, so quotes, tabs and spaces in an argument
    // arrive unchanged. The default password is that of the fixture's login; pass QString() to run
    // without one.
    Outcome run(const QStringList &args, const QString &password = test::Fixture::instance().login().password)
    {
        QProcess p;
        p.setProcessEnvironment(environmentFor(password, scratch.path()));
        p.start(QStringLiteral(ROMANEIO_SERVER_BIN), args);
        // Waits up to two minutes. It is an EXPECT because the ASSERT macros return without a
        // value and cannot be used in a function that returns an Outcome.
        EXPECT_TRUE(p.waitForFinished(120000)) << "romaneio-server did not finish";
        Outcome r;
        // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to
        // -1 and cannot be mistaken for success.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Puts the options between the folder and the statement, which comes last. It always works on
    // the test's copy; for another folder or user, call run().
    Outcome sql(const QString &statement, const QStringList &extra = {})
    {
        return run(QStringList{QStringLiteral("sql"), copy.folder()} + extra + QStringList{statement});
    }

    // Splits the output into lines and fields, with the header as row 0. Empty fields are kept, so
    // a NULL still counts as a column, but empty lines are dropped, and with them a row whose only
    // column is empty.
    static QList<QStringList> rows(const QString &tsv)
    {
        QList<QStringList> out;
        const QStringList lines = tsv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines)
            out << line.split(QLatin1Char('\t'));
        return out;
    }
};

// The form every refusal must have: a non-zero exit, nothing on standard output and exactly one
// line on standard error. The empty output also means that rows read before a failure must not
// have been printed.
void expectOneLineError(const Outcome &r)
{
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
    EXPECT_TRUE(r.err.endsWith(QLatin1Char('\n'))) << qPrintable(r.err);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << qPrintable(r.err);
}

// ---- sql ----------------------------------------------------------------------

TEST_F(RomaneioServer, SqlPrintsRowsAsTsvWithAHeader)
{
    const server::Plant &plant = test::Fixture::instance().plant();
    const server::Box &box = plant.boxes.first();
    // The txt parameter holds a real tab, put there by the C++ escape, to exercise the quoting of
    // values in the output.
    const Outcome r = sql(QStringLiteral("SELECT ID_LOTE_ENTRADA, PESO, DATA_ETIQUETA, ID_REQUISICAO_PRODUTO_ITEM, "
                                     ":txt TXT FROM VELOR_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :id"),
                      {QStringLiteral("--param"), QStringLiteral("id=%1").arg(box.id), QStringLiteral("--param"),
                       QStringLiteral("txt=a\tb")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const auto t = rows(r.out);
    // The header and one row. It is an ASSERT because the lines below index t[1] directly.
    ASSERT_EQ(t.size(), 2) << qPrintable(r.out);
    EXPECT_EQ(t[0], (QStringList{QStringLiteral("ID_LOTE_ENTRADA"), QStringLiteral("PESO"), QStringLiteral("DATA_ETIQUETA"),
                                 QStringLiteral("ID_REQUISICAO_PRODUTO_ITEM"), QStringLiteral("TXT")}));
    // Still five fields although one value contains a tab and another may be NULL; a tab printed
    // as it is would make six.
    ASSERT_EQ(t[1].size(), 5);
    EXPECT_EQ(t[1][0], QString::number(box.id));
    // Fifteen significant digits without trailing zeros, so a weight of 12.5 is expected as
    // "12.5".
    EXPECT_EQ(t[1][1], QString::number(box.peso, 'g', 15));   // "." as the decimal point
    EXPECT_EQ(t[1][2], server::fromDayCount(box.dataEtiqueta).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // A box without a requisition item has NULL there, which prints as an empty field.
    EXPECT_EQ(t[1][3], box.requisicaoItem ? QString::number(*box.requisicaoItem) : QString());
    EXPECT_EQ(t[1][4], QStringLiteral("a\\tb"));   // a tab inside a value cannot split the row
}

TEST_F(RomaneioServer, SqlConnectsAsTheLibraryDoes)
{
    // The after-connect steps made DEFAULT COMPANY current; --company overrides it.
    Outcome r = sql(QStringLiteral("SELECT VELOR.PKG_VELOR.GET_EMPRESA EMPRESA, USER USUARIO FROM DUAL"));
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // value(1) gives an empty list when the row is missing, so the comparison fails instead of
    // reading out of range. The company is held as a double, but fnGetEmpresa returns whole
    // numbers as integers, hence "1".
    EXPECT_EQ(rows(r.out).value(1), (QStringList{QStringLiteral("1"), test::Fixture::instance().login().user.toUpper()}));
    r = sql(QStringLiteral("SELECT VELOR.PKG_VELOR.GET_EMPRESA EMPRESA FROM DUAL"),
            {QStringLiteral("--company"), QStringLiteral("2")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_EQ(rows(r.out).value(1), QStringList{QStringLiteral("2")});

    // Another user, with the password the settings hold for it.
    const server::Login other = test::Fixture::instance().otherLogin();
    // Goes through run() because the password differs from the default one. The environment still
    // names the first user, so --user has to win over it.
    r = run({QStringLiteral("sql"), copy.folder(), QStringLiteral("--user"), other.user,
             QStringLiteral("SELECT CODIGO_EMPRESA FROM VELOR.EMPRESAS_PERMITIDAS")},
            other.password);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The header and a single row: company 2 is the only one this user is permitted.
    EXPECT_EQ(rows(r.out), (QList<QStringList>{{QStringLiteral("CODIGO_EMPRESA")}, {QStringLiteral("2")}}));
}

// Each statement runs in a process of its own on the same folder, so the last SELECT finds the new
// weight only if the UPDATE was committed before its process ended.
TEST_F(RomaneioServer, StatementsWithoutRowsRunAndPrintNothing)
{
    const server::Box &box = test::Fixture::instance().plant().boxes.first();
    // The weight is given with a point although the environment asks for a Brazilian locale;
    // reading it by that locale would not give 12.5.
    Outcome r = sql(QStringLiteral("UPDATE VELOR_PCP.LOTE_ENTRADA SET PESO = :peso WHERE ID_LOTE_ENTRADA = :id"),
                {QStringLiteral("--param"), QStringLiteral("peso=12.5"), QStringLiteral("--param"),
                 QStringLiteral("id=%1").arg(box.id)});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.isEmpty());
    // A PL/SQL block has no result set, so nothing may be printed, not even a header. The company
    // it sets is state of that session and does not reach the next run.
    r = sql(QStringLiteral("BEGIN VELOR.PKG_VELOR.SET_EMPRESA(2); END;"));
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.isEmpty());
    r = sql(QStringLiteral("SELECT PESO FROM VELOR_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = %1").arg(box.id));
    EXPECT_EQ(rows(r.out).value(1), QStringList{QStringLiteral("12.5")});
}

TEST_F(RomaneioServer, ErrorsAreOneLineAndANonZeroExit)
{
    // One command line that must be refused. The text only labels the failure through
    // SCOPED_TRACE.
    struct Case
    {
        const char *what;
        QStringList args;
    };
    const QString dir = copy.folder();
    const QString select = QStringLiteral("SELECT 1 X FROM DUAL");
    const Case cases[] = {
        {"no command", {}},
        {"unknown command", {QStringLiteral("drop"), dir}},
        {"unknown option", {QStringLiteral("sql"), dir, QStringLiteral("--bogus"), select}},
        {"unknown parameter", {QStringLiteral("sql"), dir, QStringLiteral("--param"), QStringLiteral("nada=1"), select}},
        {"parameter without value", {QStringLiteral("sql"), dir, QStringLiteral("--param"), QStringLiteral("x"), select}},
        {"missing statement", {QStringLiteral("sql"), dir}},
        {"not a database", {QStringLiteral("sql"), scratch.path(), select}},
        {"server error", {QStringLiteral("sql"), dir, QStringLiteral("SELECT * FROM VELOR.NAO_EXISTE")}},
        {"error in the middle of the rows", {QStringLiteral("sql"), dir,
             QStringLiteral("SELECT TO_DATE(DESCRICAO, 'DD/MM/YYYY') FROM VELOR_PCP.PARAMETRO_LOTE")}},
        {"report without layout", {QStringLiteral("report"), dir, QStringLiteral("--from"), QStringLiteral("01/03/2026"),
                                   QStringLiteral("--to"), QStringLiteral("02/03/2026")}},
        {"report with a bad date", {QStringLiteral("report"), dir, QStringLiteral("--layout"), QStringLiteral("data"),
                                    QStringLiteral("--from"), QStringLiteral("31/02/2026"), QStringLiteral("--to"),
                                    QStringLiteral("02/03/2026")}},
        {"report with a bad number", {QStringLiteral("report"), dir, QStringLiteral("--layout"), QStringLiteral("data"),
                                      QStringLiteral("--from"), QStringLiteral("01/03/2026"), QStringLiteral("--to"),
                                      QStringLiteral("02/03/2026"), QStringLiteral("--lote"), QStringLiteral("doze")}},
        {"create with a bad size", {QStringLiteral("create"), scratch.filePath(QStringLiteral("x")),
                                    QStringLiteral("--days"), QStringLiteral("0")}},
        // Counts past an int once wrapped to a one-day database.
        {"create with more days than an int", {QStringLiteral("create"), scratch.filePath(QStringLiteral("x")),
                                               QStringLiteral("--days"), QStringLiteral("2147483648")}},
        {"sql with a company that does not exist", {QStringLiteral("sql"), dir, QStringLiteral("--company"),
                                                    QStringLiteral("999"), select}},
    };
    // A filter's code is a whole number of 0 or more, as the host takes it;
    // a company the user may not pick is refused, not an empty table.
    const QStringList reportArgs = {QStringLiteral("report"), dir, QStringLiteral("--layout"), QStringLiteral("data"),
                                    QStringLiteral("--from"), QStringLiteral("01/03/2026"), QStringLiteral("--to"),
                                    QStringLiteral("02/03/2026")};
    // Each pair is added to reportArgs, which is complete without it, so the filter is the only
    // thing that can be refused. The last value is 2^53 + 1, which a double cannot hold: it would
    // round to 9007199254740992, a different code.
    const struct
    {
        const char *option;
        const char *value;
    } filters[] = {
        {"--empresa", "999"}, {"--empresa", "nan"}, {"--empresa", "inf"}, {"--empresa", "-1"},
        {"--empresa", "1.5"}, {"--lote", "nan"},    {"--empresa", "9007199254740993"},
    };
    for (const auto &f : filters) {
        SCOPED_TRACE(std::string(f.option) + " " + f.value);
        expectOneLineError(run(reportArgs + QStringList{QLatin1String(f.option), QLatin1String(f.value)}));
    }
    // expectOneLineError looks only at the form of the answer; this run checks that 999 is refused
    // as an unknown company and not as a malformed number.
    EXPECT_TRUE(run(reportArgs + QStringList{QStringLiteral("--empresa"), QStringLiteral("999")})
                    .err.contains(QStringLiteral("A empresa 999 não existe")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectOneLineError(run(c.args));
    }
    // A wrong password is the server's refusal, not a crash.
    SCOPED_TRACE("wrong password");
    // The arguments are those of a valid query, so only the password can cause the failure.
    expectOneLineError(run({QStringLiteral("sql"), dir, select}, QStringLiteral("errada")));
}

// ---- create ---------------------------------------------------------------------

TEST_F(RomaneioServer, CreateRefusesAnExistingFolderAndReplacesItWithForce)
{
    const QString target = copy.folder();
    // The size of one schema file stands for the state of the folder before and after the refused
    // run.
    const QString marker = QDir(target).filePath(server::schemaFileName(QStringLiteral("VELOR_PCP")));
    const qint64 before = QFileInfo(marker).size();
    // One day of five boxes, meant to be smaller than the fixture's plant, so that the box count
    // at the end tells the new database from the old copy.
    const QStringList small = {QStringLiteral("--days"), QStringLiteral("1"), QStringLiteral("--boxes-per-day"),
                               QStringLiteral("5"), QStringLiteral("--seed"), QStringLiteral("3")};

    // Has to run before the --force case, which replaces the folder and would leave nothing to
    // compare.
    expectOneLineError(run(QStringList{QStringLiteral("create"), target} + small));
    EXPECT_EQ(QFileInfo(marker).size(), before) << "the refused folder was touched";

    const Outcome r = run(QStringList{QStringLiteral("create"), target, QStringLiteral("--force")} + small);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(server::isDatabaseFolder(target));
    const Outcome count = sql(QStringLiteral("SELECT COUNT(1) N FROM VELOR_PCP.LOTE_ENTRADA"));
    // Needed before the count is read: a failed query has no rows, and toInt() on the missing text
    // gives 0, which would satisfy the comparison below.
    ASSERT_EQ(count.exitCode, 0) << qPrintable(count.err);
    EXPECT_LT(rows(count.out).value(1).value(0).toInt(), test::Fixture::instance().plant().boxes.size());
}

TEST_F(RomaneioServer, CreateWritesANewDatabaseForTheConfiguredUser)
{
    // Only the path is chosen here; the folder does not exist until the command creates it.
    const QString target = scratch.filePath(QStringLiteral("nova"));
    Outcome r = run({QStringLiteral("create"), target, QStringLiteral("--days"), QStringLiteral("2"),
                 QStringLiteral("--boxes-per-day"), QStringLiteral("8"), QStringLiteral("--companies"), QStringLiteral("2")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.isEmpty());
    ASSERT_TRUE(server::isDatabaseFolder(target));
    // Uses run() because sql() would query the test's copy. The sign-in takes the same environment
    // as the create, so it also shows that the new database accepts the configured user and role
    // password.
    r = run({QStringLiteral("sql"), target, QStringLiteral("SELECT COUNT(1) N FROM VELOR_FIS.EMPRESA")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The row count answers to --companies 2.
    EXPECT_EQ(rows(r.out).value(1), QStringList{QStringLiteral("2")});
}

// A role password the sessions could never send (it goes inside double
// quotes) is refused by create, naming it, before anything is written.
TEST_F(RomaneioServer, CreateRefusesARolePasswordTheServerCannotUse)
{
    const QString target = scratch.filePath(QStringLiteral("aspas"));
    // The process is started by hand because run() always sends the fixture's role password.
    QProcess p;
    QProcessEnvironment env = environmentFor(test::Fixture::instance().login().password, scratch.path());
    // Replaces the value environmentFor() has set; the password contains a double quote in the
    // middle.
    env.insert(QStringLiteral("ROMANEIO_ROLE_PASSWORD"), QStringLiteral("pa\"pel"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ROMANEIO_SERVER_BIN), {QStringLiteral("create"), target, QStringLiteral("--days"),
                                                  QStringLiteral("1")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("role password"))) << qPrintable(err);
    EXPECT_FALSE(err.contains(QStringLiteral("pa\"pel"))) << "the password itself is never shown";
    // The refusal must come before the folder is made, so not even an empty one may remain.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(RomaneioServer, CreateWithoutAConfiguredPasswordFailsAndWritesNothing)
{
    const QString target = scratch.filePath(QStringLiteral("sem-senha"));
    // QString() is null, so the variable is removed from the environment. An empty string would
    // test a different case, a password that is set but blank.
    const Outcome r = run({QStringLiteral("create"), target}, QString());
    expectOneLineError(r);
    EXPECT_TRUE(r.err.contains(QStringLiteral("password"))) << qPrintable(r.err);
    // The settings file ROMANEIO_CONFIG names is not there: it is named as
    // missing, not as the place where the password was looked for.
    EXPECT_TRUE(r.err.contains(QStringLiteral("absent.conf does not exist (named by ROMANEIO_CONFIG)")))
        << qPrintable(r.err);
    EXPECT_FALSE(QFileInfo::exists(target));
}

// ---- report -----------------------------------------------------------------------

TEST_F(RomaneioServer, ReportRunsTheChosenStatementWithItsFilters)
{
    const server::Plant &plant = test::Fixture::instance().plant();
    const QDate first = plant.options.firstDay;
    const QString from = first.toString(QStringLiteral("dd/MM/yyyy"));
    // The last day counts as part of the range, hence days - 1: a plant of 3 days starting on
    // 01/03 ends on 03/03.
    const QString to = first.addDays(plant.options.days - 1).toString(QStringLiteral("dd/MM/yyyy"));
    // Ends with --layout, so the first thing each run appends must be the layout's name, followed
    // by its filters.
    const QStringList base = {QStringLiteral("report"), copy.folder(), QStringLiteral("--from"), from,
                              QStringLiteral("--to"), to, QStringLiteral("--layout")};

    Outcome r = run(base + QStringList{QStringLiteral("data")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const auto byDate = rows(r.out);
    ASSERT_GT(byDate.size(), 1);
    // The first column heading tells the layouts apart: DATA_PRODUCAO here, LOTE for "periodo"
    // below.
    EXPECT_EQ(byDate[0].value(0), QStringLiteral("DATA_PRODUCAO"));

    r = run(base + QStringList{QStringLiteral("periodo")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const auto byPeriod = rows(r.out);
    ASSERT_GT(byPeriod.size(), 1);
    EXPECT_EQ(byPeriod[0].value(0), QStringLiteral("LOTE"));
    // The column is found by its heading, so the test does not depend on its position. indexOf
    // gives -1 when it is missing, which the ASSERT stops before the index is used.
    const int total = byPeriod[0].indexOf(QStringLiteral("QUANTIDADE_TOTAL"));
    ASSERT_GE(total, 0);

    // A lot filter leaves that lot only; leaving out the shipped and
    // requisitioned boxes lowers the box count.
    const QString lot = byPeriod[1].value(1);
    // The lot was taken from the unfiltered report's first row, so the filter has at least one row
    // to find.
    r = run(base + QStringList{QStringLiteral("periodo"), QStringLiteral("--lote"), lot});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const auto oneLot = rows(r.out);
    // Without this check an empty report would pass, since the loop below would have nothing to
    // compare.
    ASSERT_GT(oneLot.size(), 1);
    for (int i = 1; i < oneLot.size(); ++i)
        EXPECT_EQ(oneLot[i].value(1), lot);

    r = run(base + QStringList{QStringLiteral("periodo"), QStringLiteral("--sem-estornadas")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // Compares the first data row of both reports, so that row must include boxes which the option
    // leaves out.
    EXPECT_LT(rows(r.out).value(1).value(total).toInt(), byPeriod[1].value(total).toInt());

    // A company the user may not see is refused, as the host refuses it,
    // not answered with an empty table that reads as "nothing produced".
    int hidden = 0;
    for (const auto &c : plant.companies)
        if (!c.visivel)
            hidden = c.codigo;
    // The loop above leaves the last company that is not visible. Unlike 999 in the error cases
    // this one exists, so the refusal must be the one about permission.
    r = run(base + QStringList{QStringLiteral("data"), QStringLiteral("--empresa"), QString::number(hidden)});
    expectOneLineError(r);
    // The text separates this refusal from the one for a company that does not exist; both have
    // the same one-line form.
    EXPECT_TRUE(r.err.contains(QStringLiteral("não está entre as empresas permitidas"))) << qPrintable(r.err);
}

} // namespace
