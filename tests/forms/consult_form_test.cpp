// Sorting a consultation grid's query by a title click, on the test plant.
#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/forms/tf_consult_form5.h>

#include "fixture.h"
#include "test_backend.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "qt_printers.h"

#include <algorithm>

using namespace romaneio;
using romaneio::forms::TF_Consult_Form5;

namespace {

// The form is expected to find and write these lines exactly as spelled here, accents missing and
// all. A difference in one character would make the tests look for another line.
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrderBy = QStringLiteral("/* Clausula ORDER BY */");

class ConsultFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared plant is opened directly, without a private copy, since the tests here only
        // read. A test that writes would need its own copy.
        connection = std::make_unique<test::HostConnection>(test::Fixture::instance().folder());
        database.adopt(connection->handle());
    }
    // Releases the handle while the connection member is still alive. The form and the database go
    // after this, in reverse order of declaration.
    void TearDown() override { database.release(); }

    QStringList column(data::Query &query, const QString &name)
    {
        // Goes back to the first row before reading, so it can be called on a query that has
        // already been read. It leaves the query at its end.
        QStringList values;
        for (query.first(); !query.eof(); query.next())
            values << query.fieldByName(name).asString();
        return values;
    }

    std::unique_ptr<test::HostConnection> connection;
    data::Database database{QStringLiteral("Data_Base")};
    TF_Consult_Form5 form;
};

} // namespace

TEST_F(ConsultFormTest, TwoClicksLeaveOneMarkerAndOneOrderBy)
{
    data::Query query;
    // The WHERE marker is at index 2, the ORDER BY marker at 3 and an old sort at 4. A click must
    // replace what follows the ORDER BY marker, so the text stays at five lines after one click or
    // two.
    query.setSql({QStringLiteral("SELECT *"),
                  QStringLiteral("  FROM (SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM VELOR_FIS.EMPRESA)"),
                  kWhere,
                  kOrderBy,
                  QStringLiteral("ORDER BY \"CODIGO_EMPRESA\"")});

    form.CliqueTitulo(query, QStringLiteral("RAZAO_SOCIAL"));
    // The second click on the same title repeats the ascending sort. It neither adds another
    // clause nor turns the order round.
    form.CliqueTitulo(query, QStringLiteral("RAZAO_SOCIAL"));

    const QStringList lines = query.sql();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.count(kOrderBy), 1);
    EXPECT_EQ(lines.at(3), kOrderBy);
    EXPECT_EQ(lines.at(4), QStringLiteral("ORDER BY \"RAZAO_SOCIAL\""));
    EXPECT_TRUE(query.active());

    QStringList names = column(query, QStringLiteral("RAZAO_SOCIAL"));
    QStringList expected;
    for (const server::Company &c : test::Fixture::instance().plant().companies)
        expected << c.razaoSocial;
    // QString's own comparison goes by character code and ignores the locale, so the names
    // expected from the server are in that order too.
    std::sort(expected.begin(), expected.end());
    // With fewer than two names, any order would pass.
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names, expected);
}

TEST_F(ConsultFormTest, WithoutMarkerBothMarkersAreAppended)
{
    // A marker on the first line does not count as the sort clause.
    struct Case
    {
        QStringList sql;
        int kept;   // lines of the original text still there
    };
    const QList<Case> cases = {
        {{QStringLiteral("SELECT CODIGO_EMPRESA FROM VELOR_FIS.EMPRESA")}, 1},
        {{QStringLiteral("SELECT CODIGO_EMPRESA /* Clausula ORDER BY */"),
          QStringLiteral("FROM VELOR_FIS.EMPRESA")}, 2},
    };
    for (const Case &c : cases) {
        data::Query query;
        query.setSql(c.sql);
        form.CliqueTitulo(query, QStringLiteral("CODIGO_EMPRESA"));
        const QStringList lines = query.sql();
        // Three lines are added to those kept. In the second case two lines become five: the
        // original at 0 and 1, the WHERE marker at 2, the ORDER BY marker at 3 and the sort at 4.
        ASSERT_EQ(lines.size(), c.kept + 3) << c.sql.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lines.mid(0, c.kept), c.sql);
        EXPECT_EQ(lines.at(c.kept), kWhere);
        EXPECT_EQ(lines.at(c.kept + 1), kOrderBy);
        EXPECT_EQ(lines.at(c.kept + 2), QStringLiteral("ORDER BY \"CODIGO_EMPRESA\""));
        EXPECT_TRUE(query.active());
    }
}

TEST_F(ConsultFormTest, QuoteInsideTheFieldNameIsDoubled)
{
    data::Query query;
    // In SQL the alias "Cod""igo" names a column called Cod"igo. The click passes that bare name,
    // and the form has to double the quote again; otherwise the reopened statement would not
    // parse.
    query.setSql({QStringLiteral("SELECT CODIGO_EMPRESA AS \"Cod\"\"igo\" FROM VELOR_FIS.EMPRESA"), kWhere});
    form.CliqueTitulo(query, QStringLiteral("Cod\"igo"));
    EXPECT_EQ(query.sql().last(), QStringLiteral("ORDER BY \"Cod\"\"igo\""));
    EXPECT_TRUE(query.active());
}

TEST_F(ConsultFormTest, ReopenErrorPropagatesWithCursorRestoredAndLinesKept)
{
    data::Query query;
    query.setSql({QStringLiteral("SELECT CODIGO FROM VELOR_FIS.TABELA_INEXISTENTE")});
    EXPECT_THROW(form.CliqueTitulo(query, QStringLiteral("CODIGO")), data::DatabaseError);
    // No override cursor may be left behind when the reopening throws, or the whole application
    // would go on showing it.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The text is changed before the query is reopened and is not rolled back on failure: the
    // original line is followed by both markers and the new sort.
    EXPECT_EQ(query.sql().mid(1), (QStringList{kWhere, kOrderBy, QStringLiteral("ORDER BY \"CODIGO\"")}));
    EXPECT_FALSE(query.active());
}

TEST(ConsultForm, ToolbarAsLaidOut)
{
    TF_Consult_Form5 form;
    // The form must be shown before the positions are compared, because the layout places the
    // buttons only then. It also makes the check on the hidden button meaningful: a child of a
    // form never shown is invisible anyway.
    form.show();
    EXPECT_EQ(form.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    EXPECT_EQ(form.B_Localiza->text(), QStringLiteral("&Localizar"));
    EXPECT_EQ(form.B_Localiza->toolTip(), QStringLiteral("Localiza um registro"));
    EXPECT_EQ(form.b_detalhe->text(), QStringLiteral("&Detalhes"));
    EXPECT_EQ(form.b_imprime->toolTip(), QStringLiteral("Imprimir os dados da consulta"));
    EXPECT_FALSE(form.b_grafico->isVisible());
    EXPECT_LT(form.B_Sair->x(), form.ToolButton1->x());
    EXPECT_LT(form.ToolButton1->x(), form.B_Localiza->x());
}

TEST(ConsultForm, LocalizaRunsTheFieldExitFirst)
{
    struct Screen : TF_Consult_Form5
    {
        Screen()
        {
            auto *column = new QVBoxLayout(clientArea());
            field = new QLineEdit(clientArea());
            column->addWidget(field);
            // A line edit emits this when it loses the focus or on Enter, which is where a screen
            // usually validates or completes what was typed.
            connect(field, &QLineEdit::editingFinished, this, [this] { log << QStringLiteral("exit"); });
        }
        void B_LocalizaClick(QObject *sender) override
        {
            // The entry "search" is written after the base handler returns, so the log can only
            // begin with "exit" if the field was left before or during that call.
            TF_Consult_Form5::B_LocalizaClick(sender);
            log << QStringLiteral("search");
        }
        QLineEdit *field = nullptr;
        QStringList log;
    } screen;
    screen.show();
    QApplication::setActiveWindow(&screen);
    screen.field->setFocus();
    screen.field->setText(QStringLiteral("x"));
    // Calling click() does not move the focus as a mouse press might, so the form itself has to
    // make the field finish its editing.
    screen.B_Localiza->click();
    EXPECT_EQ(screen.log, (QStringList{QStringLiteral("exit"), QStringLiteral("search")}));
}
