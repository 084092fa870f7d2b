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

namespace {

// A second session on the same plant copy, with or without the role.
struct PlantSession
{
    data::Database db;
    PlantSession(const QString &alias, const QString &folder, bool withRole)
        : db(alias, test::driverName())
    {
        db.setParams(test::plantParams(folder, test::Fixture::instance().login()));
        if (withRole)
            test::enableRoleOnConnect(db);
    }
    QString error(const QString &sql)
    {
        try {
            data::Query q(db.aliasName());
            q.setSqlText(sql);
            if (sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                q.open();
            else
                q.execSql();
        } catch (const data::DatabaseError &e) {
            return e.message();
        }
        return QString();
    }
    QVariant value(const QString &sql)
    {
        data::Query q(db.aliasName());
        q.setSqlText(sql);
        q.open();
        return q.eof() ? QVariant() : q.field(0).asVariant();
    }
};

} // namespace

// On Oracle the plug-in's user reaches the schemas only through the
// application role, enabled with its password after connecting: before that
// every table, view and package of the VELOR* schemas is as if it did not
// exist. The stand-in refuses the same way, so that a connection that skips
// the role step fails here as it would at a plant.
TEST(OracleStrictness, SchemasAreReachableOnlyThroughTheApplicationRole)
{
    test::WritableCopy copy;
    PlantSession s(QStringLiteral("Sem_Papel"), copy.folder(), false);
    const struct
    {
        const char *sql;
        const char *error;
    } refused[] = {
        {"select count(*) from VELOR.EMPRESAS_PERMITIDAS", "ORA-00942: table or view does not exist"},
        {"select count(*) from VELOR_PCP.LOTE_ENTRADA", "ORA-00942: table or view does not exist"},
        {"select e.codigo_empresa from velor.empresas_permitidas e", "ORA-00942"},
        {"insert into velor.velor_session (name, c_value, n_value) values ('*BDE*X', 'y', 1)", "ORA-00942"},
        {"delete velor.velor_session where name like '*BDE*%'", "ORA-00942"},
        {"BEGIN VELOR.PKG_VELOR.SET_EMPRESA(1); END;", "PLS-00201: identifier 'VELOR.PKG_VELOR' must be declared"},
        {"BEGIN VELOR.SET_NLS_PARAMETERS; END;", "PLS-00201: identifier 'VELOR.SET_NLS_PARAMETERS' must be declared"},
        {"select VELOR.PKG_VELOR.GET_EMPRESA from dual", "ORA-06550"},
        {"select velor.pkg_erro.mensagem_erro('x') from dual", "PLS-00201: identifier 'VELOR.PKG_ERRO'"},
    };
    for (const auto &c : refused)
        EXPECT_TRUE(s.error(QString::fromUtf8(c.sql)).contains(QLatin1String(c.error)))
            << c.sql << "\n  got: " << s.error(QString::fromUtf8(c.sql)).toStdString();
    // What every session has.
    EXPECT_EQ(s.value(QStringLiteral("select count(*) from dual")).toInt(), 1);
    EXPECT_EQ(s.value(QStringLiteral("select USER from dual")).toString(),
              test::Fixture::instance().login().user.toUpper());

    const QString wrong = s.error(QStringLiteral("SET ROLE VELOR_USER IDENTIFIED BY \"errada\""));
    EXPECT_TRUE(wrong.contains(QLatin1String("ORA-01979"))) << wrong.toStdString();
    EXPECT_TRUE(s.error(QStringLiteral("select count(*) from VELOR_PCP.LOTE_ENTRADA")).contains(QLatin1String("ORA-00942")))
        << "a refused password enables nothing";

    test::enableRole(s.db.aliasName());
    for (const auto &c : refused)
        EXPECT_EQ(s.error(QString::fromUtf8(c.sql)).toStdString(), std::string()) << c.sql;
}

// Rows a session stored and has not committed are that session's alone, as
// on Oracle: the hand-off rows of one host's sign-in must never reach a
// second host signing in at the same moment.
TEST(OracleStrictness, RowsNotCommittedAreTheSessionsAlone)
{
    test::WritableCopy copy;
    PlantSession writer(QStringLiteral("Sessao_A"), copy.folder(), true);
    PlantSession reader(QStringLiteral("Sessao_B"), copy.folder(), true);
    const QString count = QStringLiteral("select count(*) from velor.velor_session where name = '*BDE*LANGUAGE'");
    ASSERT_EQ(reader.value(count).toInt(), 0);

    writer.db.startTransaction();
    ASSERT_EQ(writer.error(QStringLiteral("insert into velor.velor_session (name, c_value, n_value) "
                                          "values ('*BDE*LANGUAGE', '3', 3)")),
              QString());
    EXPECT_EQ(writer.value(count).toInt(), 1) << "the session sees its own row";
    EXPECT_EQ(reader.value(count).toInt(), 0) << "another session does not";
    writer.db.rollback();
    EXPECT_EQ(writer.value(count).toInt(), 0) << "a rollback takes the row back";

    writer.db.startTransaction();
    ASSERT_EQ(writer.error(QStringLiteral("insert into velor.velor_session (name, c_value, n_value) "
                                          "values ('*BDE*LANGUAGE', '2', 3)")),
              QString());
    writer.db.commit();
    EXPECT_EQ(reader.value(count).toInt(), 1) << "committed, the row is everyone's";
}
