// Query on the embedded server: the Oracle forms the library writes, run
// through the rewrites, against a private copy of the test plant.
#include "plant_connection.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace romaneio;
using data::DatabaseError;
using data::Query;

namespace {

// The fixture object is new for each test, and with it the plant copy and the table T_QUERY, so a
// test may change or delete rows without another one noticing.
class QuerySqlite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default locale decides how numbers turn into text: with the Brazilian one, 10.5
        // reads as "10,5". It belongs to the whole process, which is why TearDown sets the C
        // locale again.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        plant = std::make_unique<test::PlantConnection>();
        plant->exec(QStringLiteral("CREATE TABLE VELOR.T_QUERY (ID NUMBER(6), NOME VARCHAR2(40), "
                                   "VALOR NUMBER(12,3), DATA DATE)"));
        // The rows are chosen for the tests below: two names that differ only in the case of the
        // first letter, for LIKE, and a null VALOR in row 2, for NVL and for reading null fields.
        // Tests count on exactly three rows.
        plant->exec(QStringLiteral("INSERT INTO VELOR.T_QUERY VALUES (1, 'Alcatra', 10.5, NULL)"));
        plant->exec(QStringLiteral("INSERT INTO VELOR.T_QUERY VALUES (2, 'alcatra', NULL, NULL)"));
        plant->exec(QStringLiteral("INSERT INTO VELOR.T_QUERY VALUES (3, 'Patinho', 7, NULL)"));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    std::unique_ptr<test::PlantConnection> plant;
};

// Runs `f` and hands back the error it throws, so that a test can look at its message and code. If
// nothing is thrown, the failure is recorded and an error with an empty message is returned: the
// test goes on, and its checks on the text then fail too.
DatabaseError errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DatabaseError &e) {
        return e;
    }
    ADD_FAILURE() << "expected a DatabaseError";
    return DatabaseError(QString());
}

} // namespace

TEST_F(QuerySqlite, CursorWalksRowsAndReadsTypedFields)
{
    Query q;
    // The quoted alias "Valor" keeps its case while `nome` folds to NOME. Looking a field up
    // ignores case either way, so `valor` finds "Valor" below.
    q.setSqlText(QStringLiteral("select ID, nome, VALOR \"Valor\" from VELOR.T_QUERY order by ID"));
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{"ID", "NOME", "Valor"})) << "unquoted names fold to upper case";
    EXPECT_FALSE(q.isEmpty());
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Alcatra"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("valor")).asFloat(), 10.5);
    EXPECT_EQ(q.field(2).asString(), QStringLiteral("10,5")) << "numbers as text use the locale";
    q.next();
    // Row 2 has a null VALOR. The typed readers give an empty string or zero for it, so only
    // isNull or an invalid variant tells a null from a real zero.
    const data::Field valor = q.field(2);
    EXPECT_TRUE(valor.isNull());
    EXPECT_EQ(valor.asString(), QString());
    EXPECT_EQ(valor.asFloat(), 0.0);
    EXPECT_EQ(valor.asInteger(), 0);
    EXPECT_FALSE(valor.asVariant().isValid());
    // From row 2, one step reaches row 3 and the second passes the end. Being at the end does not
    // make the result empty: isEmpty is about having no rows at all.
    q.next();
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_FALSE(q.isEmpty());
    // Going back to the first row works even from past the end, without opening the query again.
    q.first();
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_THROW(q.fieldByName(QStringLiteral("nao_existe")), DatabaseError);
}

TEST_F(QuerySqlite, ParameterInTheSelectListIsNamedAfterIt)
{
    Query q;
    // `:Data` is deliberately left without a value: its column must still appear, under its own
    // name. The column name keeps the colon and folds to upper case, whatever the spelling in the
    // text.
    q.setSqlText(QStringLiteral("select :Codigo_Grupo, ID, :Data from VELOR.T_QUERY where ID = :id"));
    q.paramByName(QStringLiteral("codigo_grupo")).setAsFloat(4);
    q.paramByName(QStringLiteral("id")).setAsInteger(1);
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{":CODIGO_GRUPO", "ID", ":DATA"}));
    EXPECT_EQ(q.fieldByName(QStringLiteral(":codigo_grupo")).asFloat(), 4.0);
}

TEST_F(QuerySqlite, EmptyResultIsEofAndEmpty)
{
    Query q;
    q.setSqlText(QStringLiteral("select ID from VELOR.T_QUERY where ID = :id"));
    q.paramByName(QStringLiteral("id")).setAsInteger(99);
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.isEmpty());
    // Reading a field with no row under the cursor gives a null field and does not throw.
    EXPECT_TRUE(q.field(0).isNull());
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.isEmpty()) << "moving on an empty result leaves it empty";
}

TEST_F(QuerySqlite, RepeatedParameterFillsEveryOccurrence)
{
    Query q;
    // With P = 0, DECODE yields ID, the condition becomes ID = ID and all three rows match. With P
    // = 3 it yields 3 and one row matches. Both `:P` and `:p` must receive the value, or one of
    // the counts comes out wrong.
    q.setSqlText(QStringLiteral("select count(*) from VELOR.T_QUERY where ID = DECODE(:P, 0, ID, :p)"));
    q.paramByName(QStringLiteral("P")).setAsFloat(0);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 3);
    // The query is closed before the value changes; the second open runs the same text with the
    // new value.
    q.close();
    q.paramByName(QStringLiteral("P")).setAsFloat(3);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(QuerySqlite, DatesRoundTripExactly)
{
    // A time with seconds that are not a binary fraction of a day.
    const QDateTime when(QDate(2026, 3, 2), QTime(17, 43, 29));
    // 17:43:29 is 63809 seconds, or 63809/86400 of a day (about 0.73853), which a binary number
    // can only approximate. A value stored as a fraction of a day must therefore be brought back
    // to the exact second for the comparisons below to hold.
    Query ins;
    ins.setSqlText(QStringLiteral("UPDATE VELOR.T_QUERY SET DATA = :d WHERE ID = 1"));
    ins.paramByName(QStringLiteral("d")).setAsDateTime(when);
    ins.execSql();

    Query q;
    q.setSqlText(QStringLiteral("select DATA from VELOR.T_QUERY where ID = 1"));
    q.open();
    const QVariant read = q.field(0).asVariant();
    // The type is checked before the value because a text holding a date could also convert to a
    // date-time and hide that the column was read as text.
    ASSERT_EQ(read.typeId(), QMetaType::QDateTime) << "a DATE column reads as a date-time";
    EXPECT_EQ(read.toDateTime(), when);
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("02/03/2026 17:43:29"));

    // Bound again, the value read back finds its row.
    Query again;
    again.setSqlText(QStringLiteral("select ID from VELOR.T_QUERY where DATA = :d"));
    again.paramByName(QStringLiteral("d")).setAsDateTime(q.field(0).asDateTime());
    again.open();
    ASSERT_FALSE(again.eof());
    EXPECT_EQ(again.field(0).asInteger(), 1);

    // A date alone is midnight, and TRUNC gives it back.
    Query day;
    // TRUNC drops the 17:43:29 stored above and leaves midnight of 2 March, which is what a
    // parameter set from a date alone must equal.
    day.setSqlText(QStringLiteral("select ID from VELOR.T_QUERY where TRUNC(DATA) = :d"));
    day.paramByName(QStringLiteral("d")).setAsDate(QDate(2026, 3, 2));
    day.open();
    EXPECT_FALSE(day.eof());
}

TEST_F(QuerySqlite, EmptyTextBindsAsNull)
{
    Query q;
    // Oracle treats empty text as NULL, but SQLite keeps the two apart. Had the parameter been
    // bound as empty text, `:t is null` would be false there and the count 0.
    q.setSqlText(QStringLiteral("select count(*) from DUAL where :t is null"));
    q.paramByName(QStringLiteral("t")).setAsString(QString());
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(QuerySqlite, OracleFunctionsAndOperators)
{
    // Several of these differ from SQLite's own behaviour: its LIKE ignores the case of ASCII
    // letters and would count both 'Alcatra' and 'alcatra', and its built-in UPPER changes ASCII
    // letters only. The expected values are variants, so a number that comes back as text does not
    // match.
    struct Case { const char *why; const char *sql; QVariant expected; };
    const Case cases[] = {
        {"LIKE is case-sensitive", "select count(*) from VELOR.T_QUERY where NOME like 'A%'", qint64(1)},
        {"UPPER covers accented letters", "select UPPER('ação') from dual", QStringLiteral("AÇÃO")},
        {"NVL", "select NVL(VALOR, -1) from VELOR.T_QUERY where ID = 2", qint64(-1)},
        {"a doubled colon outside quotes is one colon", "select '12' || '::' from dual", QStringLiteral("12::")},
        {"a quoted USER alias stays an alias", "select 1 \"USER\" from dual", qint64(1)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(plant->value(QString::fromUtf8(c.sql)), c.expected) << c.why;
    }
}

TEST_F(QuerySqlite, PackageCallsWithAndWithoutArguments)
{
    Query set;
    // The company is set in one statement and read back by separate queries on the same
    // connection, so the value has to outlast the block that set it.
    set.setSqlText(QStringLiteral("BEGIN VELOR.PKG_VELOR.SET_EMPRESA(:empresa); END;"));
    set.paramByName(QStringLiteral("empresa")).setAsFloat(2);
    set.execSql();
    EXPECT_EQ(plant->value(QStringLiteral("select VELOR.PKG_VELOR.Get_Empresa EMPRESA from dual")).toInt(), 2)
        << "a function without parentheses, in any case";
    EXPECT_EQ(plant->value(QStringLiteral("select velor.pkg_velor.get_empresa() from dual")).toInt(), 2);
    // Procedures without arguments and a NULL statement, in one block.
    EXPECT_NO_THROW(plant->exec(QStringLiteral("BEGIN\n  VELOR.SET_NLS_PARAMETERS;\n  NULL;\nEND;")));
    // A table named like a schema object is left alone.
    EXPECT_EQ(plant->value(QStringLiteral("select count(*) from VELOR.T_QUERY")).toInt(), 3);
}

TEST_F(QuerySqlite, BlocksRunStatementByStatementAndAtomically)
{
    Query q;
    // The block mixes plain statements with a package call and uses `:id` in two of them, so each
    // statement must get the values of the parameters it names. The text bound to `:nome` has a
    // semicolon of its own, which must not be taken for the end of a statement.
    q.setSqlText(QStringLiteral("BEGIN\n"
                                "  UPDATE VELOR.T_QUERY SET NOME = :nome WHERE ID = 1;\n"
                                "  DELETE VELOR.T_QUERY WHERE ID = :id;\n"
                                "  VELOR.PKG_VELOR.SET_EMPRESA(:id);\n"
                                "END;"));
    q.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("Fraldinha; com ponto e vírgula"));
    q.paramByName(QStringLiteral("id")).setAsInteger(3);
    q.execSql();
    EXPECT_EQ(plant->value(QStringLiteral("select NOME from VELOR.T_QUERY where ID = 1")),
              QVariant(QStringLiteral("Fraldinha; com ponto e vírgula")));
    // Row 3 is gone and rows 1 and 2 remain; the same `:id` also went to the package, so the
    // company is now 3.
    EXPECT_EQ(plant->value(QStringLiteral("select count(*) from VELOR.T_QUERY")).toInt(), 2);
    EXPECT_EQ(plant->value(QStringLiteral("select VELOR.PKG_VELOR.GET_EMPRESA from dual")).toInt(), 3);

    // A failing statement undoes the block's earlier ones, as on Oracle.
    EXPECT_THROW(plant->exec(QStringLiteral("BEGIN DELETE VELOR.T_QUERY; INSERT INTO VELOR.NAO_EXISTE VALUES (1); END;")),
                 DatabaseError);
    // The DELETE comes first in the failing block and would have emptied the table. The count is
    // still 2 only because the failure of the INSERT took it back.
    EXPECT_EQ(plant->value(QStringLiteral("select count(*) from VELOR.T_QUERY")).toInt(), 2);
}

TEST_F(QuerySqlite, DeleteWithoutFrom)
{
    Query q;
    q.setSqlText(QStringLiteral("delete VELOR.T_QUERY where NOME like :n"));
    // The pattern matches 'Alcatra' and 'alcatra', so only 'Patinho' remains. The usual form with
    // FROM then removes that row, which shows that both forms are accepted.
    q.paramByName(QStringLiteral("n")).setAsString(QStringLiteral("%atra"));
    q.execSql();
    EXPECT_EQ(plant->value(QStringLiteral("select count(*) from VELOR.T_QUERY")).toInt(), 1);
    plant->exec(QStringLiteral("DELETE FROM VELOR.T_QUERY"));
    EXPECT_EQ(plant->value(QStringLiteral("select count(*) from VELOR.T_QUERY")).toInt(), 0);
}

TEST_F(QuerySqlite, SysdateAndUserBecomeCalls)
{
    const QDateTime server = plant->value(QStringLiteral("select SYSDATE from dual")).toDateTime();
    // The two clocks are read one after the other, so a difference of a few seconds is allowed.
    EXPECT_LT(qAbs(server.secsTo(QDateTime::currentDateTime())), 5);
    // The user name comes back in upper case however the login spells it, as Oracle reports it.
    EXPECT_EQ(plant->value(QStringLiteral("select USER from dual")).toString(),
              test::Fixture::instance().login().user.toUpper());
    EXPECT_EQ(plant->value(QStringLiteral("select 'sysdate' from dual")), QVariant(QStringLiteral("sysdate")))
        << "a literal is never rewritten";
}

TEST_F(QuerySqlite, SetRoleChecksThePasswordBoundNeverPasted)
{
    const QString right = test::Fixture::instance().rolePassword();
    // The password may be written in double quotes, as here, or bare, as in the next statement;
    // the quotes are not part of it.
    EXPECT_NO_THROW(plant->exec(QStringLiteral("SET ROLE VELOR_USER IDENTIFIED BY \"%1\"").arg(right)));
    const DatabaseError wrong = errorOf([&] {
        plant->exec(QStringLiteral("SET ROLE VELOR_USER IDENTIFIED BY senha_errada"));
    });
    EXPECT_TRUE(wrong.message().contains(QLatin1String("ORA-01979"))) << wrong.message().toStdString();
    // A password that would be SQL if pasted is only ever a value.
    const DatabaseError injected = errorOf([&] {
        plant->exec(QStringLiteral("SET ROLE VELOR_USER IDENTIFIED BY \"x') OR 1=1 --\""));
    });
    EXPECT_TRUE(injected.message().contains(QLatin1String("ORA-01979"))) << injected.message().toStdString();
    // An unknown role has an error of its own, ORA-01919, so it can be told from a wrong password,
    // ORA-01979.
    const DatabaseError noRole = errorOf([&] {
        plant->exec(QStringLiteral("SET ROLE NAO_EXISTE IDENTIFIED BY x"));
    });
    EXPECT_TRUE(noRole.message().contains(QLatin1String("ORA-01919"))) << noRole.message().toStdString();
}

TEST_F(QuerySqlite, UnsupportedConstructsAreNamedBeforeTheServerSeesThem)
{
    struct Case { const char *sql; const char *named; };
    // The cases are of two kinds. `(+)` and ROWNUM are Oracle's own; IFNULL, LIMIT and strftime
    // are SQLite's, which would run them without complaint, so the refusal cannot be left to the
    // server.
    const Case cases[] = {
        {"select * from VELOR.T_QUERY a, VELOR.T_QUERY b where a.ID = b.ID (+)", "(+)"},
        {"select * from VELOR.T_QUERY where ROWNUM <= 1", "ROWNUM"},
        {"select IFNULL(VALOR, 0) from VELOR.T_QUERY", "IFNULL"},
        {"select * from VELOR.T_QUERY LIMIT 1", "LIMIT"},
        {"select strftime('%d', 'now') from dual", "STRFTIME"},
    };
    for (const Case &c : cases) {
        // The query is declared outside the lambda so that its state can still be checked after
        // the error: a refused open must leave it inactive.
        Query q;
        q.setSqlText(QString::fromUtf8(c.sql));
        const DatabaseError e = errorOf([&] { q.open(); });
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named), Qt::CaseInsensitive))
            << c.sql << " -> " << e.message().toStdString();
        EXPECT_FALSE(q.active());
    }
    // The same words inside literals and comments are only text.
    EXPECT_EQ(plant->value(QStringLiteral("select 'ROWNUM (+) LIMIT' /* IFNULL( */ from dual")),
              QVariant(QStringLiteral("ROWNUM (+) LIMIT")));
}

TEST_F(QuerySqlite, ServerErrorsCarryTheirText)
{
    const DatabaseError missing = errorOf([&] { plant->value(QStringLiteral("select * from VELOR.NAO_EXISTE")); });
    // The message opens with Oracle's wording and also names the missing table. The code is the
    // number of the ORA error, so ORA-00942 gives 942.
    EXPECT_TRUE(missing.message().startsWith(QLatin1String("ORA-00942: table or view does not exist")));
    EXPECT_TRUE(missing.message().contains(QLatin1String("NAO_EXISTE"), Qt::CaseInsensitive));
    EXPECT_EQ(missing.code(), 942);

    const DatabaseError unknownProc = errorOf([&] { plant->exec(QStringLiteral("BEGIN VELOR.NAO_EXISTE; END;")); });
    EXPECT_TRUE(unknownProc.message().contains(QLatin1String("PLS-00201"))) << unknownProc.message().toStdString();

    // Open is for statements that return rows. An update is refused there, and the message points
    // to the call that runs it.
    const DatabaseError notRows = errorOf([&] {
        Query q;
        q.setSqlText(QStringLiteral("update VELOR.T_QUERY set ID = ID"));
        q.open();
    });
    EXPECT_TRUE(notRows.message().contains(QLatin1String("ExecSQL")));
}

TEST_F(QuerySqlite, BeforeOpenRunsInsideOpenAndCanChangeTheText)
{
    Query q;
    q.setSqlText(QStringLiteral("select ID from VELOR.T_QUERY where ID = :id"));
    q.paramByName(QStringLiteral("id")).setAsInteger(3);
    int calls = 0;
    // The handler replaces the text while open is already under way, and the new text is the one
    // that must run: row 3 gives 3 * 10 = 30. The value of `:id` carries over because the new text
    // still names it. The counter shows that changing the text does not call the handler again.
    q.beforeOpen = [&calls](Query &self) {
        ++calls;
        self.setSqlText(QStringLiteral("select ID * 10 from VELOR.T_QUERY where ID = :id"));
    };
    q.open();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(q.field(0).asInteger(), 30) << "the value survives the handler's new text";
}

TEST_F(QuerySqlite, ClosingTheConnectionClosesItsQueries)
{
    // Two queries are open on one connection at the same time, so closeDataSets has to reach both
    // and not just the latest.
    Query a, b;
    a.setSqlText(QStringLiteral("select ID from VELOR.T_QUERY"));
    b.setSqlText(QStringLiteral("select NOME from VELOR.T_QUERY"));
    a.open();
    b.open();
    plant->db.closeDataSets();
    EXPECT_FALSE(a.active());
    EXPECT_FALSE(b.active());
    EXPECT_TRUE(plant->db.connected()) << "CloseDataSets leaves the connection open";
    // One query is opened again so that close finds an active one, which it must close along with
    // the connection.
    a.open();
    plant->db.close();
    EXPECT_FALSE(a.active());
    EXPECT_FALSE(plant->db.connected());
    a.open();   // connects again from the parameter list
    EXPECT_TRUE(plant->db.connected());
}

TEST_F(QuerySqlite, AliasMatchesWithoutRegardToCase)
{
    Query q(QStringLiteral("DATA_BASE"));
    q.setSqlText(QStringLiteral("select 1 from dual"));
    EXPECT_NO_THROW(q.open());
    // No connection has this alias. The query can still be built and given a text; the error comes
    // only when it is opened.
    Query other(QStringLiteral("Outro"));
    other.setSqlText(QStringLiteral("select 1 from dual"));
    EXPECT_THROW(other.open(), DatabaseError);
}

// A long statement's sort spills to SQLite's temporary folder once it
// outgrows its memory; a folder that takes no more is named, with the
// database's own, instead of a bare "database or disk is full".
TEST_F(QuerySqlite, ASortWithNoRoomToSpillNamesTheTemporaryFolder)
{
    // The skip comes first, before any setting of the process is touched, so there is nothing to
    // put back on this path.
    if (test::backend() == test::Backend::Odbc)
        GTEST_SKIP() << "the SQLite ODBC driver words its own errors";
    // A folder made for this test alone has a path that the message can be checked against. SQLite
    // takes its temporary folder from SQLITE_TMPDIR.
    QTemporaryDir temporary;
    const QByteArray saved = qgetenv("SQLITE_TMPDIR");
    qputenv("SQLITE_TMPDIR", QFile::encodeName(temporary.path()));
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // Writing past the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // the signal lets the write fail with an error instead, and that error is what SQLite reports.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before;
    // Only the soft limit is lowered, to 65536 bytes. The hard limit stays as it was, so the
    // process may raise the soft one again afterwards.
    limit.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    const DatabaseError e = errorOf([] {
        Query q;
        // Joining the table with itself twice gives the cube of its row count: 100 rows would make
        // 1,000,000. Ordering by a product of three columns leaves no index to use, so the whole
        // result must be sorted, and the sort outgrows its memory and writes to the temporary
        // folder.
        q.setSqlText(QStringLiteral("SELECT A.PESO, B.PESO, C.PESO FROM VELOR_PCP.LOTE_ENTRADA A, "
                                    "VELOR_PCP.LOTE_ENTRADA B, VELOR_PCP.LOTE_ENTRADA C "
                                    "ORDER BY A.PESO * B.PESO * C.PESO, A.ROWID, B.ROWID, C.ROWID"));
        q.open();
    });
    // The limit, the signal and the variable belong to the whole process, so they are put back
    // before the message is checked; otherwise the following tests would run under them.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    // A null value means the variable was not set at all, which is different from set but empty,
    // so it is removed again and not set to an empty text.
    if (saved.isNull())
        qunsetenv("SQLITE_TMPDIR");
    else
        qputenv("SQLITE_TMPDIR", saved);
    // The message is in Portuguese and shows the folder with the platform's own separators, so the
    // expected path is converted the same way.
    EXPECT_TRUE(e.message().contains(QStringLiteral("arquivos temporários das consultas em \"%1\"")
                                         .arg(QDir::toNativeSeparators(temporary.path()))))
        << e.message().toStdString();
}
