// The ODBC backend as Oracle's driver gets it (the wide calls, the
// statements as written, results read as Oracle's) against a real
// client-server database: PostgreSQL through its "PostgreSQL Unicode" driver
// with the driver's default settings, in a throwaway cluster (pg_cluster.h).
// Values travel both ways, as result columns and as bound parameters; lost
// connections are real ones, a session killed or the server stopped.
#include "pg_cluster.h"

#include "romaneio/data/database.h"
#include "romaneio/data/query.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <thread>

using namespace romaneio;
using data::Database;
using data::DatabaseError;
using data::FieldType;
using data::Query;
using test::PgAdmin;
using test::PgCluster;

namespace {

// Stops a cluster the binary started for itself (run outside CTest).
class OwnClusterStop : public ::testing::Environment
{
public:
    void TearDown() override { PgCluster::instance().stopOwn(); }
};
const auto *const ownClusterStop = ::testing::AddGlobalTestEnvironment(new OwnClusterStop);

// One session of the backend under test as the connection "Data_Base",
// which every Query names by default.
class PgOdbc : public ::testing::Test
{
protected:
    void SetUp() override { database.openWith(PgCluster::instance().connect()); }

    void exec(const QString &sql, const std::function<void(Query &)> &bind = {})
    {
        Query q;
        q.setSqlText(sql);
        if (bind)
            bind(q);
        q.execSql();
    }
    QVariant value(const QString &sql, const std::function<void(Query &)> &bind = {})
    {
        Query q;
        q.setSqlText(sql);
        if (bind)
            bind(q);
        q.open();
        return q.eof() ? QVariant() : q.field(0).asVariant();
    }
    QString text(const QString &sql)
    {
        Query q;
        q.setSqlText(sql);
        q.open();
        return q.field(0).asString();
    }
    qint64 whole(const QString &sql)
    {
        Query q;
        q.setSqlText(sql);
        q.open();
        return q.field(0).asInteger();
    }
    DatabaseError errorOf(const std::function<void()> &body)
    {
        try {
            body();
        } catch (const DatabaseError &e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        return DatabaseError(QString());
    }
    qint64 backendPid() { return value(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(); }

    Database database{QStringLiteral("Data_Base"), QStringLiteral("odbc")};
};

// A value as the tests compare it: exact for numbers and dates, NULL apart.
std::string shown(const QVariant &v)
{
    if (v.isNull())
        return "NULL";
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17).toStdString();
    return v.toString().toStdString();
}

struct ValueCase
{
    const char *what;
    const char *type;    // the column's type on the server
    QString literal;     // the value written in the statement
    QVariant bound;      // the value bound as a parameter
    QVariant expected;   // what the cursor reads, both ways
};

std::vector<ValueCase> valueCases()
{
    const QString tenThousand = QString(QStringLiteral("Pé de boi € 🐂 ")).repeated(715).left(10000);
    const QDateTime stamp(QDate(2026, 12, 18), QTime(13, 45, 7, 123));
    const QDateTime day(QDate(2026, 12, 1), QTime(0, 0));
    const auto quoted = [](const QString &s) { return QStringLiteral("'%1'").arg(s); };
    return {
        {"accents", "VARCHAR(200)", quoted(QStringLiteral("Açúcar, maçã e pão")), QStringLiteral("Açúcar, maçã e pão"),
         QStringLiteral("Açúcar, maçã e pão")},
        {"the euro sign", "VARCHAR(200)", quoted(QStringLiteral("€ 19,90")), QStringLiteral("€ 19,90"),
         QStringLiteral("€ 19,90")},
        {"a 4-byte emoji", "VARCHAR(200)", quoted(QStringLiteral("boi 🐂 gordo")), QStringLiteral("boi 🐂 gordo"),
         QStringLiteral("boi 🐂 gordo")},
        {"10,000 characters", "TEXT", quoted(tenThousand), tenThousand, tenThousand},
        {"NUMERIC(15,3) 19.406", "NUMERIC(15,3)", QStringLiteral("19.406"), 19.406, 19.406},
        {"NUMERIC(15,3) -0.001", "NUMERIC(15,3)", QStringLiteral("-0.001"), -0.001, -0.001},
        {"NUMERIC(15,3) 123456789012.345", "NUMERIC(15,3)", QStringLiteral("123456789012.345"), 123456789012.345,
         123456789012.345},
        {"2^53 + 1", "BIGINT", QStringLiteral("9007199254740993"), qint64(9007199254740993LL),
         qint64(9007199254740993LL)},
        {"2^63 - 1", "BIGINT", QStringLiteral("9223372036854775807"), qint64(9223372036854775807LL),
         qint64(9223372036854775807LL)},
        {"-2^63", "BIGINT", QStringLiteral("(-9223372036854775807 - 1)"), qint64(-9223372036854775807LL - 1),
         qint64(-9223372036854775807LL - 1)},
        {"NUMERIC(19,0) 2^63 - 1", "NUMERIC(19,0)", QStringLiteral("9223372036854775807"),
         qint64(9223372036854775807LL), qint64(9223372036854775807LL)},
        {"a date", "DATE", QStringLiteral("DATE '2026-12-01'"), QDate(2026, 12, 1), day},
        {"a timestamp with milliseconds", "TIMESTAMP(3)", QStringLiteral("TIMESTAMP '2026-12-18 13:45:07.123'"),
         stamp, stamp},
        {"NULL text", "VARCHAR(20)", QStringLiteral("NULL"), QVariant(QMetaType(QMetaType::QString)), QVariant()},
        {"the empty text, which is NULL", "VARCHAR(20)", QStringLiteral("''"), QString(QLatin1String("")),
         QVariant()},
        {"NULL number", "NUMERIC(15,3)", QStringLiteral("NULL"), QVariant(QMetaType(QMetaType::Double)), QVariant()},
        {"NULL integer", "BIGINT", QStringLiteral("NULL"), QVariant(QMetaType(QMetaType::LongLong)), QVariant()},
        {"NULL date", "DATE", QStringLiteral("NULL"), QVariant(QMetaType(QMetaType::QDate)), QVariant()},
        {"NULL timestamp", "TIMESTAMP(3)", QStringLiteral("NULL"), QVariant(QMetaType(QMetaType::QDateTime)),
         QVariant()},
    };
}

FieldType typeOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: return FieldType::Float;
    case QMetaType::LongLong: return FieldType::Integer;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QDateTime: return FieldType::DateTime;
    default: return FieldType::String;
    }
}

void bindCase(data::Param &p, const QVariant &v)
{
    p.setDataType(typeOf(v));
    if (v.isNull())
        p.clear();
    else
        p.setValue(v);
}

} // namespace

// Every row both ways: as a column of the statement's own text, and as a
// parameter stored in a column of that type and read back, where the server
// must also find the row by that same parameter (it arrived unrounded).
TEST_F(PgOdbc, ValuesTravelExactlyAsColumnsAndAsParameters)
{
    int row = 0;
    for (const ValueCase &c : valueCases()) {
        SCOPED_TRACE(c.what);
        const QString type = QString::fromLatin1(c.type);
        const QVariant column = value(QStringLiteral("SELECT CAST(%1 AS %2) AS v").arg(c.literal, type));
        EXPECT_EQ(shown(column), shown(c.expected)) << "as a column";

        // A table of its own per row: a statement kept prepared on a table
        // whose column changed type is the server's to refuse.
        const QString table = QStringLiteral("romaneio_case_%1").arg(++row);
        exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        exec(QStringLiteral("CREATE TABLE %1 (v %2)").arg(table, type));
        exec(QStringLiteral("INSERT INTO %1 (v) VALUES (:v)").arg(table),
             [&c](Query &q) { bindCase(q.paramByName(QStringLiteral("v")), c.bound); });
        EXPECT_EQ(shown(value(QStringLiteral("SELECT v FROM %1").arg(table))), shown(c.expected)) << "as a parameter";
        // A floating-point parameter is the double nearest the decimal, which
        // the driver writes with 17 digits: the column rounds it to its scale
        // when it stores it, but equality with it is not the decimal's.
        if (!c.expected.isNull() && c.bound.typeId() != QMetaType::Double) {
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1 WHERE v = :v").arg(table),
                            [&c](Query &q) { bindCase(q.paramByName(QStringLiteral("v")), c.bound); })
                          .toLongLong(),
                      1)
                << "the server finds the row by the bound value";
        }
    }
}

// Whole numbers are read from their digits, never through a double: past 2^53
// a double has lost the last digit, and past 2^63 it printed a negative
// number. One that no 64-bit integer holds keeps its digits and refuses to be
// read as an integer rather than read rounded.
TEST_F(PgOdbc, IntegersReadExactlyAcrossThe64BitRangeAndBeyondItNeverRounded)
{
    EXPECT_EQ(whole(QStringLiteral("SELECT CAST(9007199254740993 AS BIGINT)")), 9007199254740993LL);
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(9223372036854775807 AS BIGINT)")),
              QStringLiteral("9223372036854775807"));
    EXPECT_EQ(whole(QStringLiteral("SELECT CAST(9223372036854775807 AS NUMERIC(19,0))")), 9223372036854775807LL);
    // A NUMBER without a scale the server reports as a decimal of any size.
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(9007199254740993 AS NUMERIC)")), QStringLiteral("9007199254740993"));
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(123456789012345678901234567890 AS NUMERIC(38,0))")),
              QStringLiteral("123456789012345678901234567890"));
    const DatabaseError tooBig = errorOf(
        [&] { whole(QStringLiteral("SELECT CAST(123456789012345678901234567890 AS NUMERIC(38,0))")); });
    EXPECT_TRUE(tooBig.message().contains(QLatin1String("does not fit a 64-bit integer")))
        << tooBig.message().toStdString();
}

TEST_F(PgOdbc, TimestampsKeepTheirMilliseconds)
{
    const QDateTime stamp(QDate(2026, 12, 18), QTime(6, 0, 0, 7));
    EXPECT_EQ(value(QStringLiteral("SELECT TIMESTAMP '2026-12-18 06:00:00.007'")).toDateTime(), stamp);
    EXPECT_EQ(value(QStringLiteral("SELECT CAST(:t AS TIMESTAMP(3))"),
                    [&](Query &q) { q.paramByName(QStringLiteral("t")).setAsDateTime(stamp); })
                  .toDateTime(),
              stamp);
}

// The server's own words, accents and all, in the message, whether the text
// came from the statement or from a parameter.
TEST_F(PgOdbc, ServerErrorsKeepTheirAccentedText)
{
    const DatabaseError fromText =
        errorOf([&] { value(QStringLiteral("SELECT CAST('Ação inválida € 🐂' AS INTEGER)")); });
    EXPECT_TRUE(fromText.message().contains(QStringLiteral("Ação inválida € 🐂"))) << fromText.message().toStdString();
    EXPECT_FALSE(fromText.connectionLost());
    const DatabaseError fromParameter = errorOf([&] {
        value(QStringLiteral("SELECT CAST(:t AS INTEGER)"),
              [](Query &q) { q.paramByName(QStringLiteral("t")).setAsString(QStringLiteral("Pé de boi")); });
    });
    EXPECT_TRUE(fromParameter.message().contains(QStringLiteral("Pé de boi"))) << fromParameter.message().toStdString();
    // The session goes on after an error.
    EXPECT_EQ(whole(QStringLiteral("SELECT 1")), 1);
}

// What a transaction writes is its own until COMMIT: a second session sees
// nothing of it before, everything after, and nothing of one rolled back.
TEST_F(PgOdbc, TransactionsCommitAndRollBackAndAreSeenOnlyOnceCommitted)
{
    exec(QStringLiteral("DROP TABLE IF EXISTS romaneio_tx"));
    exec(QStringLiteral("CREATE TABLE romaneio_tx (n INTEGER, nome VARCHAR(40))"));
    Database other(QStringLiteral("Outra"), QStringLiteral("odbc"));
    other.openWith(PgCluster::instance().connect());
    const auto seenByOther = [] {
        Query q(QStringLiteral("Outra"));
        q.setSqlText(QStringLiteral("SELECT count(*) FROM romaneio_tx"));
        q.open();
        return q.field(0).asInteger();
    };
    const auto insert = [this](int n) {
        exec(QStringLiteral("INSERT INTO romaneio_tx (n, nome) VALUES (:n, :nome)"), [n](Query &q) {
            q.paramByName(QStringLiteral("n")).setAsInteger(n);
            q.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("Lote nº %1").arg(n));
        });
    };

    database.startTransaction();
    insert(1);
    EXPECT_EQ(whole(QStringLiteral("SELECT count(*) FROM romaneio_tx")), 1) << "the session sees its own work";
    EXPECT_EQ(seenByOther(), 0);
    database.rollback();
    EXPECT_EQ(whole(QStringLiteral("SELECT count(*) FROM romaneio_tx")), 0);

    database.startTransaction();
    insert(2);
    insert(3);
    EXPECT_EQ(seenByOther(), 0) << "not before COMMIT";
    database.commit();
    EXPECT_EQ(seenByOther(), 2) << "once committed";
    // Each statement commits by itself again after the transaction.
    insert(4);
    EXPECT_EQ(seenByOther(), 3);
    EXPECT_EQ(text(QStringLiteral("SELECT nome FROM romaneio_tx WHERE n = 4")), QStringLiteral("Lote nº 4"));
}

// A statement reused from the cache runs again with its new values: the
// driver is not asked to describe a statement whose earlier result was closed.
TEST_F(PgOdbc, AStatementReopenedThirtyTimesRunsEachTime)
{
    Query q;
    q.setSqlText(QStringLiteral("SELECT CAST(:n AS INTEGER) * 2 AS dobro, 'ç' || CAST(:n AS VARCHAR(10)) AS nome"));
    for (int n = 1; n <= 30; ++n) {
        q.paramByName(QStringLiteral("n")).setAsInteger(n);
        ASSERT_NO_THROW(q.open()) << "opening " << n;
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.field(0).asInteger(), 2 * n);
        EXPECT_EQ(q.field(1).asString(), QStringLiteral("ç%1").arg(n));
        q.close();
    }
}

// ---------------------------------------------------------------------------
// Lost connections, for real.

namespace {

enum class Loss { Killed, ServerStopped };
enum class Moment { BetweenStatements, WhileACursorFetches, BeforeCommit };

struct LossCase
{
    Loss loss;
    Moment moment;
};

std::string lossName(const ::testing::TestParamInfo<LossCase> &info)
{
    const char *loss = info.param.loss == Loss::Killed ? "Killed" : "ServerStopped";
    const char *moment = info.param.moment == Moment::BetweenStatements     ? "BetweenStatements"
                         : info.param.moment == Moment::WhileACursorFetches ? "WhileACursorFetches"
                                                                            : "BeforeCommit";
    return std::string(loss) + moment;
}

class PgLoss : public PgOdbc, public ::testing::WithParamInterface<LossCase>
{
protected:
    void TearDown() override
    {
        database.close();
        if (m_stopped)
            PgCluster::instance().resume();
    }

    // The loss itself, done from outside the session under test.
    void lose(qint64 pid)
    {
        if (GetParam().loss == Loss::Killed) {
            PgAdmin().kill(pid);
        } else {
            m_stopped = true;
            PgCluster::instance().crash();
        }
    }

    // The first statement that meets the loss: it must say so.
    void expectLost(const DatabaseError &e, const char *lead)
    {
        EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QLatin1String(lead))) << e.message().toStdString();
        // The driver's own records follow, read before anything else was
        // asked of the connection.
        EXPECT_TRUE(e.message().contains(QLatin1String("(SQLSTATE "))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QLatin1String("without saying why"))) << e.message().toStdString();
        std::cout << "    the user reads: " << e.message().toStdString() << '\n';
    }

    bool m_stopped = false;
};

constexpr const char *kLostLead = "The connection to the database was lost; nothing more was read or written.";
constexpr const char *kLostAtCommit = "The connection to the database was lost while the transaction was being "
                                      "committed: whether its work was written is not known.";

} // namespace

TEST_P(PgLoss, TheFirstStatementToMeetTheLossSaysSoAndNothingMoreIsSent)
{
    const qint64 pid = backendPid();
    exec(QStringLiteral("CREATE TEMPORARY TABLE romaneio_loss (n INTEGER)"));
    switch (GetParam().moment) {
    case Moment::BetweenStatements:
        lose(pid);
        expectLost(errorOf([&] { value(QStringLiteral("SELECT 1")); }), kLostLead);
        break;
    case Moment::WhileACursorFetches: {
        // The rows come slowly; the loss strikes while the server produces them.
        std::thread striker([&] {
            PgAdmin admin;
            if (admin.waitUntilBusy(pid))
                lose(pid);
        });
        const DatabaseError e = errorOf([&] {
            Query q;
            q.setSqlText(QStringLiteral("SELECT g, pg_sleep(0.05) FROM generate_series(1, 200) g"));
            q.open();
            while (!q.eof())
                q.next();
        });
        striker.join();
        expectLost(e, kLostLead);
        break;
    }
    case Moment::BeforeCommit:
        database.startTransaction();
        exec(QStringLiteral("INSERT INTO romaneio_loss (n) VALUES (1)"));
        lose(pid);
        expectLost(errorOf([&] { database.commit(); }), kLostAtCommit);
        break;
    }
    // Nothing more goes to the driver: every later call says the same.
    const DatabaseError after = errorOf([&] { value(QStringLiteral("SELECT 1")); });
    EXPECT_TRUE(after.connectionLost()) << after.message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(RealServer, PgLoss,
                         ::testing::Values(LossCase{Loss::Killed, Moment::BetweenStatements},
                                           LossCase{Loss::Killed, Moment::WhileACursorFetches},
                                           LossCase{Loss::Killed, Moment::BeforeCommit},
                                           LossCase{Loss::ServerStopped, Moment::BetweenStatements},
                                           LossCase{Loss::ServerStopped, Moment::WhileACursorFetches},
                                           LossCase{Loss::ServerStopped, Moment::BeforeCommit}),
                         lossName);

// A connection that was never made was not lost: a wrong password and a
// server that is not there are failed logins, through the hosts' own path.
TEST(PgLogin, AFailedLoginOrConnectIsNeverCalledALoss)
{
    const PgCluster &c = PgCluster::instance();
    struct Case
    {
        const char *what;
        QString connection;
        QString password;
        const char *says;
    };
    const Case cases[] = {
        {"a wrong password", c.connectionString(), QStringLiteral("errada"), "password authentication failed"},
        {"no server there", c.connectionString(c.socketDir() + QStringLiteral("-nenhum")), c.password(),
         "No such file or directory"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        try {
            data::makeOdbcBackend(k.connection, c.user(), k.password);
            ADD_FAILURE() << "connected";
        } catch (const DatabaseError &e) {
            std::cout << "    the user reads: " << e.message().toStdString() << '\n';
            EXPECT_FALSE(e.connectionLost()) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QLatin1String("was lost"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QLatin1String("Could not connect to the database.")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(k.says))) << e.message().toStdString();
        }
    }
}
