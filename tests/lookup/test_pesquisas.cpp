// The classic, the second and the multi-selection lookups on the embedded
// server, driven with real keys and clicks inside their modal loops.
#include "lookup_fixture.h"
#include "screen_fit.h"

#include "romaneio/data/query.h"
#include "romaneio/lookup/query_model.h"
#include "romaneio/lookup/tf_pesquisaglobal.h"
#include "romaneio/lookup/tf_pesquisaglobal2.h"
#include "romaneio/lookup/tf_pesquisaglobal5report.h"

#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace romaneio;
using namespace romaneio::lookup;
using namespace lookuptest;

namespace {

// The classic lookup's statement filters by its own WordSearch parameter.
const QString ProdutosComParametro = QStringLiteral("SELECT * FROM (") + Produtos
                                     + QStringLiteral(") WHERE UPPER(\"Descrição\") LIKE :WordSearch");

// Ticks and an active flag: two of the five rows are inactive.
const QString Selecao = QStringLiteral(
    "SELECT 0 SEL, C \"Código\", D \"Descrição\", A ATIVO FROM ("
    "SELECT 1 C, 'PICANHA MATURADA' D, 1 A FROM DUAL UNION ALL "
    "SELECT 2, 'D''AGUA MINERAL', 0 FROM DUAL UNION ALL "
    "SELECT 3, 'PICANHA', 1 FROM DUAL UNION ALL "
    "SELECT 4, 'COSTELA', 1 FROM DUAL UNION ALL "
    "SELECT 5, 'FRALDINHA', 0 FROM DUAL)");

class Pesquisas : public TesteDePesquisa
{
};

QStringList coluna(const QAbstractItemModel *m, int c)
{
    QStringList r;
    for (int i = 0; i < m->rowCount(); ++i)
        r << m->index(i, c).data().toString();
    return r;
}

} // namespace

// ---- TF_PesquisaGlobal ------------------------------------------------------

TEST_F(Pesquisas, ClassicSearchBindsThePatternAndNeverConfirmsByItself)
{
    TF_PesquisaGlobal dlg;
    dlg.Query.setSqlText(ProdutosComParametro);
    dlg.ResultField = 1;
    dlg.WordSearch = true;
    auto *busca = filho<QLineEdit>(&dlg, "Word_Search");
    auto *grade = filho<QTableView>(&dlg, "DBGrid1");
    const QVariant r = dentro(&dlg, [&] {
        // Shown on "%%": every row whose description is not null.
        EXPECT_TRUE(busca->text().isEmpty());
        EXPECT_EQ(dlg.focusWidget(), busca);
        EXPECT_EQ(dlg.modelo()->rowCount(), 5);
        // Enter in the search panel searches and moves to the grid, even on one row.
        substitui(busca, QStringLiteral("mine"));
        QTest::keyClick(busca, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(coluna(dlg.modelo(), 1), QStringList{QStringLiteral("D'AGUA MINERAL")});
        EXPECT_EQ(dlg.focusWidget(), grade);
        // "Iniciado por" with a quote: data, not SQL.
        filho<QRadioButton>(&dlg, "RadioButton2")->click();
        substitui(busca, QStringLiteral("d'a"));
        filho<QToolButton>(&dlg, "B_Pesquisa")->click();
        EXPECT_EQ(coluna(dlg.modelo(), 1), QStringList{QStringLiteral("D'AGUA MINERAL")});
        filho<QRadioButton>(&dlg, "RadioButton3")->click();
        substitui(busca, QStringLiteral("anha"));
        QTest::keyClick(busca, Qt::Key_Return);
        EXPECT_EQ(coluna(dlg.modelo(), 1), QStringList{QStringLiteral("PICANHA")});
        QTest::keyClick(grade, Qt::Key_Return);
    }, [&] { return dlg.Open(); });
    EXPECT_EQ(r.toInt(), 3);
    EXPECT_EQ(dlg.GetResults(1).toInt(), 3);
    EXPECT_EQ(dlg.GetResults(2).toString(), QStringLiteral("PICANHA"));
    EXPECT_FALSE(dlg.Query.active());

    // Cancelled with Esc in the grid: null, and the last results stay.
    const QVariant cancelado = dentro(&dlg, [&] {
        EXPECT_TRUE(busca->text().isEmpty()) << "the search text is cleared at every show";
        QTest::keyClick(busca, Qt::Key_Escape);
        EXPECT_TRUE(dlg.isVisible()) << "Esc belongs to the grid's menu";
        grade->setFocus();
        QTest::keyClick(grade, Qt::Key_Escape);
    }, [&] { return dlg.Open(); });
    EXPECT_TRUE(cancelado.isNull());
    EXPECT_EQ(dlg.GetResults(2).toString(), QStringLiteral("PICANHA"));
    EXPECT_TRUE(semErros());
}

TEST_F(Pesquisas, ClassicTitleClicksToggleTheOrderAndWithoutSearchThePanelHides)
{
    TF_PesquisaGlobal dlg;
    dlg.Query.setSqlText(QStringLiteral("SELECT * FROM (") + Produtos + QStringLiteral(") WHERE \"Código\" > 1"));
    dlg.WordSearch = false;
    dlg.ResultField = 2;
    auto *grade = filho<QTableView>(&dlg, "DBGrid1");
    const QVariant r = dentro(&dlg, [&] {
        EXPECT_FALSE(filho<QWidget>(&dlg, "Panel1")->isVisible());
        EXPECT_EQ(coluna(dlg.modelo(), 0), (QStringList{"2", "3", "4", "5", "6"}));
        clicaTitulo(grade, 0);
        EXPECT_EQ(coluna(dlg.modelo(), 0), (QStringList{"2", "3", "4", "5", "6"}));
        clicaTitulo(grade, 0);
        EXPECT_EQ(coluna(dlg.modelo(), 0), (QStringList{"6", "5", "4", "3", "2"}));
        QTest::keyClick(grade, Qt::Key_Return);
    }, [&] { return dlg.Open(); });
    EXPECT_EQ(r.toString(), QStringLiteral("costela"));
}

// ---- TF_PesquisaGlobal2 -----------------------------------------------------

TEST_F(Pesquisas, SecondLookupListsContendoFirstAndOneRowDoesNotClose)
{
    TF_PesquisaGlobal2 dlg;
    auto *busca = filho<QLineEdit>(&dlg, "Word_Search");
    auto *grade = filho<QTableView>(&dlg, "DBGrid1");
    const QString comRowid = QStringLiteral("SELECT \"Código\" ROWID_, \"Código\", \"Descrição\", 'x' ROWID FROM (")
                             + Produtos + QStringLiteral(")");
    const QVariant r = dentro(&dlg, [&] {
        EXPECT_EQ(filho<QComboBox>(&dlg, "ComboBox2")->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(filho<QComboBox>(&dlg, "ComboBox1")->count(), 4) << "a ROWID column is listed";
        EXPECT_FALSE(grade->isColumnHidden(3)) << "and shown";
        EXPECT_TRUE(filho<QToolButton>(&dlg, "B_Pesquisa")->isEnabled());
        EXPECT_EQ(dlg.focusWidget(), busca);
        substitui(busca, QStringLiteral("costela"));
        filho<QRadioButton>(&dlg, "RadioMinuscula")->click();
        busca->setFocus();
        QTest::keyClick(busca, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.modelo()->rowCount(), 1);
        EXPECT_EQ(dlg.focusWidget(), grade);
        // F3 searches too; Enter in the grid confirms.
        substitui(busca, QStringLiteral("PICANHA"));
        filho<QRadioButton>(&dlg, "RadioMaiuscula")->click();
        QTest::keyClick(grade, Qt::Key_F3);
        EXPECT_EQ(dlg.modelo()->rowCount(), 2);
        QTest::keyClick(grade, Qt::Key_Down);
        QTest::keyClick(grade, Qt::Key_Return);
    }, [&] { return dlg.Open(comRowid, 3, 3, 1, pgWordSearch); });
    EXPECT_EQ(r.toString(), QStringLiteral("PICANHA"));

    const QVariant plano = dentro(&dlg, [&] {
        EXPECT_FALSE(filho<QWidget>(&dlg, "Panel1")->isVisible());
        QTest::keyClick(grade, Qt::Key_Escape);
    }, [&] { return dlg.Open(Produtos, 1, 2, 1, pgSingle); });
    EXPECT_TRUE(plano.isNull());
    EXPECT_TRUE(semErros());
}

// ---- TF_PesquisaGlobal5Report -----------------------------------------------

namespace {

// Clicks the tick of a row, where the grid draws it.
void clicaMarca(QTableView *grade, int linha)
{
    const QModelIndex i = grade->model()->index(linha, 0);
    QStyleOptionViewItem opcao;
    opcao.initFrom(grade);
    opcao.rect = grade->visualRect(i);
    opcao.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect marca = grade->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcao, grade);
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, marca.center());
}

} // namespace

TEST_F(Pesquisas, MultiSelectionTicksSelectsClearsAndInverts)
{
    TF_PesquisaGlobal5Report dlg;
    auto *grade = filho<QTableView>(&dlg, "cxGrid1");
    auto *modelo = grade->model();
    dlg.parametrosPesquisa.Sql = Selecao;
    dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
    std::unique_ptr<QStringList> r = dentro(&dlg, [&] {
        EXPECT_TRUE(filho<QWidget>(&dlg, "pnlMultiplasSelecao")->isVisible());
        EXPECT_TRUE(filho<QWidget>(&dlg, "pnlAtivo")->isVisible()) << "the statement names ATIVO";
        // Active rows only, the flag column hidden, the tick column untitled.
        EXPECT_EQ(coluna(modelo, 1), (QStringList{"1", "3", "4"}));
        EXPECT_TRUE(grade->isColumnHidden(3));
        EXPECT_TRUE(modelo->headerData(0, Qt::Horizontal).toString().isEmpty());
        EXPECT_EQ(filho<QComboBox>(&dlg, "ComboBox1")->count(), 2);
        EXPECT_EQ(filho<QComboBox>(&dlg, "ComboBox1")->currentText(), QStringLiteral("Descrição"));
        // A click ticks, a second unticks.
        clicaMarca(grade, 1);
        EXPECT_TRUE(dlg.marcado(1));
        clicaMarca(grade, 0);
        clicaMarca(grade, 0);
        EXPECT_FALSE(dlg.marcado(0));
        // Invert, clear, select all: the statement is not run again.
        QSignalSpy reaberturas(modelo, &QAbstractItemModel::modelReset);
        grade->setCurrentIndex(modelo->index(2, 1));
        filho<QToolButton>(&dlg, "b_InverterSelecao")->click();
        EXPECT_TRUE(dlg.marcado(0) && !dlg.marcado(1) && dlg.marcado(2));
        EXPECT_EQ(grade->currentIndex().row(), 2) << "the current row stays";
        filho<QToolButton>(&dlg, "b_DesmarcarTodos")->click();
        EXPECT_FALSE(dlg.marcado(0) || dlg.marcado(1) || dlg.marcado(2));
        filho<QToolButton>(&dlg, "b_SelecionarTodos")->click();
        EXPECT_TRUE(dlg.marcado(0) && dlg.marcado(1) && dlg.marcado(2));
        EXPECT_EQ(reaberturas.count(), 0);
        clicaMarca(grade, 1);
        filho<QToolButton>(&dlg, "B_OK")->click();
    }, [&] { return dlg.Open(); });
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (QStringList{"1", "4"}));
    // The parameters are back at their defaults.
    EXPECT_TRUE(dlg.parametrosPesquisa.Sql.isEmpty());
    EXPECT_FALSE(dlg.parametrosPesquisa.utilizaMultiplasSelecao);
    EXPECT_TRUE(semErros());
}

TEST_F(Pesquisas, MultiSelectionResultRules)
{
    TF_PesquisaGlobal5Report dlg;
    auto *grade = filho<QTableView>(&dlg, "cxGrid1");
    auto *busca = filho<QLineEdit>(&dlg, "Word_Search");
    const auto abreMultipla = [&](std::function<void()> acoes) {
        dlg.parametrosPesquisa.Sql = Selecao;
        dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
        return dentro(&dlg, std::move(acoes), [&] { return dlg.Open(); });
    };

    // Nothing ticked: an empty list.
    auto vazia = abreMultipla([&] { filho<QToolButton>(&dlg, "B_OK")->click(); });
    ASSERT_TRUE(vazia);
    EXPECT_TRUE(vazia->isEmpty());

    // A search that leaves one row confirms it, ticked or not.
    auto uma = abreMultipla([&] {
        substitui(busca, QStringLiteral("costela"));
        QTest::keyClick(busca, Qt::Key_Return);
    });
    ASSERT_TRUE(uma);
    EXPECT_EQ(*uma, QStringList{QStringLiteral("4")});

    // The dialog opens on the last search text, so a text that finds one row
    // confirms it at once, as the search does.
    auto deNovo = abreMultipla({});
    ASSERT_TRUE(deNovo);
    EXPECT_EQ(*deNovo, QStringList{QStringLiteral("4")});

    // A double click adds its row to the ticked ones; a new search had
    // dropped the ticks before.
    busca->clear();
    auto duplo = abreMultipla([&] {
        filho<QToolButton>(&dlg, "b_SelecionarTodos")->click();
        QTest::keyClick(busca, Qt::Key_F3);
        EXPECT_FALSE(dlg.marcado(0)) << "a new search clears every tick";
        clicaMarca(grade, 0);
        EXPECT_TRUE(dlg.marcado(0));
        const QRect linha = grade->visualRect(grade->model()->index(2, 2));
        // The row is picked, then double-clicked.
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, linha.center());
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, linha.center());
    });
    ASSERT_TRUE(duplo);
    EXPECT_EQ(*duplo, (QStringList{"1", "4"}));

    // Cancel: no list, and the next Open starts from the defaults.
    auto cancelada = abreMultipla([&] { QTest::keyClick(grade, Qt::Key_Escape); });
    EXPECT_FALSE(cancelada);
    EXPECT_TRUE(dlg.parametrosPesquisa.Sql.isEmpty());
}

TEST_F(Pesquisas, ActiveFilterPaintsInactiveRowsRed)
{
    TF_PesquisaGlobal5Report dlg;
    auto *grade = filho<QTableView>(&dlg, "cxGrid1");
    auto *ativos = filho<QCheckBox>(&dlg, "chkAtivos");
    auto *inativos = filho<QCheckBox>(&dlg, "chkInativos");
    dlg.parametrosPesquisa.Sql = Selecao;
    // In single mode SEL is a column like any other: the key is the second.
    dlg.parametrosPesquisa.ResultField = 2;
    QStringList mensagens;
    auto r = dentro(&dlg, [&] {
        EXPECT_TRUE(ativos->isChecked());
        EXPECT_FALSE(inativos->isChecked());
        EXPECT_FALSE(filho<QWidget>(&dlg, "pnlMultiplasSelecao")->isVisible());
        // Single mode: no tick column in sight, the caller's columns shown.
        EXPECT_EQ(coluna(grade->model(), 1), (QStringList{"1", "3", "4"}));
        // Inactive only.
        QTest::mouseClick(inativos, Qt::LeftButton);
        QTest::mouseClick(ativos, Qt::LeftButton);
        EXPECT_EQ(coluna(grade->model(), 1), (QStringList{"2", "5"}));
        // Neither: a message, and the list stays.
        mensagens = test::whileModalsAbove(
            &dlg, [&] { QTest::mouseClick(inativos, Qt::LeftButton); }, test::closeWindow);
        EXPECT_EQ(coluna(grade->model(), 1), (QStringList{"2", "5"}));
        // Both: every row, the inactive ones in red.
        QTest::mouseClick(ativos, Qt::LeftButton);
        QTest::mouseClick(inativos, Qt::LeftButton);
        EXPECT_EQ(coluna(grade->model(), 1), (QStringList{"1", "2", "3", "4", "5"}));
        for (int i = 0; i < 5; ++i) {
            const QVariant cor = grade->model()->index(i, 2).data(Qt::ForegroundRole);
            const bool inativo = i == 1 || i == 4;
            EXPECT_EQ(cor.isValid() && cor.value<QColor>() == QColor(Qt::red), inativo) << i;
        }
        grade->setCurrentIndex(grade->model()->index(3, 1));
        QTest::keyClick(grade, Qt::Key_Return);
    }, [&] { return dlg.Open(); });
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !")});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, QStringList{QStringLiteral("4")});

    // A statement without the flag: no boxes, nothing red; an empty result
    // confirmed gives one empty key.
    dlg.parametrosPesquisa.Sql = Produtos;
    auto semFlag = dentro(&dlg, [&] {
        EXPECT_FALSE(filho<QWidget>(&dlg, "pnlAtivo")->isVisible());
        EXPECT_EQ(grade->model()->rowCount(), 5);
        auto *busca = filho<QLineEdit>(&dlg, "Word_Search");
        substitui(busca, QStringLiteral("nada disso"));
        QTest::keyClick(busca, Qt::Key_F3);
        EXPECT_EQ(grade->model()->rowCount(), 0);
        filho<QToolButton>(&dlg, "B_OK")->click();
    }, [&] { return dlg.Open(); });
    ASSERT_TRUE(semFlag);
    EXPECT_EQ(*semFlag, QStringList{QString()});
    EXPECT_TRUE(semErros());
}

// A statement the dialog cannot list: Open gives no list and shows no window,
// not even a message.
struct ComandoSemLista
{
    const char *nome;
    QString sql;
};

void PrintTo(const ComandoSemLista &c, std::ostream *os)
{
    *os << c.nome;
}

class RefusedStatement : public Pesquisas, public ::testing::WithParamInterface<ComandoSemLista>
{
};

TEST_P(RefusedStatement, OpensNoListAndNoWindow)
{
    TF_PesquisaGlobal5Report dlg;
    dlg.parametrosPesquisa.Sql = GetParam().sql;
    decltype(dlg.Open()) lista;
    const QStringList janelas = test::whileModals([&] { lista = dlg.Open(); }, test::closeWindow);
    EXPECT_FALSE(lista);
    EXPECT_TRUE(janelas.isEmpty()) << janelas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(semErros());
}

INSTANTIATE_TEST_SUITE_P(
    Report, RefusedStatement,
    ::testing::Values(
        // More columns than the grid has room for.
        ComandoSemLista{"too_many_columns",
                        QStringLiteral("SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J FROM DUAL")},
        ComandoSemLista{"unknown_table", QStringLiteral("SELECT NADA FROM VELOR.NAO_EXISTE")}),
    nomeDaLinha<ComandoSemLista>);

TEST_F(Pesquisas, DialogsFitTheirContents)
{
    TF_PesquisaGlobal classico;
    classico.Query.setSqlText(ProdutosComParametro);
    dentro(&classico, [&] { test::expectFitsItsContents(&classico, QStringLiteral("F_PesquisaGlobal")); },
           [&] { return classico.Open(); });
    TF_PesquisaGlobal2 segundo;
    dentro(&segundo, [&] { test::expectFitsItsContents(&segundo, QStringLiteral("F_PesquisaGlobal2")); },
           [&] { return segundo.Open(Produtos, 1, 2, 1, pgWordSearch); });
    TF_PesquisaGlobal5Report multipla;
    multipla.parametrosPesquisa.Sql = Selecao;
    multipla.parametrosPesquisa.utilizaMultiplasSelecao = true;
    dentro(&multipla, [&] {
        filho<QCheckBox>(&multipla, "chkInativos")->click();
        auto *grade = filho<QTableView>(&multipla, "cxGrid1");
        EXPECT_EQ(grade->verticalHeader()->count(), grade->model()->rowCount());
        test::expectFitsItsContents(&multipla, QStringLiteral("F_PesquisaGlobal5Report"));
    }, [&] { return multipla.Open(); });
}
