// Sorting a query grid by its titles, and the model under it, on the
// embedded server.
#include "lookup_fixture.h"

#include "romaneio/data/database.h"
#include "romaneio/data/query.h"
#include "romaneio/forms/guard.h"
#include "romaneio/lookup/grid_sort.h"
#include "romaneio/lookup/query_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace romaneio;
using namespace romaneio::lookup;
using namespace lookuptest;

namespace {

// A shown grid over a QueryModel whose title clicks run OrdenaPorColuna, so the tests sort as a
// user does. The click runs under runGuarded, and errors that reach the exception handler end up
// in erros, which semErros() checks.
class OrdenaGrade : public TesteDePesquisa
{
protected:
    void SetUp() override
    {
        TesteDePesquisa::SetUp();
        modelo = std::make_unique<QueryModel>(query);
        grade.setModel(modelo.get());
        grade.horizontalHeader()->setSectionsClickable(true);
        QObject::connect(grade.horizontalHeader(), &QHeaderView::sectionClicked, &grade, [this](int c) {
            forms::runGuarded([&] { OrdenaPorColuna(&grade, c); });
        });
        grade.resize(400, 300);
        grade.show();
    }

    // Reads the column in the model's current row order; a null would read as 0.
    QList<int> coluna(int c) const
    {
        QList<int> valores;
        for (int i = 0; i < modelo->rowCount(); ++i)
            valores << modelo->value(i, c).toInt();
        return valores;
    }

    // Destruction runs in reverse order: the view goes before its model, and the model before the
    // query it was built on.
    data::Query query;
    std::unique_ptr<QueryModel> modelo;
    QTableView grade;
};

TEST_F(OrdenaGrade, CliquesAlternamAscendenteEDescendenteComOFiltroEOsParametros)
{
    // The filter leaves N = 7, 8, 9, so Inv is 2, 1, 0: as written, the list runs against the
    // ascending order of column 1, and the first click must really reorder it.
    query.setSql({QStringLiteral("SELECT N \"Num\", 9 - N \"Inv\" FROM ") + Digitos,
                  QStringLiteral("WHERE N >= :MINIMO")});
    query.paramByName(QStringLiteral("MINIMO")).setAsInteger(7);
    modelo->open();
    ASSERT_EQ(modelo->rowCount(), 3);

    clicaTitulo(&grade, 1);
    EXPECT_EQ(coluna(1), (QList<int>{0, 1, 2}));
    clicaTitulo(&grade, 1);
    EXPECT_EQ(coluna(1), (QList<int>{2, 1, 0}));
    clicaTitulo(&grade, 1);
    EXPECT_EQ(coluna(1), (QList<int>{0, 1, 2}));
    // Another column starts ascending, on its own.
    clicaTitulo(&grade, 0);
    // Column 1 was left ascending, which puts N at 9, 8, 7, so this order too can come only from a
    // new sort.
    EXPECT_EQ(coluna(0), (QList<int>{7, 8, 9}));
    clicaTitulo(&grade, 0);
    EXPECT_EQ(coluna(0), (QList<int>{9, 8, 7}));
    // Sorting must leave the parameter bound, or the reopened statement would filter differently.
    EXPECT_EQ(query.paramByName(QStringLiteral("MINIMO")).value().toInt(), 7);
    EXPECT_TRUE(semErros());
    // A wait cursor left set would stay on for the whole application.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// "where" inside a column name splits the text in the wrong place: the
// rewritten statement fails, the previous one comes back.
TEST_F(OrdenaGrade, TextoQueFalhaMostraErroNoFiltroERestaura)
{
    const QStringList original{QStringLiteral("SELECT N NOWHERE FROM ") + Digitos};
    query.setSql(original);
    modelo->open();
    ASSERT_EQ(modelo->rowCount(), 10);

    // The click does not return while the message box is open, so the driver has to close it.
    // Comparing the whole list of messages also shows that just one window appeared.
    const QStringList mensagens = test::whileModals([this] { clicaTitulo(&grade, 0); }, [](QWidget *w) {
        auto *caixa = qobject_cast<QMessageBox *>(w);
        EXPECT_TRUE(caixa && caixa->icon() == QMessageBox::Critical) << w->objectName().toStdString();
        test::closeWindow(w);
    });
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Erro no filtro!")});
    EXPECT_EQ(query.sql(), original);
    // Getting the text back is not enough: the query must be open again with its ten rows.
    EXPECT_TRUE(query.active());
    EXPECT_EQ(modelo->rowCount(), 10);
    // The action ends silently: nothing reaches the exception handler.
    EXPECT_TRUE(semErros());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(OrdenaGrade, GradeSemConsultaNaoFazNada)
{
    QTableView outra;
    QStandardItemModel m(2, 2);
    outra.setModel(&m);
    // Called directly rather than through a click, so that an exception would reach this check
    // instead of the guard.
    EXPECT_NO_THROW(OrdenaPorColuna(&outra, 0));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(QueryModelFalha, ComandoRejeitadoDeixaOModeloVazio)
{
    // Declared first so that the connection outlives the query and the model.
    Base base;
    data::Query q;
    QueryModel m(q);
    q.setSqlText(QStringLiteral("SELECT 1 \"A\" FROM DUAL"));
    m.open();
    ASSERT_EQ(m.rowCount(), 1);
    ASSERT_EQ(m.columnCount(), 1);
    q.setSqlText(QStringLiteral("SELECT * FROM NAO_EXISTE"));
    // The first open left one row and one column; the failed one must clear both, so that a view
    // does not show old rows over a closed query.
    EXPECT_THROW(m.open(), data::DatabaseError);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 0);
    EXPECT_FALSE(m.canFetchMore());
    EXPECT_FALSE(q.active());
}

TEST(QueryModelTexto, DatasENumerosComoAGradeMostra)
{
    // The default locale is shared by the whole process, so the test sets C again at its end; the
    // EXPECT checks do not stop the test early, so that line is reached even when one fails.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(textoCelula(QVariant(1234.5)), QStringLiteral("1234,5"));
    EXPECT_EQ(textoCelula(QVariant(12.0)), QStringLiteral("12"));
    EXPECT_EQ(textoCelula(QVariant(qint64(7))), QStringLiteral("7"));
    // A time of exactly midnight shows the date alone.
    EXPECT_EQ(textoCelula(QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0)))), QStringLiteral("05/03/2024"));
    EXPECT_EQ(textoCelula(QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)))),
              QStringLiteral("05/03/2024 14:07:09"));
    EXPECT_EQ(textoCelula(QVariant()), QString());
    QLocale::setDefault(QLocale::c());
}

} // namespace
