// Query on the embedded server: the Oracle forms the library writes, run
// through the rewrites, against a private copy of the test plant.
#include "plant_connection.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace romaneio;
using data::DatabaseError;
using data::Query;

namespace {

class QuerySqlite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        plant = std::make_unique<test::PlantConnection>();
        plant->exec(QStringLiteral("CREATE TABLE VELOR.T_QUERY (ID NUMBER(6), NOME VARCHAR2(40), "
                                   "VALOR NUMBER(12,3), DATA DATE)"));
        plant->exec(QStringLiteral("INSERT INTO VELOR.T_QUERY VALUES (1, 'Alcatra', 10.5, NULL)"));
        plant->exec(QStringLiteral("INSERT INTO VELOR.T_QUERY VALUES (2, 'alcatra', NULL, NULL)"));
        plant->exec(QStringLiteral("INSERT INTO VELOR.T_QUERY VALUES (3, 'Patinho', 7, NULL)"));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    std::unique_ptr<test::PlantConnection> plant;
};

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
    q.setSqlText(QStringLiteral("select ID, nome, VALOR \"Valor\" from VELOR.T_QUERY order by ID"));
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{"ID", "NOME", "Valor"})) << "unquoted names fold to upper case";
    EXPECT_FALSE(q.isEmpty());
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Alcatra"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("valor")).asFloat(), 10.5);
    EXPECT_EQ(q.field(2).asString(), QStringLiteral("10,5")) << "numbers as text use the locale";
    q.next();
    const data::Field valor = q.field(2);
    EXPECT_TRUE(valor.isNull());
    EXPECT_EQ(valor.asString(), QString());
    EXPECT_EQ(valor.asFloat(), 0.0);
    EXPECT_EQ(valor.asInteger(), 0);
    EXPECT_FALSE(valor.asVariant().isValid());
    q.next();
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_FALSE(q.isEmpty());
    q.first();
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_THROW(q.fieldByName(QStringLiteral("nao_existe")), DatabaseError);
}

TEST_F(QuerySqlite, EmptyResultIsEofAndEmpty)
{
    Query q;
    q.setSqlText(QStringLiteral("select ID from VELOR.T_QUERY where ID = :id"));
    q.paramByName(QStringLiteral("id")).setAsInteger(99);
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.field(0).isNull());
}

TEST_F(QuerySqlite, RepeatedParameterFillsEveryOccurrence)
{
    Query q;
    q.setSqlText(QStringLiteral("select count(*) from VELOR.T_QUERY where ID = DECODE(:P, 0, ID, :p)"));
    q.paramByName(QStringLiteral("P")).setAsFloat(0);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 3);
    q.close();
    q.paramByName(QStringLiteral("P")).setAsFloat(3);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(QuerySqlite, DatesRoundTripExactly)
{
    // A time with seconds that are not a binary fraction of a day.
    const QDateTime when(QDate(2026, 3, 2), QTime(17, 43, 29));
    Query ins;
    ins.setSqlText(QStringLiteral("UPDATE VELOR.T_QUERY SET DATA = :d WHERE ID = 1"));
    ins.paramByName(QStringLiteral("d")).setAsDateTime(when);
    ins.execSql();

    Query q;
    q.setSqlText(QStringLiteral("select DATA from VELOR.T_QUERY where ID = 1"));
    q.open();
    const QVariant read = q.field(0).asVariant();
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
    day.setSqlText(QStringLiteral("select ID from VELOR.T_QUERY where TRUNC(DATA) = :d"));
    day.paramByName(QStringLiteral("d")).setAsDate(QDate(2026, 3, 2));
    day.open();
    EXPECT_FALSE(day.eof());
}

TEST_F(QuerySqlite, EmptyTextBindsAsNull)
{
    Query q;
    q.setSqlText(QStringLiteral("select count(*) from DUAL where :t is null"));
    q.paramByName(QStringLiteral("t")).setAsString(QString());
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(QuerySqlite, OracleFunctionsAndOperators)
{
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
