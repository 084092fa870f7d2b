// The odbc driver on its own: which servers it speaks to, what it does with
// bad input, accented text through the wide-character calls, and a
// connection that ends under it. The library's statements themselves run on
// it in every suite that takes part in the ODBC runs (test_backend.h).
#include "backend.h"
#include "odbc_statement.h"
#include "sql_lexer.h"
#include "plant_connection.h"
#include "romaneio/data/odbc.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

using namespace romaneio;
using data::Database;
using data::DatabaseError;
using data::Query;

namespace {

// gtest builds a new OdbcDriver for each TEST_F, so each test works on its own copy and may insert
// rows or lose its connection without the next one noticing. The plain TEST cases open no database
// and do without it.
class OdbcDriver : public ::testing::Test
{
protected:
    // Returns a connection string, not a connection, so the bad-connection cases can also use it
    // for a folder that is missing or holds no database.
    QString throughOdbc(const QString &folder) const
    {
        return data::embeddedOdbcConnectionString(folder, test::sqliteOdbcDriver());
    }
    // The whole connection string travels as the value of SERVER NAME, so that entry holds further
    // equals signs after the one that ends its key. The password is an argument, not read from
    // login, so that a test can pass a wrong one.
    QStringList params(const QString &server, const QString &password) const
    {
        return {QStringLiteral("SERVER NAME=") + server, QStringLiteral("USER NAME=") + login.user,
                QStringLiteral("PASSWORD=") + password};
    }
    // The Query gets no database name, so it runs on the one each test sets up as Data_Base, which
    // must exist before the call. Only the first column of the first row is read; with no row the
    // result is an invalid QVariant, for which isNull() is true.
    QVariant value(const QString &sql)
    {
        Query q;
        q.setSqlText(sql);
        q.open();
        return q.eof() ? QVariant() : q.field(0).asVariant();
    }

    // Fixture members are destroyed after the test body returns, so the copy outlives the Database
    // and Query objects declared in a body.
    test::WritableCopy copy;
    server::Login login = test::Fixture::instance().login();
};

} // namespace

TEST(OdbcDialect, FollowsTheServerTheDriverReaches)
{
    EXPECT_TRUE(data::detail::odbcSpeaksOracle(QStringLiteral("Oracle")));
    EXPECT_FALSE(data::detail::odbcSpeaksOracle(QStringLiteral("SQLite")));
    // The empty string covers a driver that reports no server name at all: it must be refused like
    // a foreign server, not taken for either dialect.
    for (const char *other : {"Microsoft SQL Server", "PostgreSQL", ""}) {
        try {
            // The result is dropped on purpose, since only the throw counts; returning true or
            // false would both reach ADD_FAILURE.
            data::detail::odbcSpeaksOracle(QString::fromLatin1(other));
            ADD_FAILURE() << other << " must be refused";
        } catch (const DatabaseError &e) {
            // For the empty name *other is the terminating zero, so the message is searched for
            // "nameless" instead. Searching for an empty string would match any message.
            EXPECT_TRUE(e.message().contains(*other ? QString::fromLatin1(other) : QStringLiteral("nameless")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("Oracle")));
        }
    }
}

TEST(OdbcNumbers, OracleNumberTextReadsAsItsDecimal)
{
    struct Case { const char *text; double value; };
    // Point and comma both serve as the decimal sign, a leading zero may be absent (",25" is
    // 0.25), and blanks around the number are dropped.
    const Case cases[] = {
        {"12.791", 12.791}, {"12,791", 12.791}, {"-.5", -0.5}, {",25", 0.25}, {"0.3", 0.3},
        {"1234567.891", 1234567.891}, {"1.5E+20", 1.5e20}, {" 42 ", 42}, {"-0", 0},
    };
    for (const Case &c : cases) {
        const std::optional<double> v = data::detail::numberFromOracleText(QString::fromLatin1(c.text));
        // ASSERT, not EXPECT: the next line dereferences the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(v.has_value()) << c.text;
        // Compares with ==, without tolerance, so an error in the last bit fails. "-0" still
        // passes, because -0.0 == 0.
        EXPECT_EQ(*v, c.value) << c.text << ": exactly the decimal's nearest double";
    }
    // Refused text gives an empty optional rather than zero or a number read halfway. A blank
    // inside the digits ("12 791") is refused, unlike the outer ones of " 42 ", and so are two
    // kinds of separator in one number.
    for (const char *bad : {"", "abc", "1.234,5", "12 791", "1,234.5.6"})
        EXPECT_FALSE(data::detail::numberFromOracleText(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST_F(OdbcDriver, SideQueryReopenedReusesItsStatementWithItsNewValues)
{
    Database db(QStringLiteral("Data_Base"), QStringLiteral("odbc"));
    db.setParams(params(throughOdbc(copy.folder()), login.password));
    test::enableRoleOnConnect(db);
    // Declared outside the loop: one Query object must live through all thirty openings for its
    // prepared statement to be reused.
    Query side;
    side.setSqlText(QStringLiteral("select :n * 2 dobro, :nome || 'ção' texto from dual"));
    for (int n = 1; n <= 30; ++n) {
        // The first pass closes a query that was never opened, so close() has to accept that as
        // well.
        side.close();
        side.paramByName(QStringLiteral("n")).setAsInteger(n);
        side.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("Lote %1 ").arg(n));
        side.open();
        // The values must be the ones set in this pass: for n = 7 the row is 14 and "Lote 7 ção",
        // where a reused statement with stale parameters would still answer 12 and "Lote 6 ção".
        EXPECT_EQ(side.fieldByName(QStringLiteral("DOBRO")).asInteger(), 2 * n);
        EXPECT_EQ(side.fieldByName(QStringLiteral("TEXTO")).asString(), QStringLiteral("Lote %1 ção").arg(n));
    }
    // The check below reads sqlite_stmt, which lists the statements of the connection it is asked
    // on. Its second LIKE leaves out the check itself, whose own text contains "texto". One
    // statement reused thirty times shows a run count of 30; thirty separately prepared ones would
    // show 1 each.
    side.close();
    // SQLite counts the runs of each statement it has compiled.
    EXPECT_EQ(value(QStringLiteral("select max(run) from sqlite_stmt where sql like '%texto%' and sql not like "
                                   "'%sqlite_stmt%'")).toInt(),
              30)
        << "thirty openings, one prepared statement";
}

TEST_F(OdbcDriver, BadConnectionsFailClearlyAndChangeNothing)
{
    QTemporaryDir plain;
    const QString plainFile = QDir(plain.path()).filePath(QStringLiteral("outro.db"));
    {
        // A SQLite file of someone else's, which the driver opens but the
        // server extension is not loaded on.
        Database other(QStringLiteral("Outro"), QStringLiteral("odbc"));
        other.setParams({QStringLiteral("SERVER NAME=DRIVER=") + test::sqliteOdbcDriver() +
                         QStringLiteral(";Database=") + plainFile});
        // The inner block ends right after this, so the failed connection is gone before the
        // file's bytes are read.
        EXPECT_THROW(other.open(), DatabaseError);
    }
    // Taken after the first refused attempt and before the loop, which tries the same file again;
    // the comparison at the end shows whether that changed it.
    const QByteArray plainBytes = [&] {
        QFile f(plainFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QTemporaryDir notOurs;
    // Leaves an empty dual.db: the temporary QFile creates the file and closes it at the end of
    // the statement. The folder thus has a file of the expected name with nothing in it.
    QFile(QDir(notOurs.path()).filePath(QStringLiteral("dual.db"))).open(QIODevice::WriteOnly);

    struct Case { const char *why; QString server; QString password; const char *says; };
    // The first two cases differ only in "DSN=": a bare name is taken as a data source too, so
    // both end in IM002, the ODBC state for a data source that is not found.
    const Case cases[] = {
        {"a DSN that does not exist", QStringLiteral("DSN=romaneio_nao_existe"), login.password, "IM002"},
        {"a data source name that does not exist", QStringLiteral("romaneio_nao_existe"), login.password, "IM002"},
        {"a SQLite file without the server extension",
         QStringLiteral("DRIVER=") + test::sqliteOdbcDriver() + QStringLiteral(";Database=") + plainFile,
         login.password, "LoadExt="},
        {"a folder that is not a Romaneio database", throughOdbc(notOurs.path()), login.password, "Romaneio"},
        {"a missing folder", throughOdbc(copy.folder() + QStringLiteral("-nao-existe")), login.password, "não existe"},
        // The server's own accented words, whole, through the wide diagnostics.
        {"a wrong password", throughOdbc(copy.folder()), QStringLiteral("errada"),
         "ORA-01017: invalid username/password; logon denied\nUsuário ou senha inválidos. (1)\n(SQLSTATE"},
    };
    for (const Case &c : cases) {
        // The SQLite ODBC driver never frees the text SQLite writes when a
        // LoadExt= extension refuses the connection: its leak, not ours.
        const test::DriverLeaksIgnored driversOwn;
        // A new Database for each case, so that no state of one refused connection reaches the
        // next.
        Database db(QStringLiteral("Data_Base"), QStringLiteral("odbc"));
        test::expectConnectFails(db, params(c.server, c.password), c.why, QString::fromUtf8(c.says),
                                 c.password);
    }
    EXPECT_FALSE(QFile::exists(copy.folder() + QStringLiteral("-nao-existe/dual.db"))) << "no database is made up";
    QFile f(plainFile);
    // Must be an ASSERT: reading an unopened file gives no bytes, which would equal an empty
    // snapshot and hide a missing file.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), plainBytes) << "a foreign file is left as it was";
}

TEST_F(OdbcDriver, RefusedStatementShowsTheDriversDiagnosticAndUndoesItsBlock)
{
    Database db(QStringLiteral("Data_Base"), QStringLiteral("odbc"));
    db.setParams(params(throughOdbc(copy.folder()), login.password));
    test::enableRoleOnConnect(db);
    try {
        value(QStringLiteral("select * from VELOR.NAO_EXISTE"));
        ADD_FAILURE() << "a missing table must fail";
    } catch (const DatabaseError &e) {
        // The numeric code and the text are checked apart: callers get 942 as a number, while the
        // message carries the Oracle form, SQLite's own wording and the SQLSTATE together.
        EXPECT_EQ(e.code(), 942);
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-00942"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("no such table"))) << "the driver's own text";
        EXPECT_TRUE(e.message().contains(QLatin1String("SQLSTATE"))) << e.message().toStdString();
    }
    const QVariant before = value(QStringLiteral("select count(*) from VELOR.VELOR_SESSION"));
    Query block;
    // The first insert is valid and the second names a missing table, so the block fails with one
    // row already written. That row is what has to be undone.
    block.setSqlText(QStringLiteral("BEGIN\n"
                                    "  insert into VELOR.VELOR_SESSION (NAME, C_VALUE) values ('ODBC_BLOCO', 'x');\n"
                                    "  insert into VELOR.NAO_EXISTE values (1);\n"
                                    "END;"));
    EXPECT_THROW(block.execSql(), DatabaseError);
    // Counted on the same connection, which would see its own uncommitted row too. An equal count
    // therefore means the insert was rolled back, not merely left pending.
    EXPECT_EQ(value(QStringLiteral("select count(*) from VELOR.VELOR_SESSION")), before)
        << "a failing block leaves nothing behind";
    Query opened;
    // A valid insert, so the throw comes from calling open() on a statement without a result set,
    // and the unchanged count shows that it did not run first.
    opened.setSqlText(QStringLiteral("insert into VELOR.VELOR_SESSION (NAME, C_VALUE) values ('ODBC_ABERTO', 'x')"));
    EXPECT_THROW(opened.open(), DatabaseError);
    EXPECT_EQ(value(QStringLiteral("select count(*) from VELOR.VELOR_SESSION")), before)
        << "a statement opened for rows that has none runs not at all";
}

TEST_F(OdbcDriver, AccentedTextRoundTripsInStatementParametersAndResults)
{
    Database db(QStringLiteral("Data_Base"), QStringLiteral("odbc"));
    db.setParams(params(throughOdbc(copy.folder()), login.password));
    test::enableRoleOnConnect(db);
    // The em dash and the Chinese character lie outside Latin-1, so a detour through that encoding
    // would lose them even if the Portuguese accents survived.
    const QString name = QStringLiteral("Coração de Frango Ç ã õ é ü — 牛");
    Query q;
    q.setSqlText(QStringLiteral("select 'Contrafilé Maturado' || :nome as \"Descrição\" from dual"));
    q.paramByName(QStringLiteral("nome")).setAsString(name);
    q.open();
    // The alias is quoted, so its case and accents must come back exactly; this covers column
    // names, while the next line covers a literal joined to a parameter.
    EXPECT_EQ(q.fieldNames(), QStringList{QStringLiteral("Descrição")});
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("Contrafilé Maturado") + name);
    q.close();

    // Here the name goes in as a parameter and the value as a literal in the statement text, so
    // both ways into the database carry accents.
    q.setSqlText(QStringLiteral("insert into VELOR.VELOR_SESSION (NAME, C_VALUE) values (:nome, 'Açougue São João')"));
    q.paramByName(QStringLiteral("nome")).setAsString(name);
    q.execSql();
    q.setSqlText(QStringLiteral("select C_VALUE from VELOR.VELOR_SESSION where NAME = :nome"));
    q.paramByName(QStringLiteral("nome")).setAsString(name);
    q.open();
    // Stops the test when the parameter did not match the stored name, since there would be no row
    // to read the field from.
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("Açougue São João"));
    q.close();

    // And what the embedded server stored reads the same without ODBC.
    server::Connection direct = copy.connect();
    Database embedded(QStringLiteral("Direto"));
    // The handle is only lent: direct remains its owner, so embedded gives it back with release()
    // before direct is destroyed at the end of the test.
    embedded.adopt({data::NativeHandle::Kind::Sqlite, direct.get()});
    Query e(QStringLiteral("Direto"));
    // Searches the other way round, by the value written as a literal, and reads the name that was
    // bound. Being a second connection, it also finds the row only if the insert was committed.
    e.setSqlText(QStringLiteral("select NAME from VELOR.VELOR_SESSION where C_VALUE = 'Açougue São João'"));
    e.open();
    ASSERT_FALSE(e.eof());
    EXPECT_EQ(e.field(0).asString(), name);
    e.close();
    embedded.release();
}

TEST_F(OdbcDriver, LostConnectionGivesAClearErrorAndLeavesTheDatabaseUsable)
{
    test::HostConnection host(copy.folder(), login, test::Backend::Odbc);
    Database db(QStringLiteral("Data_Base"), QStringLiteral("odbc"));
    db.adopt(host.handle());
    // Proves that the adopted connection works before it is cut; otherwise the failure below could
    // have another cause.
    EXPECT_FALSE(value(QStringLiteral("select DESCRICAO from VELOR_VEN.PRODUTO order by 1")).isNull());
    host.cutUnder(db);
    Query next;
    next.setSqlText(QStringLiteral("select DESCRICAO from VELOR_VEN.PRODUTO where CODIGO_PRODUTO = :c"));
    next.paramByName(QStringLiteral("c")).setAsInteger(1);
    try {
        next.open();
        ADD_FAILURE() << "a statement on a lost connection must fail";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("The connection to the database was lost")))
            << e.message().toStdString();
        // SQLSTATE class 08 stands for connection exceptions, so any state of that class is
        // accepted.
        EXPECT_TRUE(e.message().contains(QLatin1String("SQLSTATE 08"))) << e.message().toStdString();
    }
    // The failed open must leave the query inactive, and release() must neither throw on the dead
    // connection nor leave the Database reporting itself as connected.
    EXPECT_FALSE(next.active());
    EXPECT_NO_THROW(db.release());
    EXPECT_FALSE(db.connected());
}

// Connection strings read as a driver manager reads them: a login hidden
// by case, blanks or braces is still a login, and a data source alone is
// told apart (its login then goes as SQLConnect's own arguments).
TEST(OdbcConnectionString, KeywordsAreReadAsTheDriverManagerReadsThem)
{
    // The expected text joins the attributes with "|" in their order, keywords in upper case. In
    // {a;b=c}}d} the braces shield the semicolon and equals sign and the doubled brace stands for
    // one, giving a;b=c}d. In "X= {a;PWD=segredo}" the blank comes first, so the semicolon splits
    // and a PWD appears.
    const struct
    {
        const char *connection;
        const char *keywords;   // KEYWORD=value|...
    } cases[] = {
        {"DSN=ROMANEIO_PROD", "DSN=ROMANEIO_PROD"},
        {"ROMANEIO_PROD", "DSN=ROMANEIO_PROD"},
        {" Pwd = injected;uid =other", "PWD=injected|UID=other"},
        {"DSN=X;PWD={a;b=c}}d};UID=u", "DSN=X|PWD=a;b=c}d|UID=u"},
        {"Driver={Oracle 21 ODBC driver};DBQ=//db:1521/PROD;", "DRIVER=Oracle 21 ODBC driver|DBQ=//db:1521/PROD"},
        {"DSN=X;;", "DSN=X"},
        // Braces as unixODBC reads them: the next attribute starts right
        // after the closing brace, and a brace after a blank is no brace.
        {"X={a}PWD=segredo", "X=a|PWD=segredo"},
        {"X={a}UID=outro", "X=a|UID=outro"},
        {"X= {a;PWD=segredo}", "X={a|PWD=segredo}"},
        {"X={a}DSN=NAME", "X=a|DSN=NAME"},
        {"X={a}};PWD=b}", "X=a};PWD=b"},
    };
    for (const auto &c : cases) {
        QStringList got;
        for (const data::OdbcAttribute &a : data::odbcAttributes(QString::fromUtf8(c.connection)))
            got << a.keyword + QLatin1Char('=') + a.value;
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), std::string(c.keywords)) << c.connection;
    }
}

// Oracle's driver gets no comment but optimizer hints and the "/*PRG #...*/"
// tags: drivers that count "?" markers without skipping comments have
// miscounted them behind a "--" comment holding an apostrophe (ORA-01008).
// Every statement file of the packing list, and a small one that shows it.
TEST(OdbcOracleText, NoCommentReachesTheDriverButHintsAndTags)
{
    // The ":c" stands in a comment and must not count: two parameters, a and b, are expected,
    // hence two markers. Apostrophes in both kinds of comment would open a false string if
    // comments were not recognised.
    QStringList texts{QStringLiteral("SELECT /*+ INDEX(L) */ /*PRG #1*/ A -- it's the parameter's.\n"
                                     "  FROM T /* o lote's */ WHERE A = :a AND B = :b -- :c\n")};
    QDirIterator files(QStringLiteral(ROMANEIO_STATEMENTS_DIR), {QStringLiteral("*.sql")});
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        texts << QString::fromUtf8(f.readAll());
    }
    // A wrong or empty folder would leave only the sample above, and the loop would pass having
    // checked almost nothing. At least five files must be found.
    ASSERT_GT(texts.size(), 5);
    for (const QString &text : texts) {
        Query q;
        q.setSqlText(text);
        // The pointers lead into q, so q has to stay alive and keep its text while the plan is
        // made.
        std::vector<const data::Param *> params;
        for (int i = 0; i < q.paramCount(); ++i)
            params.push_back(&q.param(i));
        const data::detail::Plan plan = data::detail::oraclePlan(text, params);
        ASSERT_EQ(plan.statements.size(), 1u);
        const QString &sent = plan.statements.front().sql;
        int markers = 0;
        // The outgoing text is split again from scratch, so the check does not rely on what the
        // plan says about itself.
        for (const data::detail::Token &t : data::detail::tokenize(sent)) {
            const QStringView token = QStringView(sent).mid(t.pos, t.len);
            EXPECT_NE(t.kind, data::detail::TokenKind::LineComment) << token.toString().toStdString();
            if (t.kind == data::detail::TokenKind::BlockComment)
                EXPECT_TRUE(token.startsWith(QLatin1String("/*+")) || token.startsWith(QLatin1String("/*PRG")))
                    << token.toString().toStdString();
            else if (data::detail::isCode(t.kind) && token == QLatin1String("?"))
                ++markers;
        }
        // One "?" for each bound value; a surplus or missing marker would shift values or fail at
        // the server.
        EXPECT_EQ(markers, int(plan.statements.front().binds.size())) << sent.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("/*PRG")) == sent.contains(QLatin1String("/*PRG")))
            << "the tag stays";
    }
}
