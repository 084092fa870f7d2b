// The shared one-question queries and the session hand-off reader, on a
// private copy of the test plant.
#include "bitmap_file.h"
#include "plant_connection.h"
#include "romaneio/data/u_velor.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace romaneio;
using data::DatabaseError;
using data::Query;

namespace {

// Gives every test that uses it a plant of its own. The helpers open queries without naming a
// connection, so they work only once SetUp has built the plant; a test may change companies, logos
// or tables without putting them back.
class SharedQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default locale belongs to the whole process, so TearDown sets it back to C;
        // otherwise later tests in the same run would inherit Brazilian number and date
        // conventions.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        plant = std::make_unique<test::PlantConnection>();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void setCompany(double code)
    {
        Query q;
        q.setSqlText(QStringLiteral("BEGIN VELOR.PKG_VELOR.SET_EMPRESA(:e); END;"));
        q.paramByName(QStringLiteral("e")).setAsFloat(code);
        q.execSql();
    }
    // An invalid QVariant stores NULL. A company code that matches no row updates nothing and
    // raises no error.
    void setLogo(int company, const QVariant &bytes)
    {
        Query q;
        q.setSqlText(QStringLiteral("update VELOR_FIS.EMPRESA set LOGOTIPO = :l where CODIGO_EMPRESA = :c"));
        q.paramByName(QStringLiteral("l")).setValue(bytes);
        q.paramByName(QStringLiteral("c")).setAsInteger(company);
        q.execSql();
    }

    // Freed with the fixture object, after TearDown, so queries local to a test body are gone
    // before their plant is.
    std::unique_ptr<test::PlantConnection> plant;
};

QByteArray bmpBytes()
{
    return test::bmpFile(4, 3, 255, 0, 0);
}

} // namespace

// A plain TEST, so no plant is built. The assertion stops the test if a connection is registered,
// since the checks below would then prove nothing.
TEST(SharedQueriesWithoutConnection, AllCompaniesNeedNoQuery)
{
    // No connection is registered at all: a query would fail.
    ASSERT_EQ(data::Database::byAlias(QStringLiteral("Data_Base")), nullptr);
    EXPECT_EQ(data::GetNomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(data::GetNomeEmpresa(-5), QStringLiteral("<Todas>"));
    EXPECT_FALSE(data::GetLogotipoEmpresa().has_value()) << "the logo swallows even a missing connection";
    EXPECT_THROW(data::GetEmpresaAtual(), DatabaseError) << "the others let errors through";
}

TEST_F(SharedQueries, CompanyNameUpperCasesOnlyPlainLetters)
{
    plant->exec(QStringLiteral("update VELOR_FIS.EMPRESA set RAZAO_SOCIAL = 'frigorífico são joão ltda.' "
                               "where CODIGO_EMPRESA = 2"));
    // "são" must come out as "SãO". A Unicode-aware conversion such as QString::toUpper would give
    // "SÃO" and fail here.
    EXPECT_EQ(data::GetNomeEmpresa(2), QStringLiteral("FRIGORíFICO SãO JOãO LTDA."));
    EXPECT_EQ(data::GetNomeEmpresa(999), QString()) << "no company gives empty text, not an error";
}

TEST_F(SharedQueries, LogoOnlyForAWellFormedBitmap)
{
    // Must run before setCompany, while the session has no company. From the next line on company
    // 1 stays current and only its stored bytes change, so each result is due to the logo alone.
    EXPECT_FALSE(data::GetLogotipoEmpresa().has_value()) << "no current company";
    setCompany(1);
    setLogo(1, QVariant());
    EXPECT_FALSE(data::GetLogotipoEmpresa().has_value()) << "NULL logo";
    // Starts with "BM", the signature of a bitmap, so a check of the first two bytes alone would
    // let it through.
    setLogo(1, QByteArray("BM this is no bitmap at all, only text"));
    EXPECT_FALSE(data::GetLogotipoEmpresa().has_value()) << "broken picture";
    // A PNG file's signature and header chunk.
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000020000000208020000009a");
    setLogo(1, png);
    EXPECT_FALSE(data::GetLogotipoEmpresa().has_value()) << "another picture format";
    const QByteArray bmp = bmpBytes();
    setLogo(1, bmp);
    const auto logo = data::GetLogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    // The stored bytes come back unchanged, not decoded and encoded again.
    EXPECT_EQ(*logo, bmp);
    setCompany(2);
    EXPECT_FALSE(data::GetLogotipoEmpresa().has_value()) << "the logo follows the session's company";
}

TEST_F(SharedQueries, UserCompanyAndClock)
{
    EXPECT_EQ(data::GetUsuarioBanco(), test::Fixture::instance().login().user.toUpper());
    EXPECT_EQ(data::GetEmpresaAtual(), QVariant(qint64(0))) << "no current company reads as 0";
    setCompany(3);
    EXPECT_EQ(data::GetEmpresaAtual(), QVariant(qint64(3)));
    const QDateTime now = data::GetDataHoraServidor();
    // The two clocks are read one after the other, so a gap of up to four whole seconds either way
    // is accepted.
    EXPECT_LT(qAbs(now.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(now.time().msec(), 0) << "to the second";

    // A server whose clock runs four hours ahead: the session's own setting.
    plant->value(QStringLiteral("SELECT ROMANEIO__SET_CLOCK_OFFSET(%1) FROM DUAL").arg(4 * 3600));
    // Measured from the local clock to the server's, so a server ahead gives a positive number:
    // 14400, give or take 5. The offset stays on the session, which is why the check against the
    // real time comes earlier.
    EXPECT_NEAR(QDateTime::currentDateTime().secsTo(data::GetDataHoraServidor()), 4 * 3600, 5);
}

TEST_F(SharedQueries, BuscaValorLooksUpOneValue)
{
    // The name serves as the expected value further down; checking that it isn't empty keeps that
    // comparison meaningful.
    const QString nome = data::BuscaValor(QStringLiteral("VELOR_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                          QStringLiteral("CODIGO_EMPRESA"), QString(), QVariant(2)).toString();
    EXPECT_FALSE(nome.isEmpty());
    EXPECT_EQ(data::BuscaValor(QStringLiteral("VELOR_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                               QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("CODIGO_EMPRESA > 2"), QVariant(2)),
              QVariant())
        << "the filter is ANDed in parentheses";
    // Pasted without parentheses, "key = 2 AND 1 = 0 OR 1 = 1" would hold for every row, because
    // AND binds tighter than OR, and another company's name could come back.
    EXPECT_EQ(data::BuscaValor(QStringLiteral("VELOR_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                               QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("1 = 0 OR 1 = 1"), QVariant(2)),
              QVariant(nome))
        << "an OR in the filter stays inside its parentheses";
    EXPECT_EQ(data::BuscaValor(QStringLiteral("VELOR_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                               QStringLiteral("CODIGO_EMPRESA"), QString(), QVariant(999)),
              QVariant());
    EXPECT_EQ(data::BuscaValor(QStringLiteral("VELOR_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                               QStringLiteral("CODIGO_EMPRESA"), QString(), QVariant()),
              QVariant())
        << "a NULL key finds nothing";
    // The result equals that of a missing row, so a caller can't tell a NULL column from an
    // unknown key.
    EXPECT_EQ(data::BuscaValor(QStringLiteral("VELOR_FIS.EMPRESA"), QStringLiteral("LOGOTIPO"),
                               QStringLiteral("CODIGO_EMPRESA"), QString(), QVariant(2)),
              QVariant())
        << "a NULL value stays NULL";
    // A key that would be SQL if pasted is only a value.
    EXPECT_EQ(data::BuscaValor(QStringLiteral("VELOR_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                               QStringLiteral("CODIGO_EMPRESA"), QString(), QVariant(QStringLiteral("2 OR 1=1"))),
              QVariant());
}

TEST(SharedQueriesIif, ChoosesByTheCondition)
{
    EXPECT_EQ(data::Iif(true, 1, 2), QVariant(1));
    EXPECT_EQ(data::Iif(false, 1, 2), QVariant(2));
    // An invalid condition counts as false, so the second value is chosen.
    EXPECT_EQ(data::Iif(QVariant(), QStringLiteral("a"), QStringLiteral("b")), QVariant(QStringLiteral("b")));
}

namespace {

class HandOff : public SharedQueries
{
protected:
    // The order goes into N_VALUE, the column the reader sorts by. Names may repeat, and an
    // invalid value is stored as NULL.
    void insertRow(const QVariant &name, const QVariant &value, double order)
    {
        Query q;
        q.setSqlText(QStringLiteral("insert into VELOR.VELOR_SESSION (NAME, C_VALUE, N_VALUE) values (:n, :v, :o)"));
        q.paramByName(QStringLiteral("n")).setValue(name);
        q.paramByName(QStringLiteral("v")).setValue(value);
        q.paramByName(QStringLiteral("o")).setAsFloat(order);
        q.execSql();
    }
    // Sorted by name, so the expected lists don't depend on the order of insertion.
    QStringList remainingNames()
    {
        Query q;
        q.setSqlText(QStringLiteral("select NAME from VELOR.VELOR_SESSION order by NAME"));
        q.open();
        QStringList names;
        for (; !q.eof(); q.next())
            names.append(q.field(0).asString());
        return names;
    }
};

} // namespace

TEST_F(HandOff, ReadsInOrderThenDeletesOnlyItsRows)
{
    // Inserted ahead of the row with order 1, so reading in insertion order would fail the test.
    insertRow(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("12"), 2);
    insertRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    insertRow(QStringLiteral("*BDE*X*BDE*Y"), QVariant(), 3);
    insertRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 4);
    insertRow(QStringLiteral("*BDE*NOTA"), QStringLiteral("linha1\nlinha2"), 5);
    insertRow(QStringLiteral("OUTRO"), QStringLiteral("fica"), 0);
    insertRow(QStringLiteral("*bde*minusculo"), QStringLiteral("fica"), 6);

    const QString text = data::LeParametrosSessao();
    // Lines follow N_VALUE from 1 to 5. Every marker in a name is removed, so "*BDE*X*BDE*Y"
    // becomes "XY"; NULL leaves nothing after the equals sign; both LANGUAGE rows are kept. Each
    // entry ends in CR LF, while the line feed inside NOTA passes through as it is.
    EXPECT_EQ(text, QStringLiteral("LANGUAGE=3\r\nDEFAULT COMPANY=12\r\nXY=\r\nLANGUAGE=2\r\nNOTA=linha1\nlinha2\r\n"));
    EXPECT_EQ(remainingNames(), (QStringList{"*bde*minusculo", "OUTRO"}))
        << "only names that begin with the marker, exact case, are consumed";
    EXPECT_EQ(data::LeParametrosSessao(), QString()) << "a second read finds none";
}

TEST_F(HandOff, FailingSelectDeletesNothing)
{
    insertRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    plant->exec(QStringLiteral("ALTER TABLE VELOR.VELOR_SESSION RENAME TO VELOR_SESSION_X"));
    EXPECT_THROW(data::LeParametrosSessao(), DatabaseError);
    // The old name has to be back before remainingNames runs, since that query reads the table by
    // it.
    plant->exec(QStringLiteral("ALTER TABLE VELOR.VELOR_SESSION_X RENAME TO VELOR_SESSION"));
    EXPECT_EQ(remainingNames(), QStringList{"*BDE*LANGUAGE"});
}

TEST_F(HandOff, FailingDeleteKeepsTheRows)
{
    // The trigger fires once per deleted row, so without a matching row the delete would succeed
    // and nothing would be thrown.
    insertRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    plant->exec(QStringLiteral("CREATE TRIGGER VELOR.NO_DELETE BEFORE DELETE ON VELOR_SESSION\n"
                               "BEGIN SELECT RAISE(ABORT, 'ORA-01031: insufficient privileges'); END;"));
    // Caught by hand because the message is checked too: the database's own text must reach the
    // caller. FAIL leaves the test at once if nothing is thrown.
    try {
        data::LeParametrosSessao();
        FAIL() << "the delete must fail";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("ORA-01031")));
    }
    EXPECT_EQ(remainingNames(), QStringList{"*BDE*LANGUAGE"});
}
