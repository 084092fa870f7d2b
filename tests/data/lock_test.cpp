// Two users of one database folder: a lock of the other connection is waited
// for, a lock held past the wait is called busy (never "not a database"),
// and a long read does not keep a sign-in out.
#include "plant_connection.h"
#include "romaneio/data/odbc.h"
#include "romaneio/data/u_velor.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <thread>

using namespace romaneio;

namespace {

// Another process's writer in the middle of its commit: every file of the
// folder locked exclusively until release().
class ExclusiveLock
{
public:
    explicit ExclusiveLock(const test::WritableCopy &copy) : m_db(copy.connect())
    {
        char *err = nullptr;
        const int rc = sqlite3_exec(m_db.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
    }
    ~ExclusiveLock() { release(); }
    void release()
    {
        if (m_held)
            sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
    }

private:
    server::Connection m_db;
    bool m_held = true;
};

template<typename Work>
QString errorOf(Work &&work)
{
    try {
        work();
        return QString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

void expectBusyMessage(const QString &error, const char *what)
{
    EXPECT_TRUE(error.contains(QStringLiteral("em uso por outro usuário ou programa"))) << what << ": "
                                                                                        << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("não é um banco"))) << what << ": " << error.toStdString();
}

// Whether a writer on a connection of its own gets the whole folder at once
// (no wait): no statement of any other connection holds a read lock then.
bool writerGetsIn(const QString &folder)
{
    server::Connection other = server::connect(folder, test::Fixture::instance().login());
    sqlite3_busy_timeout(other.get(), 0);
    const int rc = sqlite3_exec(other.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_exec(other.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

} // namespace

TEST(DatabaseLocks, AShortLockIsWaitedFor)
{
    test::WritableCopy copy;
    ExclusiveLock lock(copy);
    std::thread writer([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        lock.release();
    });
    QElapsedTimer clock;
    clock.start();
    const QString error = errorOf([&] { server::connect(copy.folder(), test::Fixture::instance().login()); });
    writer.join();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_GE(clock.elapsed(), 300) << "the sign-in did not meet the lock";
}

// The same sign-in through the SQLite ODBC driver: the driver takes the
// server extension's failure in silence, and the missing login function
// must not be reported as an extension left out of the connection string.
TEST(DatabaseLocks, ALockHeldPastTheWaitIsCalledBusyOnTheOdbcPathToo)
{
    test::WritableCopy copy;
    ExclusiveLock lock(copy);
    const test::DriverLeaksIgnored driversOwn;
    const QString signIn = errorOf([&] {
        data::OdbcConnection(data::embeddedOdbcConnectionString(copy.folder(), test::sqliteOdbcDriver()),
                             test::Fixture::instance().login().user, test::Fixture::instance().login().password);
    });
    expectBusyMessage(signIn, "ODBC sign-in");
    EXPECT_TRUE(signIn.startsWith(QLatin1String("ORA-00054"))) << signIn.toStdString();
    EXPECT_TRUE(signIn.contains(QDir::toNativeSeparators(copy.folder()))) << signIn.toStdString();
    EXPECT_FALSE(signIn.contains(QLatin1String("has not loaded"))) << signIn.toStdString();
}

// A folder with a file missing, reached through the SQLite ODBC driver,
// which says only "connect failed": the message names the file.
TEST(DatabaseLocks, AMissingFileIsNamedOnTheOdbcPath)
{
    for (const char *file : {"dual.db", "velor_pcp.db"}) {
        test::WritableCopy copy;
        ASSERT_TRUE(QFile::remove(QDir(copy.folder()).filePath(QLatin1String(file))));
        const test::DriverLeaksIgnored driversOwn;
        const QString signIn = errorOf([&] {
            data::OdbcConnection(data::embeddedOdbcConnectionString(copy.folder(), test::sqliteOdbcDriver()),
                                 test::Fixture::instance().login().user, test::Fixture::instance().login().password);
        });
        EXPECT_TRUE(signIn.contains(QDir::toNativeSeparators(QDir(copy.folder()).filePath(QLatin1String(file)))))
            << file << ": " << signIn.toStdString();
        EXPECT_FALSE(signIn.contains(QLatin1String("connect failed"))) << file << ": " << signIn.toStdString();
    }
}

TEST(DatabaseLocks, ALockHeldPastTheWaitIsCalledBusy)
{
    test::PlantConnection plant;
    // A connection that was open before the lock: its statements wait, then fail
    // with Oracle's "resource busy", which the server words for the user.
    ASSERT_EQ(plant.value(QStringLiteral("select count(*) from dual")).toInt(), 1);
    {
        ExclusiveLock lock(plant.copy);
        const QString error = errorOf([&] {
            plant.exec(QStringLiteral("insert into velor.velor_session (name, c_value, n_value) values ('X', 'Y', 1)"));
        });
        EXPECT_TRUE(error.startsWith(QStringLiteral("ORA-00054"))) << error.toStdString();

        // A sign-in meanwhile: the folder is ours, and busy.
        const QString signIn = errorOf([&] { server::connect(plant.copy.folder(), test::Fixture::instance().login()); });
        expectBusyMessage(signIn, "sign-in");
        EXPECT_TRUE(signIn.contains(QDir::toNativeSeparators(plant.copy.folder()))) << signIn.toStdString();
    }
    // Once the lock is gone, the same requests go through.
    EXPECT_TRUE(server::isDatabaseFolder(plant.copy.folder()));
    EXPECT_NO_THROW(plant.exec(QStringLiteral("delete velor.velor_session where name = 'X'")));
}

TEST(DatabaseLocks, ALongReadAndASignInBothGoThrough)
{
    test::PlantConnection plant;
    const QString report = QStringLiteral(
        "select e.codigo_empresa, l.id_lote_entrada from velor.empresas_permitidas e, velor_pcp.parametro_lote p, "
        "velor_pcp.lote_entrada l where p.codigo_empresa = e.codigo_empresa "
        "and l.id_parametro_lote = p.id_parametro_lote order by l.id_lote_entrada");
    const int total = plant.value(QStringLiteral("select count(*) from (") + report + QLatin1Char(')')).toInt();
    ASSERT_GT(total, 2);

    // The report has read its first row and goes on page by page ...
    data::Query q;
    q.setSqlText(report);
    q.open();
    ASSERT_FALSE(q.eof());
    q.next();

    // ... while another user signs in: the host stores its hand-off rows and
    // the library reads and deletes them, on a connection of its own.
    {
        const QString error = errorOf([&] {
            server::Connection host = server::connect(plant.copy.folder(), test::Fixture::instance().login());
            server::setRole(host.get(), QStringLiteral("VELOR_USER"), test::Fixture::instance().rolePassword());
            data::Database other(QStringLiteral("OtherUser"));
            other.setDriver(QStringLiteral("sqlite"));
            other.adopt(data::NativeHandle{data::NativeHandle::Kind::Sqlite, host.get()});
            data::Query store(QStringLiteral("OtherUser"));
            store.setSqlText(QStringLiteral(
                "insert into velor.velor_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)"));
            store.execSql();
            data::Query read(QStringLiteral("OtherUser"));
            read.setSqlText(QStringLiteral("delete velor.velor_session where name like '*BDE*%'"));
            read.execSql();
            other.release();
        });
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // The report still sees every row.
    int rows = 1;
    for (; !q.eof(); q.next())
        ++rows;
    EXPECT_EQ(rows, total);
}

TEST(DatabaseLocks, AResultLargerThanTheReadAheadIsReadWhole)
{
    // More rows than a query reads ahead: the rest streams from the statement.
    test::PlantConnection plant;
    const int rows = 150000;
    data::Query q;
    q.setSqlText(QStringLiteral("with n (i) as (select 1 from dual union all select i + 1 from n where i < %1) "
                                "select i, 'linha ' || i as texto from n")
                     .arg(rows));
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            q.open();
        else
            q.first();   // runs it again, from the first row
        qint64 count = 0, sum = 0;
        bool textsMatch = true;
        for (; !q.eof(); q.next()) {
            ++count;
            sum += q.field(0).asInteger();
            textsMatch = textsMatch && q.field(1).asString() == QStringLiteral("linha %1").arg(q.field(0).asInteger());
        }
        EXPECT_EQ(count, rows) << "pass " << pass;
        EXPECT_EQ(sum, qint64(rows) * (rows + 1) / 2) << "pass " << pass;
        EXPECT_TRUE(textsMatch) << "pass " << pass;
    }
}

// Whether a result is read whole, and its statement reset at once, goes by
// the memory its rows take, not by how many values they hold: one that takes
// more than the read-ahead streams, however few its values, and keeps its
// read lock until it is closed.
TEST(DatabaseLocks, AResultIsReadWholeByItsSizeInBytes)
{
    if (test::backend() != test::Backend::Embedded)
        GTEST_SKIP() << "the SQLite ODBC driver reads every result whole by itself";
    struct Case
    {
        const char *name;
        int rows;
        const char *second;   // the second column, of the row's number i
        bool readWhole;
        std::function<QString(int)> expected;
    };
    const Case cases[] = {
        // 6,000 numbers: about half a megabyte, as a day of the packing list
        // or a lookup list of thousands of entries.
        {"three thousand rows of numbers", 3000, "i * 2", true, [](int i) { return QString::number(i * 2); }},
        // 120,000 numbers: some ten megabytes.
        {"sixty thousand rows of numbers", 60000, "i * 2", false, [](int i) { return QString::number(i * 2); }},
        // Only a thousand texts, four megabytes of them.
        {"a thousand long texts", 1000, "rpad(to_char(i), 4000, 'x')", false,
         [](int i) { return QString::number(i).leftJustified(4000, QLatin1Char('x')); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::PlantConnection plant;
        data::Query q;
        q.setSqlText(QStringLiteral("with n (i) as (select 1 from dual union all select i + 1 from n where i < %1) "
                                    "select i, %2 from n")
                         .arg(c.rows)
                         .arg(QLatin1String(c.second)));
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(writerGetsIn(plant.copy.folder()), c.readWhole) << "with the query open at its first row";

        int count = 0;
        bool valuesMatch = true;
        for (; !q.eof(); q.next()) {
            ++count;
            valuesMatch = valuesMatch && q.field(0).asInteger() == count && q.field(1).asString() == c.expected(count);
        }
        EXPECT_EQ(count, c.rows);
        EXPECT_TRUE(valuesMatch);
        q.close();
        EXPECT_TRUE(writerGetsIn(plant.copy.folder())) << "once the query is closed";
    }
}
