// The connection: its own connect from the parameter list, the after-connect
// steps of the library's connection, adoption of a host handle, and bad input.
#include "plant_connection.h"
#include "romaneio/data/connection_module.h"
#include "romaneio/data/u_velor.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace romaneio;
using data::ConnectionModule;
using data::Database;
using data::DatabaseError;
using data::Query;

namespace {

data::ConnectionSettings plantSettings(const QString &folder)
{
    const test::Fixture &f = test::Fixture::instance();
    data::ConnectionSettings s;
    s.serverName = test::serverName(folder);
    s.driver = test::driverName();
    s.userName = f.login().user;
    s.password = f.login().password;
    s.rolePassword = f.rolePassword();
    return s;
}

// Replaces the value of each line whose text begins with the exact, case-sensitive name and '='. A
// name that is not in the list leaves it unchanged, as nothing is appended, so callers must name a
// parameter already present.
QStringList withParam(QStringList params, const QString &name, const QString &value)
{
    for (QString &line : params) {
        if (line.startsWith(name + QLatin1Char('=')))
            line = name + QLatin1Char('=') + value;
    }
    return params;
}

// Counts the runs of the module's after-connect handler.
int *countRuns(Database &db)
{
    // The counter lives on the heap and is shared with the handler, so it can be read after this
    // function has returned.
    auto runs = std::make_shared<int>(0);
    auto inner = db.afterConnect;
    // Wraps the handler already set instead of replacing it, so the real after-connect steps still
    // run. It counts before calling on, so a run that throws is counted too. Install it before the
    // first query, since that query may open the connection.
    db.afterConnect = [runs, inner](Database &d) {
        ++*runs;
        inner(d);
    };
    // The raw pointer stays valid only while the handler, or a copy of it, exists; assigning a new
    // afterConnect or destroying the Database may leave it dangling.
    return runs.get();   // kept alive by the handler
}

class DataConnection : public ::testing::Test
{
protected:
    // The default locale is process-wide, so TearDown sets the C locale again for tests that run
    // later in the same program.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // GoogleTest builds a new fixture object for each test, so changes made to this copy do not
    // reach the next test.
    test::WritableCopy copy;
};

} // namespace

TEST_F(DataConnection, DefaultParametersCarryTheSettingsInTheirPlaces)
{
    data::ConnectionSettings s;
    s.serverName = QStringLiteral("srv");
    s.userName = QStringLiteral("usr");
    s.password = QStringLiteral("pw");
    s.rolePassword = QStringLiteral("role");
    const QStringList params = ConnectionModule::defaultParams(s);
    // The count and the positions checked below pin the order of the list;
    // MissingDefaultCompanyMeansCompanyOne relies on DEFAULT COMPANY being last.
    ASSERT_EQ(params.size(), 21);
    EXPECT_EQ(params.first(), QStringLiteral("SERVER NAME=srv"));
    EXPECT_EQ(params.at(18), QStringLiteral("USER NAME=usr"));
    EXPECT_EQ(params.at(19), QStringLiteral("PASSWORD=pw"));
    EXPECT_EQ(params.last(), QStringLiteral("DEFAULT COMPANY=1"));
    EXPECT_FALSE(params.join(QLatin1Char('\n')).contains(QLatin1String("role")))
        << "the role password is no connection parameter";
}

TEST_F(DataConnection, AfterConnectMakesTheDefaultCompanyCurrent)
{
    struct Case { const char *value; int expected; };
    // Empty and non-numeric text both fall back to company 1, while blanks around a number are
    // ignored: " 2 " gives 2.
    const Case cases[] = {{"12", 12}, {"", 1}, {"letras", 1}, {" 2 ", 2}};
    for (const Case &c : cases) {
        // A new module for each case, because the parameters can be set only while the connection
        // is closed.
        ConnectionModule module(plantSettings(copy.folder()));
        Database &db = module.Database1();
        db.setParams(withParam(db.params(), QStringLiteral("DEFAULT COMPANY"), QString::fromUtf8(c.value)));
        int *runs = countRuns(db);
        // The module was never opened explicitly: this query opens it, and the after-connect
        // handler sets the company before the query gets its answer.
        EXPECT_EQ(data::GetEmpresaAtual().toInt(), c.expected) << "DEFAULT COMPANY=" << c.value;
        EXPECT_EQ(*runs, 1);
    }
}

TEST_F(DataConnection, MissingDefaultCompanyMeansCompanyOne)
{
    ConnectionModule module(plantSettings(copy.folder()));
    QStringList params = module.Database1().params();
    params.removeLast();
    module.Database1().setParams(params);
    EXPECT_EQ(data::GetEmpresaAtual().toInt(), 1);
}

TEST_F(DataConnection, FailingRoleLeavesTheConnectionOpenAndStopsTheLaterSteps)
{
    data::ConnectionSettings s = plantSettings(copy.folder());
    // Only the role password is wrong. The login itself succeeds, so the error arises after the
    // session is open.
    s.rolePassword = QStringLiteral("errada");
    ConnectionModule module(s);
    Database &db = module.Database1();
    db.setParams(withParam(db.params(), QStringLiteral("DEFAULT COMPANY"), QStringLiteral("2")));
    int *runs = countRuns(db);

    try {
        data::GetEmpresaAtual();
        FAIL() << "the query that caused the connect must fail";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("ORA-01979"))) << e.message().toStdString();
    }
    EXPECT_TRUE(db.connected());
    // Without the role the session reaches no package, as on Oracle; and the
    // steps do not run a second time.
    try {
        data::GetEmpresaAtual();
        ADD_FAILURE() << "the package is out of reach without the role";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("PLS-00201"))) << e.message().toStdString();
    }
    // Still 1 after two queries: the first run was counted although it threw, and the second query
    // found the connection open and did not start the handler again.
    EXPECT_EQ(*runs, 1);
}

TEST_F(DataConnection, SetEmpresaChangesTheSessionCompany)
{
    ConnectionModule module(plantSettings(copy.folder()));
    // This first query opens the connection and applies the default company, so the change to 3
    // below acts on a session already set up.
    EXPECT_EQ(data::GetEmpresaAtual().toInt(), 1);
    module.SetEmpresa(3);
    EXPECT_EQ(data::GetEmpresaAtual().toInt(), 3);
}

TEST_F(DataConnection, BadLoginsAndFoldersFailAndChangeNothing)
{
    QTemporaryDir notOurs;
    QFile stray(QDir(notOurs.path()).filePath(QStringLiteral("velor.db")));
    // The stray file bears a name the folder check may look for, but its content is 14 bytes of
    // plain text. It is closed before the cases run so that the bytes are on disk.
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("not a database");
    stray.close();

    const test::Fixture &f = test::Fixture::instance();
    struct Case { const char *why; QString folder; QString user; QString password; };
    const Case cases[] = {
        {"wrong password", copy.folder(), f.login().user, QStringLiteral("errada")},
        {"unknown user", copy.folder(), QStringLiteral("ninguem"), f.login().password},
        {"missing folder", copy.folder() + QStringLiteral("-nao-existe"), f.login().user, f.login().password},
        {"a folder that is not a Romaneio database", notOurs.path(), f.login().user, f.login().password},
        {"no server name", QString(), f.login().user, f.login().password},
    };
    for (const Case &c : cases) {
        Database db(QStringLiteral("Data_Base"), test::driverName());
        test::expectConnectFails(db, test::plantParams(c.folder, {c.user, c.password}), c.why, QString(),
                                 c.password);
    }
    // 14 is the length of "not a database"; another size would mean that a failed connect had
    // written to the file.
    EXPECT_EQ(QFile(QDir(notOurs.path()).filePath(QStringLiteral("velor.db"))).size(), 14)
        << "a foreign folder is left as it was";
}

TEST_F(DataConnection, ParametersChangeOnlyWhileClosed)
{
    Database db(QStringLiteral("Data_Base"), test::driverName());
    const QStringList params = test::plantParams(copy.folder(), test::Fixture::instance().login());
    db.setParams(params);
    EXPECT_EQ(db.paramValue(QStringLiteral("server name")), test::serverName(copy.folder()));
    db.open();
    // The rejected call must also leave the old list whole, which the next check compares line by
    // line.
    EXPECT_THROW(db.setParams({QStringLiteral("SERVER NAME=outro")}), DatabaseError);
    EXPECT_EQ(db.params(), params);
    db.close();
    EXPECT_NO_THROW(db.setParams({}));
}

TEST_F(DataConnection, ParameterListReadsTheFirstLineOfAName)
{
    Database db(QStringLiteral("Lista"));
    // LANGUAGE appears twice in different case: lookup ignores case and the first line wins, so
    // the value is 3, not 2.
    db.setParams({QStringLiteral("LANGUAGE=3"), QStringLiteral("language=2"), QStringLiteral("EMPTY="),
                  QStringLiteral("A=b=c")});
    EXPECT_EQ(db.paramValue(QStringLiteral("Language")), QStringLiteral("3"));
    EXPECT_TRUE(db.hasParam(QStringLiteral("empty")));
    // A QString compares equal whether null or empty, so the value alone cannot tell an empty
    // parameter from a missing one; hasParam does.
    EXPECT_EQ(db.paramValue(QStringLiteral("EMPTY")), QString());
    EXPECT_EQ(db.paramValue(QStringLiteral("A")), QStringLiteral("b=c")) << "the value follows the first '='";
    EXPECT_FALSE(db.hasParam(QStringLiteral("MISSING")));
}

TEST_F(DataConnection, AdoptedHandleSkipsAfterConnectAndSurvivesRelease)
{
    // Declared before the Database, so it is destroyed after it and the handle outlives its
    // borrower.
    server::Connection host = copy.connect();
    Database db(QStringLiteral("Data_Base"));
    bool ran = false;
    db.afterConnect = [&ran](Database &) { ran = true; };
    db.adopt({data::NativeHandle::Kind::Sqlite, host.get()});
    EXPECT_TRUE(db.connected());
    EXPECT_TRUE(db.adopted());
    EXPECT_EQ(data::GetUsuarioBanco(), test::Fixture::instance().login().user.toUpper());
    EXPECT_FALSE(ran);
    EXPECT_THROW(db.setParams({}), DatabaseError);

    Query open;
    // Left open on purpose, so that release() has an active query to close.
    open.setSqlText(QStringLiteral("select 1 from dual"));
    open.open();
    db.release();
    EXPECT_FALSE(open.active()) << "release closes the queries on the handle";
    EXPECT_FALSE(db.connected());
    EXPECT_NO_THROW(db.setParams({QStringLiteral("LANGUAGE=2")}));
    // The host's connection is still its own and still open.
    EXPECT_EQ(sqlite3_exec(host.get(), "SELECT 1 FROM DUAL", nullptr, nullptr, nullptr), SQLITE_OK);
    // The same handle can be adopted again after a release; this second round ends with close()
    // instead, which must spare the host's handle just as release() does.
    db.adopt({data::NativeHandle::Kind::Sqlite, host.get()});
    EXPECT_EQ(db.nativeHandle().handle, host.get());
    db.close();
    EXPECT_EQ(sqlite3_exec(host.get(), "SELECT 1 FROM DUAL", nullptr, nullptr, nullptr), SQLITE_OK)
        << "closing an adopted connection never closes the host's handle";
}
