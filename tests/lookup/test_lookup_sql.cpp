// Composition of the lookup statements, as text: predicates, case modes, the
// marker protocol of search and sort, and the toggling text sort.
#include "romaneio/lookup/lookup_sql.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// Joins the elements with " | ", so a failed comparison of statement lists shows where one line
// ends and the next begins. gtest finds this overload through argument-dependent lookup, which is
// why it stands outside the unnamed namespace below, beside the one for QString.
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

using namespace romaneio::lookup;

namespace {

// One row of the predicate table. Here nome becomes the suffix of the test's name, so it has to be
// unique within the table and made of letters, digits and underscores. The comparison with
// esperado is exact, down to the blank that closes each predicate.
struct CasoPredicado
{
    const char *nome;
    QString operador;
    QString valor;
    QString esperado;
};

class PredicadoTabela : public ::testing::TestWithParam<CasoPredicado>
{
};

// Calls Predicado on its own, without column or case mode, so a failure here points at the
// operator, the trimming or the quoting and not at the WHERE line that MontaWhere puts around
// them.
TEST_P(PredicadoTabela, TextoDoPredicado)
{
    const CasoPredicado &c = GetParam();
    EXPECT_EQ(Predicado(c.operador, c.valor), c.esperado);
}

// The rows cover the three LIKE forms, the comparison operators and then the awkward texts. Even a
// number comes out quoted: "=" with 5 gives = '5'. In the line break row, \n becomes one blank and
// \r\n becomes two, so "a\nb\r\nc" ends as "a b  c".
INSTANTIATE_TEST_SUITE_P(
    Casos, PredicadoTabela,
    ::testing::Values(
        CasoPredicado{"contendo", QStringLiteral("Contendo"), QStringLiteral("abc"), QStringLiteral("LIKE '%abc%' ")},
        CasoPredicado{"iniciado", QStringLiteral("Iniciado"), QStringLiteral("abc"), QStringLiteral("LIKE 'abc%' ")},
        CasoPredicado{"finalizado", QStringLiteral("Finalizado"), QStringLiteral("abc"), QStringLiteral("LIKE '%abc' ")},
        CasoPredicado{"igual", QStringLiteral("="), QStringLiteral("5"), QStringLiteral("= '5' ")},
        CasoPredicado{"menor", QStringLiteral("<"), QStringLiteral("5"), QStringLiteral("< '5' ")},
        CasoPredicado{"menor_igual", QStringLiteral("<="), QStringLiteral("5"), QStringLiteral("<= '5' ")},
        CasoPredicado{"maior", QStringLiteral(">"), QStringLiteral("5"), QStringLiteral("> '5' ")},
        CasoPredicado{"maior_igual", QStringLiteral(">="), QStringLiteral("5"), QStringLiteral(">= '5' ")},
        CasoPredicado{"diferente", QStringLiteral("<>"), QStringLiteral("5"), QStringLiteral("<> '5' ")},
        // An empty text lists every row whose column is not null.
        CasoPredicado{"vazio_contendo", QStringLiteral("Contendo"), QString(), QStringLiteral("LIKE '%%' ")},
        CasoPredicado{"brancos_externos_caem", QStringLiteral("Iniciado"), QStringLiteral("  a b  "), QStringLiteral("LIKE 'a b%' ")},
        // A quote is doubled, so the text never ends the literal early.
        CasoPredicado{"apostrofo", QStringLiteral("Contendo"), QStringLiteral("D'AGUA"), QStringLiteral("LIKE '%D''AGUA%' ")},
        CasoPredicado{"injecao", QStringLiteral("="), QStringLiteral("' OR '1'='1"), QStringLiteral("= ''' OR ''1''=''1' ")},
        // Wildcards typed by the user stay wildcards.
        CasoPredicado{"curinga", QStringLiteral("Iniciado"), QStringLiteral("%_"), QStringLiteral("LIKE '%_%' ")},
        // A line break would split the literal over two lines of the text.
        CasoPredicado{"quebra_de_linha", QStringLiteral("Contendo"), QStringLiteral("a\nb\r\nc"), QStringLiteral("LIKE '%a b  c%' ")}),
    [](const ::testing::TestParamInfo<CasoPredicado> &info) { return std::string(info.param.nome); });

// One row of the WHERE table. Column and operator are fixed in the test body, so the rows vary
// just the case mode and the typed text.
struct CasoWhere
{
    const char *nome;
    ModoCaixa modo;
    QString texto;
    QString esperado;
};

class MontaWhereTabela : public ::testing::TestWithParam<CasoWhere>
{
};

// The column name carries accents and must reach the quoted identifier unchanged in each mode. The
// case function wraps the column while the typed text is turned in the program, so both sides of
// the comparison end up in the same case.
TEST_P(MontaWhereTabela, LinhaWhere)
{
    const CasoWhere &c = GetParam();
    EXPECT_EQ(MontaWhere(QStringLiteral("Descrição"), QStringLiteral("Contendo"), c.texto, c.modo), c.esperado);
}

// In the upper and lower modes the typed text changes case before it is put in the literal;
// Identico leaves both column and text alone. The last row combines two steps: d'agua becomes
// D'AGUA and its quote is still doubled, giving '%D''AGUA%'.
INSTANTIATE_TEST_SUITE_P(
    Casos, MontaWhereTabela,
    ::testing::Values(
        CasoWhere{"maiusculas", ModoCaixa::Maiusculas, QStringLiteral("abc"),
                  QStringLiteral("WHERE Upper(\"Descrição\") LIKE '%ABC%' ")},
        // Accented letters are turned too, as the server's Upper does.
        CasoWhere{"maiusculas_acentos", ModoCaixa::Maiusculas, QStringLiteral("ação"),
                  QStringLiteral("WHERE Upper(\"Descrição\") LIKE '%AÇÃO%' ")},
        CasoWhere{"minusculas_acentos", ModoCaixa::Minusculas, QStringLiteral("AÇÃO Ú"),
                  QStringLiteral("WHERE Lower(\"Descrição\") LIKE '%ação ú%' ")},
        CasoWhere{"identico", ModoCaixa::Identico, QStringLiteral("AçÃo"),
                  QStringLiteral("WHERE \"Descrição\" LIKE '%AçÃo%' ")},
        CasoWhere{"maiusculas_apostrofo", ModoCaixa::Maiusculas, QStringLiteral("d'agua"),
                  QStringLiteral("WHERE Upper(\"Descrição\") LIKE '%D''AGUA%' ")}),
    [](const ::testing::TestParamInfo<CasoWhere> &info) { return std::string(info.param.nome); });

// An identifier is quoted with double quotes, so one inside the name has to be doubled or the name
// would end early: a"b becomes "a""b".
TEST(MontaWhere, ColunaComAspasTemAsAspasDobradas)
{
    EXPECT_EQ(MontaWhere(QStringLiteral("a\"b"), QStringLiteral("="), QStringLiteral("1"), ModoCaixa::Identico),
              QStringLiteral("WHERE \"a\"\"b\" = '1' "));
}

// Outside the literal there is only the program's own text, whatever is typed.
TEST(MontaWhere, TextoDigitadoFicaDentroDeUmLiteral)
{
    // Four texts that would change the statement if they got out of the literal: a condition that
    // is true for each row, a comment that hides the rest of the line, a second command, and a
    // line break followed by the program's own WHERE marker.
    const QStringList digitados{QStringLiteral("' OR '1'='1"), QStringLiteral("x' --"),
                                QStringLiteral("'; DROP TABLE T; --"), QStringLiteral("a\n/* Clausula WHERE */\n'")};
    for (const QString &t : digitados) {
        for (ModoCaixa modo : {ModoCaixa::Maiusculas, ModoCaixa::Minusculas, ModoCaixa::Identico}) {
            const QString linha = MontaWhere(QStringLiteral("Nome"), QStringLiteral("="), t, modo);
            SCOPED_TRACE(linha.toStdString());
            // The clause has to stay one element and one line of the statement list, because
            // TrocaFiltro and TrocaOrdem work on that list line by line.
            EXPECT_FALSE(linha.contains(QLatin1Char('\n')));
            // Drop the literal (quotes doubled inside it) and check the rest.
            const int abre = linha.indexOf(QLatin1Char('\''));
            // Fatal on purpose: the position and the closing quote-and-blank are used to cut the
            // literal out below, and with -1 or another ending the cut would be meaningless.
            ASSERT_GE(abre, 0);
            ASSERT_TRUE(linha.endsWith(QStringLiteral("' ")));
            // The length leaves out the opening quote, the closing quote and the final blank. For
            // x' -- in Identico mode, the opening quote is at 15 and the line has 24 characters,
            // so 24 - 15 - 3 = 6 characters remain: x'' --.
            const QString dentro = linha.mid(abre + 1, linha.size() - abre - 3);
            // Works on a copy because replace changes the string in place. Once the doubled quotes
            // are removed, a quote still left would be a single one, which would end the literal
            // before its time.
            EXPECT_FALSE(QString(dentro).replace(QStringLiteral("''"), QString()).contains(QLatin1Char('\'')));
            EXPECT_TRUE(linha.left(abre) == QStringLiteral("WHERE \"Nome\" = ")
                        || linha.left(abre) == QStringLiteral("WHERE Upper(\"Nome\") = ")
                        || linha.left(abre) == QStringLiteral("WHERE Lower(\"Nome\") = "));
        }
    }
}

// The caller's statement stays one list element even though it holds a line break, so its position
// does not depend on its length. Without an initial order the list ends in the two markers, with
// nothing after either of them.
TEST(MontaSQLPesquisa, FormaSimples)
{
    const QString sql = QStringLiteral("SELECT A \"Código\"\nFROM T");
    EXPECT_EQ(MontaSQLPesquisa(sql),
              (QStringList{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), MarcadorWhere, MarcadorOrderBy}));
}

// Six elements are the five of the simple form plus the ORDER BY line after its marker. The size
// is checked first because last() needs a list that is not empty, and because it shows that the
// order was added and did not replace a line.
TEST(MontaSQLPesquisa, OrdemInicialSemBrancosExternos)
{
    const QStringList l = MontaSQLPesquisa(QStringLiteral("SELECT 1 FROM DUAL"), FormaPesquisa::Simples,
                                           QStringLiteral("  Descrição "));
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(l.last(), QStringLiteral("ORDER BY \"Descrição\""));
}

// The alias form differs just in the lines around the caller's statement. The markers stay at the
// end in the same order, so searching and sorting can treat both forms alike. The two blanks after
// T.* and the one after T are part of the expected text.
TEST(MontaSQLPesquisa, FormaComAlias)
{
    EXPECT_EQ(MontaSQLPesquisa(QStringLiteral("S"), FormaPesquisa::ComAlias),
              (QStringList{QStringLiteral("SELECT T.*  FROM ("), QStringLiteral("S"), QStringLiteral(") T "),
                           MarcadorWhere, MarcadorOrderBy}));
}

TEST(Marcadores, UltimaLinhaContaEAusenteEhZero)
{
    const QStringList l{QStringLiteral("a /* Clausula WHERE */"), QStringLiteral("b"),
                        QStringLiteral("/* Clausula WHERE */ c"), QStringLiteral("/* clausula where */")};
    EXPECT_EQ(posicaoMarcador(l, MarcadorWhere), 2);
    // Zero is also the index of a real line, so the result cannot tell a missing marker from one
    // on the first line. Callers depend on the list having been built with its markers.
    EXPECT_EQ(posicaoMarcador(l, MarcadorOrderBy), 0);
}

// Counts the lines that begin with the given text, case included. A marker further along a line is
// not counted, unlike in QStringList::filter, which looks anywhere in the line.
int conta(const QStringList &l, const QString &prefixoOuMarcador)
{
    int n = 0;
    for (const QString &s : l)
        n += s.startsWith(prefixoOuMarcador) ? 1 : 0;
    return n;
}

// TrocaFiltro edits the list in place. The second call has to drop the first WHERE line before
// adding its own; otherwise the statement would carry two WHERE clauses and the server would
// reject it.
TEST(TrocaFiltro, DuasPesquisasDeixamUmMarcadorEUmaLinha)
{
    QStringList l = MontaSQLPesquisa(QStringLiteral("SELECT * FROM T"));
    TrocaFiltro(l, MontaWhere(QStringLiteral("Nome"), QStringLiteral("Contendo"), QStringLiteral("a"), ModoCaixa::Identico));
    TrocaFiltro(l, MontaWhere(QStringLiteral("Nome"), QStringLiteral("Iniciado"), QStringLiteral("b"), ModoCaixa::Identico));
    EXPECT_EQ(l, (QStringList{QStringLiteral("SELECT * FROM ("), QStringLiteral("SELECT * FROM T"), QStringLiteral(")"),
                              MarcadorWhere, QStringLiteral("WHERE \"Nome\" LIKE 'b%' "), MarcadorOrderBy}));
}

TEST(TrocaFiltroETrocaOrdem, UmConservaOOutroNasDuasOrdens)
{
    const QString where = QStringLiteral("WHERE \"Nome\" LIKE '%a%' ");
    const QString where2 = QStringLiteral("WHERE \"Nome\" LIKE '%b%' ");
    const QString ordem = LinhaOrderBy(QStringLiteral("Código"));
    // The WHERE block comes before the ORDER BY block whichever was set first, as SQL requires.
    // Both sequences below must arrive at this one list.
    const QStringList esperado{QStringLiteral("SELECT * FROM ("), QStringLiteral("S"), QStringLiteral(")"),
                               MarcadorWhere, where2, MarcadorOrderBy, ordem};

    // Search, sort, search again.
    QStringList a = MontaSQLPesquisa(QStringLiteral("S"));
    TrocaFiltro(a, where);
    TrocaOrdem(a, ordem);
    // The second filter replaces just the line between the two markers: where gives way to where2,
    // and the ORDER BY line after the second marker stays.
    TrocaFiltro(a, where2);
    EXPECT_EQ(a, esperado);

    // Sort (replacing an initial order), search, sort again on the same column.
    QStringList b = MontaSQLPesquisa(QStringLiteral("S"), FormaPesquisa::Simples, QStringLiteral("Nome"));
    // The list starts with ORDER BY "Nome" as its last line. Sorting has to replace that line and
    // not add a second one, and the repeated call at the end must change nothing.
    TrocaOrdem(b, ordem);
    TrocaFiltro(b, where2);
    TrocaOrdem(b, ordem);
    EXPECT_EQ(b, esperado);
    EXPECT_EQ(conta(b, MarcadorOrderBy), 1);
    EXPECT_EQ(conta(b, QStringLiteral("ORDER BY ")), 1);
}

TEST(TrocaOrdem, CampoComAspasESemMarcadores)
{
    EXPECT_EQ(LinhaOrderBy(QStringLiteral("Nome \"X\"")), QStringLiteral("ORDER BY \"Nome \"\"X\"\"\""));
    // Without markers the positions fall back to the first line.
    QStringList l{QStringLiteral("SELECT 1 FROM DUAL")};
    // With no marker found, the position is 0 and the only line is overwritten by the marker and
    // the order. The sort therefore needs a list that came from MontaSQLPesquisa.
    TrocaOrdem(l, QStringLiteral("ORDER BY \"A\""));
    EXPECT_EQ(l, (QStringList{MarcadorOrderBy, QStringLiteral("ORDER BY \"A\"")}));
}

// The classic dialog's sort: the text is cut at the first "where" and
// "order by", and the direction toggles on repeated clicks.
TEST(OrdenaTextoPorColuna, TresCliquesAlternamEOutraColunaRecomeca)
{
    // The statement is given as two lines, while the result is one text with the lines joined by
    // \r\n. The original WHERE comes back in small letters with a blank ahead of it.
    QStringList l{QStringLiteral("SELECT CODIGO, NOME FROM T"), QStringLiteral("WHERE CODIGO > 1")};
    QString n = OrdenaTextoPorColuna(l, QStringLiteral("NOME"));
    EXPECT_EQ(n, QStringLiteral("SELECT CODIGO, NOME FROM T\r\n where CODIGO > 1 order by \"NOME\" ASC /* ORDER ASC */"));

    // Each rewrite keeps the blank ahead of "where"; only the words matter.
    const QString base = QStringLiteral("SELECT CODIGO, NOME FROM T where CODIGO > 1 order by ");
    // The previous result goes back in as a one-line list. The direction travels inside the text
    // itself, so a caller has to pass on the whole result, its closing comment included, for the
    // toggle to work.
    n = OrdenaTextoPorColuna({n}, QStringLiteral("NOME"));
    EXPECT_EQ(n.simplified(), base + QStringLiteral("\"NOME\" DESC /* ORDER DESC */"));
    n = OrdenaTextoPorColuna({n}, QStringLiteral("NOME"));
    EXPECT_EQ(n.simplified(), base + QStringLiteral("\"NOME\" ASC /* ORDER ASC */"));
    // The sort was just ascending by NOME. A plain toggle would now give DESC, so ASC shows that a
    // different column starts afresh.
    n = OrdenaTextoPorColuna({n}, QStringLiteral("CODIGO"));
    EXPECT_EQ(n.simplified(), base + QStringLiteral("\"CODIGO\" ASC /* ORDER ASC */"));
}

struct CasoCorte
{
    const char *nome;
    QStringList linhas;
    QString esperado;
};

class OrdenaTextoTabela : public ::testing::TestWithParam<CasoCorte>
{
};

// The clicked column is "A" in each row, so the rows differ just in where the text is cut. Blanks
// are compared exactly here, without simplified().
TEST_P(OrdenaTextoTabela, Corte)
{
    EXPECT_EQ(OrdenaTextoPorColuna(GetParam().linhas, QStringLiteral("A")), GetParam().esperado);
}

// The blanks in the expected texts come from the cut. "SELECT A FROM T ORDER BY B" keeps the blank
// ahead of the old ORDER BY and gains the one that leads the new clause, hence two. A text with
// neither word keeps its closing \r\n ahead of the new clause.
INSTANTIATE_TEST_SUITE_P(
    Casos, OrdenaTextoTabela,
    ::testing::Values(
        CasoCorte{"sem_where_nem_order", {QStringLiteral("SELECT A FROM T")},
                  QStringLiteral("SELECT A FROM T\r\n order by \"A\" ASC /* ORDER ASC */")},
        CasoCorte{"so_order_by", {QStringLiteral("SELECT A FROM T ORDER BY B")},
                  QStringLiteral("SELECT A FROM T  order by \"A\" ASC /* ORDER ASC */")},
        // A sort that is exactly the clicked column drops the ordering.
        CasoCorte{"ordem_igual_derruba", {QStringLiteral("SELECT A FROM T ORDER BY \"A\"")},
                  QStringLiteral("SELECT A FROM T ")},
        // "where" inside a longer word counts too: the text is only split,
        // and the character after the word is dropped as if it were a blank.
        CasoCorte{"where_em_nome", {QStringLiteral("SELECT NOWHERE_X A FROM T")},
                  QStringLiteral("SELECT NO where X A FROM T order by \"A\" ASC /* ORDER ASC */")},
        // An "order by" ahead of the "where" leaves no filter.
        CasoCorte{"order_antes_do_where", {QStringLiteral("SELECT A FROM (SELECT A FROM T ORDER BY A) WHERE A > 1")},
                  QStringLiteral("SELECT A FROM (SELECT A FROM T ORDER BY A)  order by \"A\" ASC /* ORDER ASC */")}),
    [](const ::testing::TestParamInfo<CasoCorte> &info) { return std::string(info.param.nome); });

} // namespace
