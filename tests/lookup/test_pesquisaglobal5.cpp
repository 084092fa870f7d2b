// The single-selection lookup dialog on the embedded server, driven with real
// keys and clicks inside its modal loop.
#include "lookup_fixture.h"

#include "romaneio/data/database.h"
#include "romaneio/data/query.h"
#include "romaneio/lookup/query_model.h"
#include "romaneio/lookup/tf_pesquisaglobal5.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace romaneio;
using namespace romaneio::lookup;
using namespace lookuptest;

namespace {

// 100,000 rows: the digits five times over.
QString cemMilLinhas()
{
    // Each copy of the digits supplies one decimal place, so the cross join yields every value
    // from 0 to 99999 once: 1, 2, 3, 4 and 5 from A to E give 12345. There is no ORDER BY, so a
    // test must not count on which row comes first.
    return QStringLiteral("SELECT A.N * 10000 + B.N * 1000 + C.N * 100 + D.N * 10 + E.N \"Código\" FROM ")
           + Digitos + QStringLiteral(" A, ") + Digitos + QStringLiteral(" B, ") + Digitos
           + QStringLiteral(" C, ") + Digitos + QStringLiteral(" D, ") + Digitos + QStringLiteral(" E");
}

// Holds one dialog for the whole test, so a test can open it more than once and see what it
// remembers. The parameterized classes further down derive from this one to share its helpers.
class PesquisaGlobal5 : public TesteDePesquisa
{
protected:
    void SetUp() override
    {
        // The base class goes first, so that its setup is in place before the dialog is built.
        TesteDePesquisa::SetUp();
        dlg = std::make_unique<TF_PesquisaGlobal5>();
    }

    void TearDown() override
    {
        // The dialog is destroyed before the base class tears down, the reverse of SetUp, so it
        // does not outlive what the base class prepared.
        dlg.reset();
        TesteDePesquisa::TearDown();
    }

    // Opens the dialog and runs acoes inside its modal loop (see dentro).
    QVariant abre(const QString &sql, const std::function<void()> &acoes, int resultField = 1,
                  int defaultField = 2, int defaultOperator = 3, pgStyle estilo = pgWordSearch,
                  const QString &orderField = QString())
    {
        // Returns what Open returned and lets its exceptions through, which some tests rely on.
        // Fields and operators count from 1: the defaults return the first column, search in the
        // second and choose the third operator.
        return dentro(dlg.get(), acoes,
                      [&] { return dlg->Open(sql, resultField, defaultField, defaultOperator, estilo, orderField); });
    }

    // The helpers find the controls by object name, so renaming a control in the dialog breaks
    // these tests even when its behaviour stays the same.
    QLineEdit *busca() { return filho<QLineEdit>(dlg.get(), "Word_Search"); }
    QTableView *grade() { return filho<QTableView>(dlg.get(), "DBGrid1"); }
    QComboBox *colunas() { return filho<QComboBox>(dlg.get(), "ComboBox1"); }
    QComboBox *predicados() { return filho<QComboBox>(dlg.get(), "ComboBox2"); }

    // Types a search text over the previous one and presses Enter in the box.
    void pesquisa(const QString &texto)
    {
        substitui(busca(), texto);
        QTest::keyClick(busca(), Qt::Key_Return);
    }

    // Reads from the model with indexes that count from 0, unlike the resultField and defaultField
    // given to Open. Column 0 here is resultField 1.
    QVariant celula(int linha, int coluna) const
    {
        return dlg->modelo()->value(linha, coluna);
    }

    std::unique_ptr<TF_PesquisaGlobal5> dlg;
};

TEST_F(PesquisaGlobal5, AbreComOPainelDePesquisaEAsEscolhasDoChamador)
{
    // The actions choose nothing and leave the dialog open, so the null result below stands for a
    // dialog that ended without a confirmed row.
    const QVariant r = abre(Produtos, [this] {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Pesquisa "));
        // Tag tells the two styles apart: 1 with the search panel, 0 for pgSingle.
        EXPECT_EQ(dlg->Tag(), 1);
        EXPECT_TRUE(filho<QWidget>(dlg.get(), "Panel1")->isVisible());
        EXPECT_TRUE(filho<QToolButton>(dlg.get(), "B_Localiza")->isVisible());
        EXPECT_EQ(colunas()->count(), 2);
        EXPECT_EQ(colunas()->currentText(), QStringLiteral("Descrição"));
        // "Iniciado" comes first in this dialog, so 3 is "Contendo".
        EXPECT_EQ(predicados()->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(dlg->focusWidget(), busca());
        // The whole statement is listed before any search.
        EXPECT_EQ(dlg->modelo()->rowCount(), 6);
        // Six rows fit in the first read, so nothing is left to fetch and rowCount is the full
        // size of the list. With a large result that count would cover just the rows read so far.
        EXPECT_TRUE(dlg->modelo()->allFetched());
        EXPECT_EQ(grade()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
    });
    EXPECT_TRUE(r.isNull());
    EXPECT_TRUE(semErros());
}

TEST_F(PesquisaGlobal5, UmaLinhaEncontradaConfirmaERetornaSeuValor)
{
    const QVariant r = abre(Produtos, [this] {
        // The text is in small letters and the name in capitals, and no radio button was touched,
        // so the mode a new dialog starts in has to ignore this difference. One row found is
        // enough to confirm and close, with no key pressed in the grid.
        pesquisa(QStringLiteral("maturada"));
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_EQ(r.toInt(), 1);
    EXPECT_TRUE(semErros());
}

TEST_F(PesquisaGlobal5, DuasLinhasDeixamOCursorNaPrimeiraEOFocoNaBusca)
{
    const QVariant r = abre(Produtos, [this] {
        // Moving the focus away and back makes the search start with the box focused by an
        // explicit step, so the later focus check does not depend on how the dialog opened.
        grade()->setFocus();
        busca()->setFocus();
        pesquisa(QStringLiteral("picanha"));
        ASSERT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->modelo()->rowCount(), 2);
        EXPECT_EQ(grade()->currentIndex().row(), 0);
        // The action ended at the count, before the move to the grid.
        EXPECT_EQ(dlg->focusWidget(), busca());
        // The search left the cursor on row 0, which is code 1. One step down reaches code 3, so
        // the value returned shows that the grid's current row is used and not the first row
        // found.
        QTest::keyClick(grade(), Qt::Key_Down);
        EXPECT_EQ(grade()->currentIndex().row(), 1);
        QTest::keyClick(grade(), Qt::Key_Return);
    });
    EXPECT_EQ(r.toInt(), 3);
    EXPECT_TRUE(semErros());
}

TEST_F(PesquisaGlobal5, NenhumaLinhaMostraAGradeVaziaESemMensagem)
{
    const QVariant r = abre(Produtos, [this] {
        pesquisa(QStringLiteral("alcatra"));
        ASSERT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->modelo()->rowCount(), 0);
        // A message box would have become the active modal widget, so finding the dialog itself
        // here shows that the empty result was not announced.
        EXPECT_EQ(QApplication::activeModalWidget(), dlg.get());
        // Nothing to pick in the grid: the focus stays in the search box.
        EXPECT_EQ(dlg->focusWidget(), busca());
        // OK with no row in the grid closes the dialog and gives the same null as a cancel.
        filho<QToolButton>(dlg.get(), "B_OK")->click();
    });
    EXPECT_TRUE(r.isNull());
    EXPECT_TRUE(semErros());
}

// What is typed after a search that found nothing is the next search: the
// keys go where the focus is, and it never left the box.
TEST_F(PesquisaGlobal5, DepoisDeUmaBuscaVaziaODigitadoEANovaBusca)
{
    QString textoDepois;
    const QVariant r = abre(Produtos, [&] {
        pesquisa(QStringLiteral("zzz"));
        ASSERT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->modelo()->rowCount(), 0);
        // The keys go to whichever widget has the focus and not straight to the box. If the search
        // had moved the focus to the grid, the box would still read "zzz" and the test would fail.
        digita(dlg->focusWidget(), QStringLiteral("maturada"));
        textoDepois = busca()->text();
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_EQ(textoDepois, QStringLiteral("maturada")) << "the box's text was selected, so typing replaced it";
    EXPECT_EQ(r.toInt(), 1);
    EXPECT_TRUE(semErros());
}

// One way of leaving the dialog without a choice. The function gets the dialog as an argument
// because the table is built before any fixture exists.
struct CasoFecha
{
    const char *nome;
    std::function<void(TF_PesquisaGlobal5 &)> fecha;
};

// A row prints as its name: gtest would print the struct's bytes, addresses
// included, into the names CTest lists.
void PrintTo(const CasoFecha &c, std::ostream *os)
{
    *os << c.nome;
}

// PesquisaGlobal5 is a plain fixture, so the parameter is added through WithParamInterface. That
// allows TEST_P here while the TEST_F tests keep using the base class.
class FechaSemEscolha : public PesquisaGlobal5, public ::testing::WithParamInterface<CasoFecha>
{
};

TEST_P(FechaSemEscolha, RetornaNulo)
{
    const QVariant r = abre(Produtos, [this] {
        // Puts the cursor on a real row first. Without it a null result would prove little; with
        // it, the null shows that leaving this way ignores the current row.
        grade()->setCurrentIndex(dlg->modelo()->index(2, 1));
        GetParam().fecha(*dlg);
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_TRUE(r.isNull());
    // Once the dialog has closed the model holds no rows. A test that wants a row count has to
    // read it while the dialog is still visible.
    EXPECT_FALSE(dlg->modelo()->rowCount());
}

// Escape is tried in the box and in the grid because each could treat the key in its own way. The
// menu item is triggered directly, without opening the menu, and close() stands for the window's
// own close button.
INSTANTIATE_TEST_SUITE_P(
    Modos, FechaSemEscolha,
    ::testing::Values(
        CasoFecha{"esc_na_busca", [](TF_PesquisaGlobal5 &d) {
                      QTest::keyClick(filho<QLineEdit>(&d, "Word_Search"), Qt::Key_Escape);
                  }},
        CasoFecha{"esc_na_grade", [](TF_PesquisaGlobal5 &d) {
                      QTest::keyClick(filho<QTableView>(&d, "DBGrid1"), Qt::Key_Escape);
                  }},
        CasoFecha{"botao_cancela", [](TF_PesquisaGlobal5 &d) {
                      QTest::mouseClick(filho<QToolButton>(&d, "B_Cancela"), Qt::LeftButton);
                  }},
        CasoFecha{"item_cancela", [](TF_PesquisaGlobal5 &d) {
                      filho<QAction>(&d, "Cancela1")->trigger();
                  }},
        CasoFecha{"fechar_janela", [](TF_PesquisaGlobal5 &d) { d.close(); }}),
    nomeDaLinha<CasoFecha>);

// One way of confirming the current row. The grid is passed along with the dialog because several
// ways act on it directly.
struct CasoConfirma
{
    const char *nome;
    std::function<void(TF_PesquisaGlobal5 &, QTableView *)> confirma;
};

void PrintTo(const CasoConfirma &c, std::ostream *os)
{
    *os << c.nome;
}

class ConfirmaLinhaAtual : public PesquisaGlobal5, public ::testing::WithParamInterface<CasoConfirma>
{
};

TEST_P(ConfirmaLinhaAtual, RetornaAColunaPedida)
{
    const QVariant r = abre(
        Produtos,
        [this] {
            // The current cell is in column 0 while the call asks for resultField 2. "PICANHA"
            // therefore shows that the returned column comes from the argument and not from the
            // cell under the cursor.
            grade()->setCurrentIndex(dlg->modelo()->index(2, 0));
            GetParam().confirma(*dlg, grade());
        },
        2);
    EXPECT_EQ(r.toString(), QStringLiteral("PICANHA"));
}

// Enter confirms from the grid and also from the operator list; in the search box the same key
// runs a search instead.
INSTANTIATE_TEST_SUITE_P(
    Modos, ConfirmaLinhaAtual,
    ::testing::Values(
        CasoConfirma{"botao_ok", [](TF_PesquisaGlobal5 &d, QTableView *) {
                         QTest::mouseClick(filho<QToolButton>(&d, "B_OK"), Qt::LeftButton);
                     }},
        CasoConfirma{"enter_na_grade", [](TF_PesquisaGlobal5 &, QTableView *g) { QTest::keyClick(g, Qt::Key_Enter); }},
        CasoConfirma{"enter_na_lista", [](TF_PesquisaGlobal5 &d, QTableView *) {
                         QTest::keyClick(filho<QComboBox>(&d, "ComboBox2"), Qt::Key_Return);
                     }},
        CasoConfirma{"duplo_clique", [](TF_PesquisaGlobal5 &, QTableView *g) {
                         // visualRect gives viewport coordinates, so the mouse events go to the
                         // viewport and not to the grid. A plain click comes before the double
                         // click, as with a real mouse.
                         const QRect r = g->visualRect(g->model()->index(2, 0));
                         QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
                         QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
                     }}),
    nomeDaLinha<CasoConfirma>);

TEST_F(PesquisaGlobal5, ConfirmarLinhaComColunaNulaRetornaNulo)
{
    const QVariant r = abre(
        Produtos,
        [this] {
            // Row 4 is the product without a description. Its null value comes back as it is, so
            // from the result alone a caller asking for this column cannot tell a confirmed row
            // from a cancelled dialog.
            grade()->setCurrentIndex(dlg->modelo()->index(4, 0));
            filho<QToolButton>(dlg.get(), "B_OK")->click();
        },
        2);
    EXPECT_TRUE(r.isNull());
}

// What the user types reaches the database as data inside one literal.
struct CasoBusca
{
    const char *nome;
    QString texto;
    const char *modo;       // radio button to check
    QString operador;
    int linhas;             // rows found; 1 closes the dialog
    int codigo;             // the value returned when one row is found
};

void PrintTo(const CasoBusca &c, std::ostream *os)
{
    *os << c.nome;
}

class TextoDeBusca : public PesquisaGlobal5, public ::testing::WithParamInterface<CasoBusca>
{
};

TEST_P(TextoDeBusca, EncontraAsLinhasCertasSemQuebrarOComando)
{
    const CasoBusca &c = GetParam();
    // Starts at -1, a value no search can give, so the comparison below fails if the actions never
    // ran.
    int encontradas = -1;
    const QVariant r = abre(Produtos, [&] {
        filho<QRadioButton>(dlg.get(), c.modo)->click();
        predicados()->setCurrentText(c.operador);
        pesquisa(c.texto);
        // A single hit closes the dialog and empties the model, so the count can no longer be read
        // from it. A closed dialog is taken as one row found.
        encontradas = dlg->isVisible() ? dlg->modelo()->rowCount() : 1;
    });
    EXPECT_TRUE(semErros());
    EXPECT_EQ(encontradas, c.linhas);
    // Just the single hit confirms by itself. With none or several rows the dialog stays open and
    // ends without a choice, so the result is null.
    if (c.linhas == 1)
        EXPECT_EQ(r.toInt(), c.codigo);
    else
        EXPECT_TRUE(r.isNull());
}

// The rows count on the six products. "COSTELA" in the lower mode becomes costela and equals the
// name of code 6, while "ação" in the identical mode finds nothing because that name is in
// capitals. The text ' OR '1'='1 is searched for as it stands and matches no description.
INSTANTIATE_TEST_SUITE_P(
    Casos, TextoDeBusca,
    ::testing::Values(
        CasoBusca{"apostrofo", QStringLiteral("D'AGUA"), "RadioMaiuscula", QStringLiteral("Contendo"), 1, 2},
        CasoBusca{"injecao", QStringLiteral("' OR '1'='1"), "RadioMaiuscula", QStringLiteral("Contendo"), 0, 0},
        CasoBusca{"injecao_igual", QStringLiteral("x' OR 'a'='a"), "RadioIdentico", QStringLiteral("="), 0, 0},
        CasoBusca{"comentario", QStringLiteral("PICANHA' --"), "RadioIdentico", QStringLiteral("="), 0, 0},
        // % is a wildcard of LIKE: every row with a description, the null one left out.
        CasoBusca{"porcento", QStringLiteral("%"), "RadioMaiuscula", QStringLiteral("Contendo"), 5, 0},
        CasoBusca{"vazio_contendo", QString(), "RadioIdentico", QStringLiteral("Contendo"), 5, 0},
        // Upper-cased like the server does it, accents included.
        CasoBusca{"acao_maiusculas", QStringLiteral("ação"), "RadioMaiuscula", QStringLiteral("Iniciado"), 1, 4},
        CasoBusca{"acao_identico", QStringLiteral("ação"), "RadioIdentico", QStringLiteral("Contendo"), 0, 0},
        CasoBusca{"minusculas", QStringLiteral("COSTELA"), "RadioMinuscula", QStringLiteral("="), 1, 6},
        CasoBusca{"identico_exato", QStringLiteral("costela"), "RadioIdentico", QStringLiteral("="), 1, 6},
        CasoBusca{"finalizado", QStringLiteral("graças"), "RadioMaiuscula", QStringLiteral("Finalizado"), 1, 4},
        // A colon inside the literal declares no parameter.
        CasoBusca{"dois_pontos", QStringLiteral("a:b"), "RadioMaiuscula", QStringLiteral("Contendo"), 0, 0}),
    nomeDaLinha<CasoBusca>);

// Marker comments typed into the search stay inside the literal: later
// searches and sorts still build a sound statement.
TEST_F(PesquisaGlobal5, MarcadoresDigitadosNaoQuebramPesquisasSeguintes)
{
    abre(Produtos, [this] {
        // The identical mode keeps the typed markers in the exact spelling the program looks for.
        // In the upper mode they would change case and no longer match, and the test would prove
        // nothing.
        filho<QRadioButton>(dlg.get(), "RadioIdentico")->click();
        pesquisa(QStringLiteral("/* Clausula WHERE */ x /* Clausula ORDER BY */"));
        EXPECT_EQ(dlg->modelo()->rowCount(), 0);
        // Sorting rewrites the statement while the typed markers are still in its WHERE line.
        // Taking one of them for a real marker would cut the statement in the wrong place.
        clicaTitulo(grade(), 1);
        EXPECT_EQ(dlg->modelo()->rowCount(), 0);
        pesquisa(QStringLiteral("PICANHA"));
        ASSERT_EQ(dlg->modelo()->rowCount(), 2);
        // PICANHA (3) comes before PICANHA MATURADA (1), the order by description. The sort
        // clicked during the empty search has therefore survived the next one.
        EXPECT_EQ(celula(0, 0).toInt(), 3);
        EXPECT_EQ(celula(1, 0).toInt(), 1);
    });
    EXPECT_TRUE(semErros());
}

TEST_F(PesquisaGlobal5, F3PesquisaMesmoComOBotaoDesabilitado)
{
    const QVariant r = abre(Produtos, [this] {
        // An empty box disables the button, yet the key still searches. The empty text becomes
        // LIKE '%%', which leaves out the row with no description: 5 rows of the 6.
        busca()->clear();
        EXPECT_FALSE(filho<QToolButton>(dlg.get(), "B_Localiza")->isEnabled());
        predicados()->setCurrentText(QStringLiteral("Contendo"));
        QTest::keyClick(grade(), Qt::Key_F3);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->modelo()->rowCount(), 5);
        QTest::keyClicks(busca(), QStringLiteral("x"));
        EXPECT_TRUE(filho<QToolButton>(dlg.get(), "B_Localiza")->isEnabled());
    });
    EXPECT_TRUE(r.isNull());
    EXPECT_TRUE(semErros());
}

TEST_F(PesquisaGlobal5, MenusDeContextoComSeusAtalhos)
{
    auto *menu1 = filho<QMenu>(dlg.get(), "PopupMenu1");
    auto *menu2 = filho<QMenu>(dlg.get(), "PopupMenu2");
    // Fatal, because the menus are dereferenced right after. They exist from construction, so the
    // dialog need not be open here.
    ASSERT_TRUE(menu1 && menu2);
    QStringList itens;
    // Builds one "text|shortcut" entry per item, with "-" for a separator, so a single comparison
    // covers the order, the captions and the keys.
    for (QAction *a : menu1->actions())
        itens << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('|') + a->shortcut().toString());
    EXPECT_EQ(itens, (QStringList{QStringLiteral("&Localizar|F3"), QStringLiteral("-"), QStringLiteral("OK|Return"),
                                  QStringLiteral("Cancela|Esc")}));
    ASSERT_EQ(menu2->actions().size(), 1);
    EXPECT_EQ(menu2->actions().at(0)->text(), QStringLiteral("Localizar"));
    EXPECT_EQ(menu2->actions().at(0)->shortcut(), QKeySequence(Qt::Key_Return));
}

// Enter in an open menu picks the highlighted item, not the item whose
// shortcut is Enter.
TEST_F(PesquisaGlobal5, EnterNoMenuAbertoEscolheOItemMarcado)
{
    const QVariant r = abre(Produtos, [this] {
        auto *menu = filho<QMenu>(dlg.get(), "PopupMenu1");
        // popup returns at once, whereas exec would block in a loop of its own and the following
        // steps would not run. The short wait lets the menu appear before it receives keys.
        menu->popup(dlg->mapToGlobal(QPoint(40, 40)));
        QTest::qWait(20);
        menu->setActiveAction(filho<QAction>(dlg.get(), "Cancela1"));
        // With the cursor on row 2, taking Enter as the shortcut of OK would return code 3. The
        // null result shows that the highlighted Cancela1 ran instead.
        grade()->setCurrentIndex(dlg->modelo()->index(2, 0));
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_TRUE(r.isNull());
}

TEST_F(PesquisaGlobal5, ColunaRowidFicaOcultaMasContaNasPosicoes)
{
    // The column is called "RowId" in mixed case and holds plain text, so it has to be recognised
    // by its name, whatever its case, and not by its type.
    const QString sql = QStringLiteral(
        "SELECT 'AAAx1' \"RowId\", 10 \"Código\", 'FRALDINHA' \"Descrição\" FROM DUAL UNION ALL "
        "SELECT 'AAAx2', 20, 'MAMINHA' FROM DUAL");
    const QVariant r = abre(
        sql,
        [this] {
            EXPECT_TRUE(grade()->isColumnHidden(0));
            EXPECT_FALSE(grade()->isColumnHidden(1));
            // The list offers the two visible columns while the result has three, so an index in
            // the list is not the column's position in the query. The defaultField of 3 has to be
            // translated: it selects the second entry.
            EXPECT_EQ(colunas()->count(), 2);
            EXPECT_EQ(colunas()->findText(QStringLiteral("RowId")), -1);
            // DefaultField 3 counts the ROWID column: it is "Descrição".
            EXPECT_EQ(colunas()->currentText(), QStringLiteral("Descrição"));
            pesquisa(QStringLiteral("maminha"));
        },
        1, 3);
    // resultField 1 is the hidden column, so a caller can get a row's key without showing it.
    EXPECT_EQ(r.toString(), QStringLiteral("AAAx2"));
    EXPECT_TRUE(semErros());
}

TEST_F(PesquisaGlobal5, RowidDeUmaTabelaDoServidorVoltaComoChave)
{
    data::Query q;
    q.setSqlText(QStringLiteral("SELECT MIN(CODIGO_EMPRESA) FROM VELOR_FIS.EMPRESA"));
    q.open();
    // The expected value is read before the query is closed, since the fields belong to the open
    // result.
    const QVariant menor = q.field(0).asVariant();
    q.close();
    const QVariant r = abre(
        QStringLiteral("SELECT ROWID, CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\" "
                       "FROM VELOR_FIS.EMPRESA"),
        [this] {
            EXPECT_TRUE(grade()->isColumnHidden(0));
            // The dialog opens sorted by "Código" with the cursor on the first row, so confirming
            // at once has to return the lowest code. Both sides are compared as doubles, so the
            // numeric type each query delivers does not matter.
            filho<QToolButton>(dlg.get(), "B_OK")->click();
        },
        2, 2, 3, pgWordSearch, QStringLiteral("Código"));
    EXPECT_EQ(r.toDouble(), menor.toDouble());
}

TEST_F(PesquisaGlobal5, OrdenacaoPeloTituloEPesquisaSeConservam)
{
    abre(Produtos, [&] {
        // The letter r is in three names, and before a title is clicked the first row is code 1.
        // After sorting by name that row comes last, so the two listings cannot be confused.
        pesquisa(QStringLiteral("r"));
        ASSERT_EQ(dlg->modelo()->rowCount(), 3);
        EXPECT_EQ(celula(0, 0).toInt(), 1);
        clicaTitulo(grade(), 1);
        // The filter stays, now by name: AÇÃO..., D'AGUA..., PICANHA MATURADA.
        ASSERT_EQ(dlg->modelo()->rowCount(), 3);
        EXPECT_EQ(celula(0, 0).toInt(), 4);
        EXPECT_EQ(celula(1, 0).toInt(), 2);
        EXPECT_EQ(celula(2, 0).toInt(), 1);
        // A later search keeps the order: D'AGUA..., PICANHA, PICANHA MATURADA.
        pesquisa(QStringLiteral("i"));
        ASSERT_EQ(dlg->modelo()->rowCount(), 3);
        EXPECT_EQ(celula(0, 0).toInt(), 2);
        EXPECT_EQ(celula(1, 0).toInt(), 3);
        EXPECT_EQ(celula(2, 0).toInt(), 1);
        // Reads the statement as it was last sent. After two searches and a sort each marker must
        // still be there once; a second copy would mislead the next replacement.
        const QStringList sql = dlg->modelo()->query().sql();
        EXPECT_EQ(sql.filter(QStringLiteral("/* Clausula WHERE */")).size(), 1);
        EXPECT_EQ(sql.filter(QStringLiteral("/* Clausula ORDER BY */")).size(), 1);
    });
    EXPECT_TRUE(semErros());
}

TEST_F(PesquisaGlobal5, OrdemInicialSubstituidaPorCliqueNoTitulo)
{
    abre(
        Produtos,
        [this] {
            // By description: small letters sort after capitals, so costela
            // is last and AÇÃO... is the first name.
            EXPECT_EQ(celula(5, 0).toInt(), 6);
            // Code 1 right before code 6 at the end also places the row without a description: it
            // sorts ahead of the names here, not after them.
            EXPECT_EQ(celula(4, 0).toInt(), 1);
            clicaTitulo(grade(), 0);
            // Six codes in rising order show that the click replaced the initial order. Had the
            // code been added after the description, the rows would still follow the names.
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(celula(i, 0).toInt(), i + 1);
        },
        1, 2, 3, pgWordSearch, QStringLiteral(" Descrição "));
    EXPECT_TRUE(semErros());
}

TEST_F(PesquisaGlobal5, EstiloSimplesSemPainelDePesquisa)
{
    const QVariant r = abre(
        Produtos,
        [this] {
            EXPECT_EQ(dlg->Tag(), 0);
            EXPECT_FALSE(filho<QWidget>(dlg.get(), "Panel1")->isVisible());
            EXPECT_FALSE(filho<QToolButton>(dlg.get(), "B_Localiza")->isVisible());
            EXPECT_FALSE(filho<QAction>(dlg.get(), "Pesquisar1")->isEnabled());
            EXPECT_EQ(dlg->focusWidget(), grade());
            QTest::keyClick(grade(), Qt::Key_F3);
            // Six rows show that F3 ran nothing. Even a search with an empty text would have
            // dropped the row without a description and left five.
            EXPECT_EQ(dlg->modelo()->rowCount(), 6);
            // The cursor starts on row 0, so one step down gives code 2, whose second column is
            // the text expected below.
            QTest::keyClick(grade(), Qt::Key_Down);
            QTest::keyClick(grade(), Qt::Key_Return);
        },
        2, 2, 3, pgSingle);
    EXPECT_EQ(r.toString(), QStringLiteral("D'AGUA MINERAL"));
}

TEST_F(PesquisaGlobal5, ReaberturaGuardaTextoEModoMasNaoOFiltro)
{
    abre(Produtos, [this] {
        filho<QRadioButton>(dlg.get(), "RadioIdentico")->click();
        // Two rows match, so the dialog stays open and this first use ends without a choice.
        pesquisa(QStringLiteral("PICANHA"));
        EXPECT_EQ(dlg->modelo()->rowCount(), 2);
    });
    abre(Produtos, [this] {
        EXPECT_EQ(busca()->text(), QStringLiteral("PICANHA"));
        // The remembered text is also selected, so the user can search for it again with Enter or
        // type over it.
        EXPECT_EQ(busca()->selectedText(), QStringLiteral("PICANHA"));
        EXPECT_TRUE(filho<QRadioButton>(dlg.get(), "RadioIdentico")->isChecked());
        EXPECT_TRUE(filho<QToolButton>(dlg.get(), "B_Localiza")->isEnabled());
        // All six rows are listed although the text is still in the box: a kept text is not
        // applied until the user searches.
        EXPECT_EQ(dlg->modelo()->rowCount(), 6);
        // Typing replaces the selected text.
        digita(busca(), QStringLiteral("costela"));
        EXPECT_EQ(busca()->text(), QStringLiteral("costela"));
    });
}

TEST_F(PesquisaGlobal5, ComandoRejeitadoSaiDoOpenSemMostrarODialogo)
{
    // Open is called directly, since no modal loop is expected to start. Had a window appeared, it
    // would have been closed and recorded, so the test could not hang and the list would not be
    // empty.
    const QStringList mostradas = test::whileModals(
        [this] {
            EXPECT_THROW(
                dlg->Open(QStringLiteral("SELECT * FROM TABELA_QUE_NAO_EXISTE"), 1, 1, 3, pgWordSearch, QString()),
                data::DatabaseError);
        },
        test::closeWindow);
    EXPECT_TRUE(mostradas.isEmpty()) << mostradas.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PesquisaGlobal5, ResultFieldAlemDasColunasFalhaDepoisDeFechar)
{
    // The query has two columns and the call asks for the third. The column is read after OK has
    // closed the dialog, so the mistake surfaces as an exception out of Open and not while the
    // listing is built.
    EXPECT_THROW(abre(Produtos, [this] { filho<QToolButton>(dlg.get(), "B_OK")->click(); }, 3),
                 std::out_of_range);
    EXPECT_FALSE(dlg->isVisible());
    // Cancelling does not read the column at all.
    EXPECT_NO_THROW(abre(Produtos, [this] { dlg->reject(); }, 3));
}

TEST_F(PesquisaGlobal5, DefaultFieldForaDasColunasNaoEscolheColuna)
{
    abre(
        Produtos,
        [this] {
            // A position beyond the columns is accepted and leaves the list without a selection.
            // Once a column is picked by hand, searching works as usual.
            EXPECT_EQ(colunas()->currentIndex(), -1);
            EXPECT_EQ(colunas()->currentText(), QString());
            colunas()->setCurrentIndex(1);
            pesquisa(QStringLiteral("picanha"));
            EXPECT_EQ(dlg->modelo()->rowCount(), 2);
            // A null override cursor means that a wait cursor set during the search has been taken
            // back; one left behind would stay over the whole application.
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        },
        1, 9);
    EXPECT_TRUE(semErros());
}

// The last of 1,000 rows holds a date the server cannot read; opening reads
// only the first rows, a search over the whole list meets it.
TEST_F(PesquisaGlobal5, PesquisaRejeitadaDeixaAGradeVaziaAteAProxima)
{
    if (romaneio::test::backend() == romaneio::test::Backend::Odbc)
        GTEST_SKIP() << "the SQLite ODBC driver reads a result whole when it runs the statement: the late row's "
                        "error fails the first listing instead of the search";
    // Three digits give the codes 0 to 999, and DECODE hands 'xx' to TO_DATE just for 999, that is
    // when A, B and C are all 9. The other rows get a valid date.
    const QString sql = QStringLiteral("SELECT A.N * 100 + B.N * 10 + C.N \"Código\", "
                                       "TO_DATE(DECODE(A.N * 100 + B.N * 10 + C.N, 999, 'xx', '01/01/2024'), "
                                       "'DD/MM/YYYY') \"Data\" FROM ")
                        + Digitos + QStringLiteral(" A, ") + Digitos + QStringLiteral(" B, ") + Digitos
                        + QStringLiteral(" C");
    const QVariant r = abre(
        sql,
        [this] {
            ASSERT_GT(dlg->modelo()->rowCount(), 0);
            // The search is on "Data", the second column, and few or no dates match x. The server
            // has to go through the rows looking for one and so reaches the bad date of code 999.
            pesquisa(QStringLiteral("x"));
            EXPECT_EQ(erros.size(), 1);
            EXPECT_EQ(dlg->modelo()->rowCount(), 0);
            // The cursor has to be restored on the failing path too, not just after a search that
            // worked.
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            ASSERT_TRUE(dlg->isVisible());
            // Confirming now chooses nothing.
            filho<QToolButton>(dlg.get(), "B_OK")->click();
        },
        1, 2, 3);
    EXPECT_TRUE(r.isNull());

    // A later search that the server accepts lists rows again.
    abre(sql, [this] {
        colunas()->setCurrentIndex(1);
        pesquisa(QStringLiteral("x"));
        EXPECT_EQ(dlg->modelo()->rowCount(), 0);
        colunas()->setCurrentIndex(0);
        predicados()->setCurrentText(QStringLiteral("Iniciado"));
        pesquisa(QStringLiteral("12"));
        // The codes that begin with 12 are 12 itself and 120 to 129, which makes 11. The bad date
        // is not read, because code 999 does not pass this filter.
        EXPECT_EQ(dlg->modelo()->rowCount(), 11);
    }, 1, 2, 3);
    // One error comes from the search in each opening; the last search, on the code, adds none.
    EXPECT_EQ(erros.size(), 2);
}

// The server refuses to compare a number with a text that is no number
// (ORA-01722): an exact search of a numeric column for such a text says so
// in words, runs nothing and leaves the listing as it was.
TEST_F(PesquisaGlobal5, IdenticoNumaColunaNumericaComTextoQueNaoENumeroDizPorque)
{
    QStringList mensagens;
    const QVariant r = abre(Produtos, [&] {
        // The messages are collected while the dialog stays open below them, and each is closed so
        // that the next step can run. They are checked after the loop ends.
        mensagens = test::whileModalsAbove(
            dlg.get(),
            [this] {
                filho<QRadioButton>(dlg.get(), "RadioIdentico")->click();
                colunas()->setCurrentIndex(0);
                predicados()->setCurrentText(QStringLiteral("="));
                pesquisa(QStringLiteral("abc"));
                EXPECT_TRUE(dlg->isVisible());
                EXPECT_EQ(dlg->modelo()->rowCount(), 6) << "nothing ran: the listing stays";
                // Contendo is a LIKE, which the server takes with any text.
                predicados()->setCurrentText(QStringLiteral("Contendo"));
                pesquisa(QStringLiteral("abc"));
                EXPECT_EQ(dlg->modelo()->rowCount(), 0);
                predicados()->setCurrentText(QStringLiteral("="));
                // The outer blanks are dropped before the text is judged, so " 3 " counts as a
                // number. It finds one row, which closes the dialog and gives the 3 expected at
                // the end.
                pesquisa(QStringLiteral(" 3 "));
            },
            test::closeWindow);
    });
    EXPECT_TRUE(semErros());
    // One message for three searches: neither the LIKE with "abc" nor the exact search for 3 may
    // complain. The size is checked as fatal because at(0) needs an element.
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(mensagens.at(0), QStringLiteral("A coluna \"Código\" é numérica: \"abc\" não é um número."));
    EXPECT_EQ(r.toInt(), 3);
}

TEST_F(PesquisaGlobal5, CemMilLinhasAbremSemLerTudo)
{
    const QVariant r = abre(cemMilLinhas(), [this] {
        QueryModel *m = dlg->modelo();
        EXPECT_GT(m->fetchedRows(), 0);
        // The limits are loose on purpose: some rows, but far fewer than 100,000. The size of a
        // read can change without breaking the test.
        EXPECT_LT(m->fetchedRows(), 2000);
        EXPECT_TRUE(m->canFetchMore());
        // Scrolling to the end reads more, still not all.
        const int antes = m->fetchedRows();
        // The scroll bar's maximum covers just the rows read so far, so going to the end asks for
        // more. The events are processed so that the view can react before the count is compared.
        grade()->verticalScrollBar()->setValue(grade()->verticalScrollBar()->maximum());
        QApplication::processEvents();
        EXPECT_GT(m->fetchedRows(), antes);
        EXPECT_LT(m->fetchedRows(), 100000);
        // Ctrl+End goes to the last row the grid knows at that moment, which depends on how much
        // has been read. That is why the result is checked just for not being null.
        QTest::keyClick(grade(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(grade(), Qt::Key_Return);
    });
    EXPECT_FALSE(r.isNull());
}

} // namespace
