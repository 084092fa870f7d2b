// The embedded server answers as Oracle does and refuses what Oracle
// refuses: the table of oracle_cases.h run through the data layer, the
// session's numeric characters, parameters named in a select list, and date
// arithmetic that compares equal.
#include "oracle_cases.h"
#include "plant_connection.h"

#include "romaneio/server/day_count.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace romaneio;
using data::Query;

namespace {

class OracleSemantics : public ::testing::Test
{
protected:
    void SetUp() override { plant = std::make_unique<test::PlantConnection>(); }
    void TearDown() override { qunsetenv("ROMANEIO_SERVER_NLS_NUMERIC_CHARACTERS"); }

    void setNls() { plant->exec(QStringLiteral("BEGIN VELOR.SET_NLS_PARAMETERS; END;")); }

    std::unique_ptr<test::PlantConnection> plant;
};

} // namespace

TEST_F(OracleSemantics, AnswersAsOracleOrRefuses)
{
    test::expectOracleAnswers(test::oracleCases());
}

TEST_F(OracleSemantics, BrazilianSessionWritesAndReadsNumbersWithAComma)
{
    EXPECT_EQ(plant->db.decimalSeparator(), QLatin1Char('.')) << "Oracle's default before the after-connect steps";
    setNls();
    EXPECT_EQ(plant->db.decimalSeparator(), QLatin1Char(','));
    test::expectOracleAnswers(test::brazilianSessionCases());
    // A text column read as a number is read with the session's character.
    Query q;
    q.setSqlText(QStringLiteral("select trim(12.791) PESO from dual"));
    q.open();
    EXPECT_DOUBLE_EQ(q.field(0).asFloat(), 12.791);
}

TEST_F(OracleSemantics, AServerSettingMayNameOtherNumericCharacters)
{
    qputenv("ROMANEIO_SERVER_NLS_NUMERIC_CHARACTERS", ".,");
    setNls();
    EXPECT_EQ(plant->db.decimalSeparator(), QLatin1Char('.'));
    test::expectOracleAnswers({{"select TO_CHAR(1234.5, 'FM9G990D00') from dual", "1,234.50"},
                               {"select 'x'||0.5 from dual", "x.5"}});
}

TEST_F(OracleSemantics, TextThatIsNoNumberNeverReadsAsZero)
{
    Query q;
    q.setSqlText(QStringLiteral("select 'doze' PESO from dual"));
    q.open();
    try {
        q.field(0).asFloat();
        ADD_FAILURE() << "no error";
    } catch (const data::DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("'doze'"))) << e.message().toStdString();
    }
}

// Parameters alone in a select list are named after themselves, also when
// other parameters stand before them in the text.
TEST_F(OracleSemantics, SelectListParametersAreNamedAfterThemselves)
{
    Query q;
    q.setSqlText(QStringLiteral("select TO_CHAR(:DATA_INICIAL, 'DD/MM/YYYY')||' a '||TO_CHAR(:DATA_FINAL, 'DD/MM/YYYY') "
                                "PERIODO, :P_NUMERO_LOTE, :CODIGO_PRODUTO, :DATA_INICIAL from dual "
                                "where :P_NUMERO_LOTE > 0"));
    q.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(QDate(2026, 12, 1));
    q.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(QDate(2026, 12, 31));
    q.paramByName(QStringLiteral("P_NUMERO_LOTE")).setAsFloat(12);
    q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsFloat(345);
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{"PERIODO", ":P_NUMERO_LOTE", ":CODIGO_PRODUTO", ":DATA_INICIAL"}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("PERIODO")).asString(), QStringLiteral("01/12/2026 a 31/12/2026"));
    EXPECT_EQ(q.fieldByName(QStringLiteral(":P_NUMERO_LOTE")).asFloat(), 12.0);
    EXPECT_EQ(q.fieldByName(QStringLiteral(":CODIGO_PRODUTO")).asFloat(), 345.0);
}

// A date computed with fractions of a day is stored in whole seconds, so it
// equals the same time bound as a parameter: the box list (which finds a
// row's boxes by an equality on the production date) finds them.
TEST_F(OracleSemantics, ComputedDatesEqualTheSameTimeBound)
{
    const server::Box &box = test::Fixture::instance().plant().boxes.front();
    const QDate day = server::fromDayCount(box.dataProducao).date();
    Query update;
    update.setSqlText(QStringLiteral("update VELOR_PCP.LOTE_ENTRADA set DATA_PRODUCAO = "
                                     "TO_DATE(:DIA, 'DD/MM/YYYY') + 0.1 + 0.2 + 1/86400 where ID_LOTE_ENTRADA = :ID"));
    update.paramByName(QStringLiteral("DIA")).setAsString(day.toString(QStringLiteral("dd/MM/yyyy")));
    update.paramByName(QStringLiteral("ID")).setAsFloat(double(box.id));
    update.execSql();

    const QDateTime at(day, QTime(7, 12, 1));
    Query q;
    q.setSqlText(QStringLiteral("select count(1) from VELOR_PCP.LOTE_ENTRADA t "
                                "where t.DATA_PRODUCAO = :DATA_PRODUCAO and t.ID_LOTE_ENTRADA = :ID"));
    q.paramByName(QStringLiteral("DATA_PRODUCAO")).setAsDateTime(at);
    q.paramByName(QStringLiteral("ID")).setAsFloat(double(box.id));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);

    // Arithmetic on a DATE column keeps whole seconds too.
    Query back;
    back.setSqlText(QStringLiteral("select count(1) from VELOR_PCP.LOTE_ENTRADA where ID_LOTE_ENTRADA = :ID "
                                   "and DATA_PRODUCAO + 1/3 = :LATER"));
    back.paramByName(QStringLiteral("ID")).setAsFloat(double(box.id));
    back.paramByName(QStringLiteral("LATER")).setAsDateTime(QDateTime(day, QTime(15, 12, 1)));
    back.open();
    EXPECT_EQ(back.field(0).asInteger(), 1);

    Query stored;
    stored.setSqlText(QStringLiteral("select DATA_PRODUCAO from VELOR_PCP.LOTE_ENTRADA where ID_LOTE_ENTRADA = :ID"));
    stored.paramByName(QStringLiteral("ID")).setAsFloat(double(box.id));
    stored.open();
    EXPECT_EQ(stored.field(0).asDateTime(), at);
}
