// The packing-list statements on the demo plant: every figure the report
// statements return is compared with sums worked out from the plant's own box
// list, for each layout's statement and each filter, and the side queries
// (box list, label times, production lines) are checked row by row.

#include "expected.h"
#include "plant_db.h"

#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/data/u_velor.h>
#include <romaneio/server/day_count.h>
#include <romaneio/statements.h>

#include <QLocale>
#include <QRegularExpression>
#include <QMap>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace romaneio;
using namespace romaneio::packinglist;
using packinglist::testing::plantDb;

namespace {

// Weights are added up in a different order by the statement and by the C++ code, so the sums may
// differ in their last bits. Box counts are integers and are compared exactly.
constexpr double kTolerance = 1e-6;

// ---- reading the report query ------------------------------------------------

struct ActualDataRow
{
    QString produto;
    QString descricaoLocal;
    // Kept apart from the text so that a NULL description can be told from an empty one.
    bool descricaoLocalNull = true;
    expected::Figures porLote, porProduto, total;
};

struct ActualPeriodRow
{
    QString produto;
    QString descricaoLocal;
    bool descricaoLocalNull = true;
    expected::Figures porProduto, total;
};

// Turns a NULL place into -1, as the expected side does, so that keys read from a query and keys
// worked out from boxes can be compared directly.
qint64 placeOf(const data::Query &q)
{
    const data::Field f = q.fieldByName(QStringLiteral("ID_LOCAL_PRODUCAO"));
    return f.isNull() ? -1 : f.asInteger();
}

// Reads one group of totals from the row the query stands on. The column names are passed in
// because a row carries two or three such groups.
expected::Figures figures(const data::Query &q, const char *peso, const char *pecas, const char *caixas)
{
    expected::Figures fig;
    fig.peso = q.fieldByName(QLatin1String(peso)).asFloat();
    fig.pecas = q.fieldByName(QLatin1String(pecas)).asFloat();
    fig.caixas = q.fieldByName(QLatin1String(caixas)).asInteger();
    return fig;
}

// Translates the form's filters into those of the expected-figure code. Every filter has to be
// carried over: one left out would make the expected rows too many and the comparison fail.
expected::Filters toExpected(const Filters &f)
{
    expected::Filters e;
    e.de = f.dataInicial;
    e.ate = f.dataFinal;
    e.empresa = f.empresa;
    e.linhaProducao = f.linhaProducao;
    e.lote = f.lote;
    e.familia = f.familia;
    e.grupo = f.grupo;
    e.ordem = f.ordem;
    e.local = f.local;
    // Blanks are ignored only when deciding whether the text means no filter: " 0 " becomes "0",
    // but "AB " is passed on with its blank.
    e.linha = f.linha.trimmed() == QLatin1String("0") ? QStringLiteral("0") : f.linha;
    e.produto = qint64(f.produtoValue());
    e.listaCaixa = f.listaCaixa;
    return e;
}

// Opens the report query as the form does: a fresh template, the parameters,
// then the sections switched in the before-open handler.
void openReport(data::Query &q, Layout layout, const Filters &f)
{
    prepareReport(q, layout, f);
    q.open();
}

// Reads the whole result into a map with the same key as expected::byDate, so rows are matched by
// what they stand for and not by their position in the result.
QMap<expected::DataKey, ActualDataRow> readByDate(data::Query &q)
{
    QMap<expected::DataKey, ActualDataRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        // The date goes back to a day count because the key holds it as a double and keys must be
        // equal exactly.
        const double day = server::toDayCount(q.fieldByName(QStringLiteral("DATA_PRODUCAO")).asDateTime());
        const expected::DataKey key{day, q.fieldByName(QStringLiteral("LOTE")).asString(), placeOf(q),
                                    q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger()};
        // Must come before the lookup below, since that inserts the key. Without this check a
        // repeated row would silently overwrite the first one and the key lists would still agree.
        EXPECT_FALSE(rows.contains(key)) << "row repeated: " << qPrintable(std::get<1>(key));
        ActualDataRow &r = rows[key];
        r.produto = q.fieldByName(QStringLiteral("PRODUTO")).asString();
        const data::Field loc = q.fieldByName(QStringLiteral("DESCRICAO_LOCAL_PRODUCAO"));
        r.descricaoLocalNull = loc.isNull();
        r.descricaoLocal = loc.asString();
        r.porLote = figures(q, "PESO_POR_LOTE", "QUANTIDADE_PECA_POR_LOTE", "QUANTIDADE_POR_LOTE");
        r.porProduto = figures(q, "PESO_POR_PRODUTO", "QUANTIDADE_PECA_POR_PRODUTO", "QUANTIDADE_POR_PRODUTO");
        // The grand total is repeated on each row, so it is read and later checked for all of
        // them.
        r.total = figures(q, "PESO_TOTAL", "QUANTIDADE_PECA_TOTAL", "QUANTIDADE_TOTAL");
    }
    return rows;
}

// Same reading as readByDate, but the key has no date: a lot, place and product sequence may
// appear once in the whole period.
QMap<expected::PeriodKey, ActualPeriodRow> readByPeriod(data::Query &q)
{
    QMap<expected::PeriodKey, ActualPeriodRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        const expected::PeriodKey key{q.fieldByName(QStringLiteral("LOTE")).asString(), placeOf(q),
                                      q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger()};
        EXPECT_FALSE(rows.contains(key)) << "row repeated: " << qPrintable(std::get<0>(key));
        ActualPeriodRow &r = rows[key];
        r.produto = q.fieldByName(QStringLiteral("PRODUTO")).asString();
        const data::Field loc = q.fieldByName(QStringLiteral("DESCRICAO_LOCAL_PRODUCAO"));
        r.descricaoLocalNull = loc.isNull();
        r.descricaoLocal = loc.asString();
        r.porProduto = figures(q, "PESO_POR_PRODUTO", "QUANTIDADE_PECA_POR_PRODUTO", "QUANTIDADE_POR_PRODUTO");
        r.total = figures(q, "PESO_TOTAL", "QUANTIDADE_PECA_TOTAL", "QUANTIDADE_TOTAL");
    }
    return rows;
}

// The text names the total and the row in the failure message, because one call of checkReport
// compares many rows through this function.
void expectSame(const expected::Figures &actual, const expected::Figures &want, const QString &what)
{
    EXPECT_NEAR(actual.peso, want.peso, kTolerance) << qPrintable(what);
    EXPECT_NEAR(actual.pecas, want.pecas, kTolerance) << qPrintable(what);
    EXPECT_EQ(actual.caixas, want.caixas) << qPrintable(what);
}

// An unknown id gives a null text, which then fails the comparison with the description the
// statement returned.
QString placeDescription(qint64 id)
{
    for (const auto &p : plantDb().plant.places)
        if (p.id == id)
            return p.descricao;
    return QString();
}

// Runs both layouts' statements for `f` and compares every row and figure
// with the plant. Returns the number of rows of the by-date statement.
int checkReport(const Filters &f)
{
    const auto &db = plantDb();
    const expected::Filters ef = toExpected(f);
    int count = 0;
    {
        // Each layout has its own block and its own query, so nothing of the first statement
        // remains when the second one is prepared.
        data::Query q;
        openReport(q, Layout::Analitico, f);
        const auto actual = readByDate(q);
        const auto want = expected::byDate(db.boxes, ef, db.permitted);
        // Summed from the rows' own figures, in which each box appears once. The lot totals would
        // not do: a lot with three product rows carries its total three times.
        expected::Figures total;
        for (const auto &r : want)
            total.add(r.linha);
        // Both maps are sorted by key, so comparing the key lists finds missing rows as well as
        // extra ones, whatever order the statement returned them in.
        EXPECT_EQ(actual.keys(), want.keys()) << "rows of the by-date statement";
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            // A missing row has already failed the key comparison. Skipping it avoids a string of
            // further failures against an empty row.
            if (!actual.contains(it.key()))
                continue;
            const ActualDataRow &a = actual[it.key()];
            const QString where = it->lote + QStringLiteral(" / ") + it->produto;
            EXPECT_EQ(a.produto, it->produto);
            expectSame(a.porLote, it->porLote, QStringLiteral("lot total of ") + where);
            expectSame(a.porProduto, it->porProduto, QStringLiteral("product total of ") + where);
            expectSame(a.total, total, QStringLiteral("grand total on ") + where);
            // The expected row has a place only under a place filter. Without one the statement
            // must return NULL and not the place of some box in the row.
            if (it->local) {
                EXPECT_FALSE(a.descricaoLocalNull);
                EXPECT_EQ(a.descricaoLocal, placeDescription(*it->local));
            } else {
                EXPECT_TRUE(a.descricaoLocalNull) << "a place without a place filter";
            }
        }
        // Rows the statement returned, not rows expected, so that callers test what the database
        // really gave.
        count = actual.size();
    }
    {
        data::Query q;
        openReport(q, Layout::SinteticoPorPeriodo, f);
        const auto actual = readByPeriod(q);
        const auto want = expected::byPeriod(db.boxes, ef, db.permitted);
        // In this layout each box belongs to exactly one product total, so adding those gives the
        // grand total.
        expected::Figures total;
        for (const auto &r : want)
            total.add(r.porProduto);
        EXPECT_EQ(actual.keys(), want.keys()) << "rows of the by-period statement";
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            if (!actual.contains(it.key()))
                continue;
            const ActualPeriodRow &a = actual[it.key()];
            const QString where = it->lote + QStringLiteral(" / ") + it->produto;
            EXPECT_EQ(a.produto, it->produto);
            expectSame(a.porProduto, it->porProduto, QStringLiteral("period total of ") + where);
            expectSame(a.total, total, QStringLiteral("grand total on ") + where);
            EXPECT_EQ(a.descricaoLocalNull, !it->local.has_value());
        }
    }
    return count;
}

// Sets only the two dates, to the first and last day of the plant. The other filters keep their
// defaults, and tests change the ones they are about.
Filters wholePlant()
{
    Filters f;
    f.dataInicial = plantDb().firstDay;
    f.dataFinal = plantDb().lastDay;
    return f;
}

// Fails the test if the plant lacks the case, but still returns an empty box, since the caller
// needs a reference to something that outlives the call.
const server::Box &firstBoxOf(server::BoxCase c)
{
    for (const auto &b : plantDb().plant.boxes)
        if (b.caso == c)
            return b;
    ADD_FAILURE() << "the plant has no box of case " << qPrintable(server::boxCaseName(c));
    static server::Box none;
    return none;
}

// Finds the flattened box for a plant box. Both lists carry the same id, which is what links a
// case in the plant to the box the expected rules work on.
const expected::Box &expectedBox(qint64 id)
{
    for (const auto &b : plantDb().boxes)
        if (b.id == id)
            return b;
    static expected::Box none;
    ADD_FAILURE() << "no box " << id;
    return none;
}

// ---- the filter table ----------------------------------------------------------

struct FilterCase
{
    // Also becomes part of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char *name;
    // Sets one filter from what the plant holds; returns false when the
    // plant offers nothing to filter on.
    std::function<void(Filters &, const expected::Box &)> apply;
    // The optional sections of the report statements that the filters set
    // here switch on: a section for each code that is not zero, Linha's
    // whenever its text is anything but "0", blanks aside; the company, the
    // production line and the cancelled boxes have none.
    QStringList sectionsOn;
    // False for the cases meant to match nothing. It speaks of the report only; the box lists may
    // still show boxes under the same filters.
    bool expectRows = true;
};

// A regular box the report counts: its lot, product, order... are the filter values.
const expected::Box &sampleBox()
{
    // A box with a place is preferred because the place filter takes its value from this box, and
    // a box without one would give 0, which means no filter. Having passed inReport, the box
    // surely has its order and line ids, which the filter table dereferences.
    const auto &db = plantDb();
    const expected::Filters all = toExpected(wholePlant());
    for (const auto &b : db.boxes)
        if (b.idLocal && expected::inReport(b, all, db.permitted))
            return b;
    for (const auto &b : db.boxes)
        if (expected::inReport(b, all, db.permitted))
            return b;
    ADD_FAILURE() << "no reported box in the plant";
    return db.boxes.first();
}

// The plant is touched only inside the lambdas, so building the table while the tests are being
// registered opens no database. Each case names the sections it should switch on, which is checked
// separately from the figures.
std::vector<FilterCase> filterCases()
{
    return {
        {"AllAtZero", [](Filters &, const expected::Box &) {}, {}},
        {"Lote", [](Filters &f, const expected::Box &b) { f.lote = b.numeroLote; }, {"NRO_LOTE"}},
        {"Produto", [](Filters &f, const expected::Box &b) { f.produto = QString::number(b.codigoProduto); },
         {"PRODUTO"}},
        {"OrdemProducao", [](Filters &f, const expected::Box &b) { f.ordem = double(*b.idTabelaPcp); }, {"TABELA"}},
        {"Familia", [](Filters &f, const expected::Box &b) { f.familia = double(b.codigoFamilia); }, {"FAMILIA"}},
        {"FamiliaEGrupo", [](Filters &f, const expected::Box &b) {
             // Both values come from one box, so the group is known to occur within the family.
             f.familia = double(b.codigoFamilia);
             f.grupo = double(b.codigoGrupo);
         }, {"FAMILIA", "GRUPO"}},
        {"Linha", [](Filters &f, const expected::Box &b) { f.linha = b.codigoLinha; }, {"LINHA"}},
        // An emptied Linha field switches the section on with NULL, which matches every line.
        {"LinhaVazia", [](Filters &f, const expected::Box &) { f.linha.clear(); }, {"LINHA"}},
        {"LinhaZeroComBrancos", [](Filters &f, const expected::Box &) { f.linha = QStringLiteral(" 0 "); }, {}},
        {"LinhaInexistente", [](Filters &f, const expected::Box &) { f.linha = QStringLiteral("ZZZ"); }, {"LINHA"},
         false},
        {"LocalProducao", [](Filters &f, const expected::Box &b) { f.local = double(b.idLocal.value_or(0)); },
         {"LOCAL_PR"}},
        {"LinhaProducao", [](Filters &f, const expected::Box &b) { f.linhaProducao = double(*b.idLinhaProducao); },
         {}},
        {"Empresa", [](Filters &f, const expected::Box &b) { f.empresa = double(b.codigoEmpresa); }, {}},
        {"EmpresaNaoPermitida", [](Filters &f, const expected::Box &) {
             // Picks a company the user may not see. The figures must then be empty because the
             // permission condition applies beside the company filter.
             for (const auto &c : plantDb().plant.companies)
                 if (!c.visivel)
                     f.empresa = c.codigo;
         }, {}, false},
        {"SemCaixasEstornadas", [](Filters &f, const expected::Box &) { f.listaCaixa = false; }, {}},
        {"TodosOsFiltros", [](Filters &f, const expected::Box &b) {
             // All codes are taken from the same box so that they agree with one another; codes
             // from different boxes could each be valid and still have no box in common.
             f.lote = b.numeroLote;
             f.produto = QString::number(b.codigoProduto);
             f.ordem = double(*b.idTabelaPcp);
             f.familia = double(b.codigoFamilia);
             f.grupo = double(b.codigoGrupo);
             f.linha = b.codigoLinha;
             f.local = double(b.idLocal.value_or(0));
             f.linhaProducao = double(*b.idLinhaProducao);
             f.empresa = double(b.codigoEmpresa);
             f.listaCaixa = false;
         }, {"NRO_LOTE", "PRODUTO", "TABELA", "GRUPO", "FAMILIA", "LINHA", "LOCAL_PR"}},
    };
}

// GoogleTest finds this function by its name and uses it to print the parameter. Without it a
// failure would show the raw bytes of the structure.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportFilter : public ::testing::TestWithParam<FilterCase>
{
};

// The main check of the figures: each case starts from the whole plant, sets its filter from the
// sample box and lets checkReport compare both layouts.
TEST_P(ReportFilter, FiguresEqualTheSumsOfThePlantsBoxes)
{
    Filters f = wholePlant();
    GetParam().apply(f, sampleBox());
    const int rows = checkReport(f);
    // Agreement alone is not enough, since two empty results also agree. A filter that should
    // match something must bring at least one row.
    if (GetParam().expectRows)
        EXPECT_GT(rows, 0) << "the case shows nothing on this plant";
    else
        EXPECT_EQ(rows, 0);
}

// Looks at the statement's text after opening, since a wrongly switched section can still give the
// right figures when the plant's data happen not to show the difference.
TEST_P(ReportFilter, SectionsOnAreExactlyTheFiltersSet)
{
    Filters f = wholePlant();
    GetParam().apply(f, sampleBox());
    const QStringList &on = GetParam().sectionsOn;
    for (const Layout layout : {Layout::Analitico, Layout::SinteticoPorPeriodo}) {
        SCOPED_TRACE(int(layout));
        data::Query q;
        openReport(q, layout, f);
        const QString text = q.sql().join(QLatin1Char('\n'));
        // Goes through all seven names and not just the expected ones, so a section switched on by
        // mistake is found too.
        for (const char *section : {"NRO_LOTE", "PRODUTO", "TABELA", "GRUPO", "FAMILIA", "LINHA", "LOCAL_PR"}) {
            const QString name = QLatin1String(section);
            const bool wanted = on.contains(name);
            EXPECT_EQ(text.contains(QStringLiteral("/*") + name + QStringLiteral("(I)*/")), wanted) << section;
            EXPECT_EQ(text.contains(QStringLiteral("/*") + name + QStringLiteral("(R)")), !wanted) << section;
        }
        // The company condition is no section: it stays whatever the filters.
        EXPECT_EQ(text.count(QStringLiteral("/*EMPRESA*/")), 2);
    }
}

// The lambda names each test after its case; otherwise GoogleTest would number them, and adding a
// case in the middle would shift the names after it.
INSTANTIATE_TEST_SUITE_P(Filters, ReportFilter, ::testing::ValuesIn(filterCases()),
                         [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

// ---- statement text and parameters ---------------------------------------------

TEST(ReportTemplates, CarryTheirMarkersAndEveryParameterOutsideTheSections)
{
    for (const Layout layout : {Layout::Analitico, Layout::SinteticoPorPeriodo}) {
        const QString text = reportTemplateFor(layout);
        SCOPED_TRACE(int(layout));
        // The multiline option lets the pattern match at the start of any line. The by-date text
        // needs this because its first line is the --RelData comment.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^\\s*SELECT /\\*PRG #7852\\*/"),
                                                     QRegularExpression::MultilineOption)));
        // Every section switched off: the filter parameters are still declared,
        // so the values assigned before the switch survive it.
        data::Query q;
        // The three filters get values that differ from zero and from each other, so a value lost
        // or put into the wrong parameter shows below.
        Filters f = wholePlant();
        f.lote = 12;
        f.produto = QStringLiteral("34");
        f.linha = QStringLiteral("AB");
        prepareReport(q, layout, f);
        // Switches off every section after the values were assigned. This rewrites the statement's
        // text, and the parameters must come through with their values.
        data::AlternaBlocosSQL(q, sectionNames(), false);
        for (const char *name : {"P_NUMERO_LOTE", "CODIGO_PRODUTO", "ID_TABELA_PCP", "CODIGO_GRUPO", "CODIGO_FAMILIA",
                                 "CODIGO_EMPRESA", "CODIGO_LINHA", "ID_LOCAL_PRODUCAO", "ID_LINHA_PRODUCAO",
                                 "DATA_INICIAL", "DATA_FINAL", "LISTA_CAIXA"}) {
            // Fatal on purpose: the value checks that follow look the parameters up by name and
            // make no sense if one is missing.
            ASSERT_NE(q.findParam(QLatin1String(name)), nullptr) << name;
        }
        EXPECT_EQ(q.paramByName(QStringLiteral("P_NUMERO_LOTE")).value().toDouble(), 12.0);
        EXPECT_EQ(q.paramByName(QStringLiteral("CODIGO_PRODUTO")).value().toString(), QStringLiteral("34"));
        EXPECT_EQ(q.paramByName(QStringLiteral("CODIGO_LINHA")).value().toString(), QStringLiteral("AB"));
    }
    // Only the by-date statement starts with this line, which tells the two texts apart.
    EXPECT_TRUE(relDataSql().startsWith(QStringLiteral("--RelData\n")));
    EXPECT_FALSE(relPeriodoSql().contains(QStringLiteral("--RelData")));
}

// A month of a plant's boxes is read once, in the order of the date index,
// and summed as it is read: no sort of the boxes and no visit to the table,
// whichever index the planner's statistics might favour otherwise.
TEST(ReportPlans, BoxesAreSummedStraightOffTheDateIndex)
{
    // Asks SQLite for its plan instead of timing anything, so the result does not depend on the
    // machine or on how small the demo plant is.
    for (const Layout layout : {Layout::Analitico, Layout::SinteticoPorPeriodo}) {
        SCOPED_TRACE(int(layout));
        data::Query report;
        prepareReport(report, layout, wholePlant());
        // The handler is called by hand because the report itself is never opened here. It
        // switches the sections, so the text explained is the one that would really run.
        report.beforeOpen(report);
        data::Query plan;
        // EXPLAIN QUERY PLAN describes the steps without running the statement, so no filter
        // values are assigned to this second query.
        plan.setSqlText(QStringLiteral("EXPLAIN QUERY PLAN ") + report.sql().join(QLatin1Char('\n')));
        plan.open();
        QStringList steps;
        // The last column of each plan row holds the readable description of the step; the ones
        // before it are only numbers.
        for (; !plan.eof(); plan.next())
            steps << plan.field(plan.fieldCount() - 1).asString();
        const QString joined = steps.join(QLatin1Char('\n'));
        // Matches SQLite's wording exactly. COVERING says that all columns needed come from the
        // index alone, and the two bounds say that the date range limits the search. A different
        // index, or a visit to the table, changes the text and the step is not found.
        const qsizetype boxes = steps.indexOf(
            QStringLiteral("SEARCH T USING COVERING INDEX IX_LOTE_ENTRADA_DATA (DATA_PRODUCAO>? AND DATA_PRODUCAO<?)"));
        ASSERT_GE(boxes, 0) << qPrintable(joined);
        const qsizetype sums = steps.indexOf(QStringLiteral("SCAN TC"));
        ASSERT_GT(sums, boxes) << qPrintable(joined);
        // SQLite reports a sort or a grouping that needs temporary storage as TEMP B-TREE. Only
        // the steps from reading the boxes up to the scan of their sums are checked, so sorting
        // the few summed rows afterwards is allowed.
        for (qsizetype i = boxes; i < sums; ++i)
            EXPECT_FALSE(steps.at(i).contains(QStringLiteral("TEMP B-TREE"))) << qPrintable(joined);
    }
}

// Checks types rather than values. The product code is a string parameter although it holds
// digits, and the other codes are floats although they are whole numbers.
TEST(ReportTemplates, ParametersTakeTheDeclaredTypes)
{
    data::Query q;
    Filters f = wholePlant();
    f.linha = QStringLiteral("0");
    prepareReport(q, Layout::Analitico, f);
    EXPECT_EQ(q.paramByName(QStringLiteral("DATA_INICIAL")).dataType(), data::FieldType::Date);
    EXPECT_EQ(q.paramByName(QStringLiteral("DATA_FINAL")).dataType(), data::FieldType::Date);
    EXPECT_EQ(q.paramByName(QStringLiteral("CODIGO_LINHA")).dataType(), data::FieldType::String);
    EXPECT_EQ(q.paramByName(QStringLiteral("CODIGO_PRODUTO")).dataType(), data::FieldType::String);
    EXPECT_EQ(q.paramByName(QStringLiteral("LISTA_CAIXA")).dataType(), data::FieldType::Integer);
    for (const char *name : {"P_NUMERO_LOTE", "ID_TABELA_PCP", "CODIGO_GRUPO", "CODIGO_FAMILIA", "CODIGO_EMPRESA",
                             "ID_LOCAL_PRODUCAO", "ID_LINHA_PRODUCAO"})
        EXPECT_EQ(q.paramByName(QLatin1String(name)).dataType(), data::FieldType::Float) << name;
}

// Indexes 0 and 1 share the by-date statement. Everything else, including values outside the list
// such as -1 and 7, falls to the by-period one.
TEST(ReportTemplates, LayoutIndexChoosesTheTemplate)
{
    EXPECT_EQ(reportTemplateFor(layoutFromIndex(0)), relDataSql());
    EXPECT_EQ(reportTemplateFor(layoutFromIndex(1)), relDataSql());
    EXPECT_EQ(reportTemplateFor(layoutFromIndex(2)), relPeriodoSql());
    EXPECT_EQ(reportTemplateFor(layoutFromIndex(-1)), relPeriodoSql());
    EXPECT_EQ(reportTemplateFor(layoutFromIndex(7)), relPeriodoSql());
}

// Opens the same query twice, first with a lot filter and then without. A second run that reused
// the switched text would keep the lot section and show too few rows.
TEST(ReportTemplates, ARunStartsFromAFreshTemplate)
{
    data::Query q;
    Filters f = wholePlant();
    f.lote = sampleBox().numeroLote;
    openReport(q, Layout::Analitico, f);
    // Confirms that the section was on after the first run. If it had never been on, finding it
    // off later would prove nothing.
    ASSERT_TRUE(q.sql().join(QLatin1Char('\n')).contains(QStringLiteral("/*NRO_LOTE(I)*/")));
    f.lote = 0;
    openReport(q, Layout::Analitico, f);
    EXPECT_FALSE(q.sql().join(QLatin1Char('\n')).contains(QStringLiteral("/*NRO_LOTE(I)*/")));
    // The rows are counted as well, because the text could look right while an old value still
    // limited the result.
    EXPECT_EQ(readByDate(q).size(), expected::byDate(plantDb().boxes, toExpected(f), plantDb().permitted).size());
}

// ---- dates -----------------------------------------------------------------------

TEST(ReportDates, BothDatesEqualGiveThatOneDay)
{
    // Uses the second day of the plant, so that days on both sides could leak in if either end of
    // the range were wrong at the start or end of the day.
    Filters f = wholePlant();
    f.dataInicial = f.dataFinal = plantDb().firstDay.addDays(1);
    EXPECT_GT(checkReport(f), 0);
    data::Query q;
    openReport(q, Layout::Analitico, f);
    for (q.first(); !q.eof(); q.next())
        EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_PRODUCAO")).asDateTime().date(), f.dataInicial);
}

// Swapped dates must give an empty result, with no error and no row of zero totals, in both
// layouts.
TEST(ReportDates, FirstDateAfterTheLastGivesNoRows)
{
    Filters f = wholePlant();
    f.dataInicial = plantDb().lastDay;
    f.dataFinal = plantDb().firstDay;
    for (const Layout layout : {Layout::Analitico, Layout::SinteticoPorPeriodo}) {
        data::Query q;
        openReport(q, layout, f);
        EXPECT_TRUE(q.isEmpty());
    }
}

// The text has the form 01/03/2024 à 31/03/2024 and must show the dates asked for, not the first
// and last date on which boxes were found.
TEST(ReportDates, PeriodTextNamesBothDates)
{
    Filters f = wholePlant();
    data::Query q;
    openReport(q, Layout::SinteticoPorPeriodo, f);
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.fieldByName(QStringLiteral("PERIODO_PRODUCAO")).asString(),
              f.dataInicial.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ")
                  + f.dataFinal.toString(QStringLiteral("dd/MM/yyyy")));
}

// ---- the plant's special boxes ------------------------------------------------

// Each case is present in the plant and the report treats it as its rule says.
TEST(ReportBoxCases, EachCaseIsCountedOrLeftOutByItsRule)
{
    struct Row
    {
        server::BoxCase caso;
        bool counted;
    };
    // The three counted cases are cancelled boxes that the report keeps. The others fail for one
    // reason each, such as a same-day cancellation, a missing order or line, or a company the user
    // may not see.
    const Row rows[] = {
        {server::BoxCase::CancelledLaterDay, true},
        {server::BoxCase::CancelledSameDayDeboned, true},
        {server::BoxCase::CancelledInventory, true},
        {server::BoxCase::CancelledSameDayDropped, false},
        {server::BoxCase::NotCancelledWithDate, false},
        {server::BoxCase::NotProduction, false},
        {server::BoxCase::WithoutOrder, false},
        {server::BoxCase::OrderWithoutLine, false},
        {server::BoxCase::HiddenCompany, false},
    };
    const expected::Filters all = toExpected(wholePlant());
    for (const Row &r : rows) {
        const server::Box &pb = firstBoxOf(r.caso);
        // This loop tests the C++ rule alone. It has to hold first, since the second loop uses the
        // same rule to judge the statement.
        EXPECT_EQ(expected::inReport(expectedBox(pb.id), all, plantDb().permitted), r.counted)
            << qPrintable(server::boxCaseName(r.caso));
    }
    // The statement itself: the sums with and without one such box differ by
    // exactly that box. Checked through the product's lot total on its day.
    for (const Row &r : rows) {
        const server::Box &pb = firstBoxOf(r.caso);
        const expected::Box &b = expectedBox(pb.id);
        // A box without a lot or product has no lot number or row to look for, so it is left to
        // the loop above.
        if (!b.loteExiste || !b.produtoExiste)
            continue;
        Filters f = wholePlant();
        // One day and one lot leave few boxes in each sum, so a single box wrongly counted shows
        // clearly in the weight, the pieces and the number of boxes.
        f.dataInicial = f.dataFinal = server::fromDayCount(b.dataProducao).date();
        f.lote = b.numeroLote;
        checkReport(f);
    }
}

// Checks the rule on one shipped and one requisitioned box, then the statement on the whole plant:
// the total without the list must be strictly smaller than the total with it.
TEST(ReportBoxCases, ShippedAndRequisitionedBoxesDropOutOnlyWithoutTheList)
{
    const auto &db = plantDb();
    for (const server::BoxCase c : {server::BoxCase::Shipped, server::BoxCase::Requisitioned}) {
        const expected::Box &b = expectedBox(firstBoxOf(c).id);
        expected::Filters e = toExpected(wholePlant());
        EXPECT_TRUE(expected::inReport(b, e, db.permitted)) << qPrintable(server::boxCaseName(c));
        e.listaCaixa = false;
        EXPECT_FALSE(expected::inReport(b, e, db.permitted)) << qPrintable(server::boxCaseName(c));
    }
    Filters with = wholePlant();
    Filters without = wholePlant();
    without.listaCaixa = false;
    data::Query a, b;
    openReport(a, Layout::SinteticoPorPeriodo, with);
    openReport(b, Layout::SinteticoPorPeriodo, without);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    // Each row carries the grand total, so reading the row the query stands on after opening is
    // enough.
    EXPECT_GT(a.fieldByName(QStringLiteral("QUANTIDADE_TOTAL")).asInteger(),
              b.fieldByName(QStringLiteral("QUANTIDADE_TOTAL")).asInteger());
}

// Two internal sequences under one code and description: two rows with the
// same PRODUTO text, each carrying the sum of both.
TEST(ReportBoxCases, TwoSequencesOfOneProductShareTheProductTotal)
{
    // The product filter goes by code, which the two sequences share, so one filter brings the
    // rows of both.
    const expected::Box &second = expectedBox(firstBoxOf(server::BoxCase::SecondSequence).id);
    Filters f = wholePlant();
    f.dataInicial = f.dataFinal = server::fromDayCount(second.dataProducao).date();
    f.produto = QString::number(second.codigoProduto);
    checkReport(f);

    data::Query q;
    openReport(q, Layout::Analitico, f);
    const auto rows = readByDate(q);
    // Groups the rows by product text, because that is what the product total is supposed to
    // follow. Rows of different sequences meet in one group.
    QMap<QString, QList<ActualDataRow>> byText;
    for (const auto &r : rows)
        byText[r.produto] << r;
    // Groups of one row are skipped below, so without this flag the test would pass even if no
    // pair ever turned up.
    bool sawPair = false;
    for (const auto &group : byText) {
        if (group.size() < 2)
            continue;
        sawPair = true;
        for (const auto &r : group)
            expectSame(r.porProduto, group.first().porProduto, r.produto);
    }
    EXPECT_TRUE(sawPair) << "no product with two sequences on one lot and day";
}

// Lots that share a number on one day but differ in description are two lot
// groups in the layouts, and each lot total covers its own rows only.
TEST(ReportBoxCases, LotsWithTheSameNumberKeepTheirOwnTotals)
{
    // The filter is the shared number, so both lots come back and only their descriptions keep
    // them apart.
    const expected::Box &dup = expectedBox(firstBoxOf(server::BoxCase::DuplicateLotNumber).id);
    Filters f = wholePlant();
    f.dataInicial = f.dataFinal = server::fromDayCount(dup.dataProducao).date();
    f.lote = dup.numeroLote;
    checkReport(f);

    data::Query q;
    openReport(q, Layout::Analitico, f);
    const auto rows = readByDate(q);
    QMap<QString, expected::Figures> lotTotal;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const QString lote = std::get<1>(it.key());
        // All rows of a lot must repeat the same lot total, whatever product they show.
        if (lotTotal.contains(lote))
            expectSame(it->porLote, lotTotal[lote], lote);
        lotTotal[lote] = it->porLote;
    }
    EXPECT_GE(lotTotal.size(), 2) << "the lots sharing number " << dup.numeroLote << " did not both show";
    double sum = 0;
    for (const auto &t : lotTotal)
        sum += t.peso;
    ASSERT_FALSE(rows.isEmpty());
    // Shows that no box sits in two lot totals. If the lots hold 30 and 20 kg, the totals add up
    // to the grand total of 50; if they were merged by number, each would show 50 and the sum
    // would be 100.
    EXPECT_NEAR(rows.first().total.peso, sum, kTolerance);
}

// Runs the report with the place filter and then without it. The place columns are filled in the
// first case and NULL in the second, although the boxes themselves still have their places.
TEST(ReportBoxCases, PlaceFilterAddsThePlaceAndItsDescription)
{
    const expected::Box &b = expectedBox(firstBoxOf(server::BoxCase::WithPlace).id);
    ASSERT_TRUE(b.idLocal);
    Filters f = wholePlant();
    f.local = double(*b.idLocal);
    ASSERT_GT(checkReport(f), 0);
    data::Query q;
    openReport(q, Layout::Analitico, f);
    for (q.first(); !q.eof(); q.next()) {
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID_LOCAL_PRODUCAO")).asInteger(), *b.idLocal);
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_LOCAL_PRODUCAO")).asString(), placeDescription(*b.idLocal));
    }
    f.local = 0;
    openReport(q, Layout::Analitico, f);
    ASSERT_FALSE(q.isEmpty());
    for (q.first(); !q.eof(); q.next()) {
        EXPECT_TRUE(q.fieldByName(QStringLiteral("ID_LOCAL_PRODUCAO")).isNull());
        EXPECT_TRUE(q.fieldByName(QStringLiteral("DESCRICAO_LOCAL_PRODUCAO")).isNull());
    }
}

// ---- Q_Peso and Q_Horario -----------------------------------------------------

// Q_Horario takes the box list's parameters and the row's lot and product.
void assignRowParams(data::Query &q, const expected::Box &row, const Filters &f)
{
    // Sets the shared parameters of the box lists first and then adds the three that pick out one
    // row.
    assignBoxListParams(q, server::fromDayCount(row.dataProducao), f);
    // The number alone does not identify the lot, as two lots of a day may share it, so the lot
    // text is passed too.
    q.paramByName(QStringLiteral("p_numero_lote")).setAsFloat(row.numeroLote);
    // The lot as the report row shows it: "number - description".
    q.paramByName(QStringLiteral("LOTE")).setAsString(QString::number(row.numeroLote) + QStringLiteral(" - ")
                                                      + row.descricaoLote);
    q.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(double(row.sequencialProduto));
}

// A box as Q_Peso lists it: the row it goes to (lot number, lot text and
// product sequence), its weight and its pieces.
using ListedBox = std::tuple<double, QString, double, double, double>;

// Sorting both lists lets them be compared without relying on the order of either. Two equal boxes
// stay two entries, so a box missing or listed twice is noticed. The list is taken by value, so
// the caller's own keeps its order.
QList<ListedBox> sorted(QList<ListedBox> l)
{
    std::sort(l.begin(), l.end());
    return l;
}

// Runs the box list statement for one production date and returns what it lists in the shape
// expectedOfDate uses.
QList<ListedBox> boxesOfDate(double dataProducao, const Filters &f)
{
    data::Query q;
    q.setSqlText(pesoSql());
    assignBoxListParams(q, server::fromDayCount(dataProducao), f);
    QList<ListedBox> out;
    for (q.open(); !q.eof(); q.next()) {
        // Weights as numbers, never as text in the session's characters.
        EXPECT_NE(q.fieldByName(QStringLiteral("PESO")).dataType(), data::FieldType::String);
        out << ListedBox{q.fieldByName(QStringLiteral("NUMERO_LOTE")).asFloat(),
                         q.fieldByName(QStringLiteral("LOTE")).asString(),
                         q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat(),
                         q.fieldByName(QStringLiteral("PESO")).asFloat(),
                         q.fieldByName(QStringLiteral("QUANTIDADE_PECA")).asFloat()};
    }
    return out;
}

// The counterpart of boxesOfDate. Weights are compared exactly here, because each is the value of
// a single box and nothing has been added up.
QList<ListedBox> expectedOfDate(double dataProducao, const Filters &f)
{
    const auto &db = plantDb();
    QList<ListedBox> out;
    for (const expected::Box *b : expected::boxListOfDate(db.boxes, toExpected(f), dataProducao, db.permitted))
        out << ListedBox{b->numeroLote, expected::loteText(*b), double(b->sequencialProduto), b->peso, b->quantidade};
    return out;
}

// Every date of the plant under each filter: the statement of a date lists
// the boxes of all its rows, each naming the row it belongs to. The filters
// Q_Peso does not take (lot, product, commercial line) leave it as it is.
TEST_P(ReportFilter, BoxListsOfEachDateFollowTheirOwnRules)
{
    Filters f = wholePlant();
    GetParam().apply(f, sampleBox());
    int listed = 0;
    // Goes day by day over the whole plant, days without boxes included, for which both lists must
    // be empty.
    for (QDate day = f.dataInicial; day <= f.dataFinal; day = day.addDays(1)) {
        const double d = server::toDayCount(day);
        const QList<ListedBox> actual = boxesOfDate(d, f);
        EXPECT_EQ(sorted(actual), sorted(expectedOfDate(d, f))) << qPrintable(day.toString(Qt::ISODate));
        listed += actual.size();
    }
    // Nothing is required when the report shows no rows. The case with an unknown commercial line
    // still lists boxes here, since the box list does not take that filter.
    if (GetParam().expectRows) {
        EXPECT_GT(listed, 0) << "the case lists nothing on this plant";
    }
}

TEST(BoxList, ListsTheBoxesOfADateByItsOwnCancellationRule)
{
    const auto &db = plantDb();
    // The later-cancelled box is counted by the report and missing from the list.
    for (const server::BoxCase c : {server::BoxCase::CancelledLaterDay, server::BoxCase::CancelledInventory,
                                    server::BoxCase::CancelledSameDayDeboned, server::BoxCase::NotCancelledWithDate,
                                    server::BoxCase::Regular, server::BoxCase::Shipped}) {
        const expected::Box &box = expectedBox(firstBoxOf(c).id);
        // Both settings are tried because the cancellation rule must hold whether or not shipped
        // and requisitioned boxes are shown.
        for (const bool lista : {true, false}) {
            Filters f = wholePlant();
            f.listaCaixa = lista;
            EXPECT_EQ(sorted(boxesOfDate(box.dataProducao, f)), sorted(expectedOfDate(box.dataProducao, f)))
                << qPrintable(server::boxCaseName(c)) << " lista " << lista;
            // Equal lists do not say whether this particular box is in them, so it is looked up by
            // its id in the expected list.
            const auto listed = expected::boxListOfDate(db.boxes, toExpected(f), box.dataProducao, db.permitted);
            const bool boxListed = std::any_of(listed.cbegin(), listed.cend(),
                                               [&box](const expected::Box *b) { return b->id == box.id; });
            // The two rules part in both directions. The report goes by the cancellation date, so
            // it keeps a box cancelled on a later day; the list goes by the flag and drops it.
            if (c == server::BoxCase::CancelledLaterDay) {
                EXPECT_FALSE(boxListed);
                EXPECT_TRUE(expected::inReport(box, toExpected(f), db.permitted));
            }
            // The reverse case: the flag is 0, so the list shows the box, while the same-day date
            // makes the report drop it.
            if (c == server::BoxCase::NotCancelledWithDate) {
                EXPECT_TRUE(boxListed);
                EXPECT_FALSE(expected::inReport(box, toExpected(f), db.permitted));
            }
        }
    }
}

// The first and last label of a row whose labels run past midnight at the end
// of a month: compared as dates, not as day-first text.
TEST(LabelTimes, FirstAndLastLabelAcrossAMonthBoundary)
{
    const auto &db = plantDb();
    const expected::Box &model = sampleBox();
    // The last day of a month before the plant's range, so the other tests'
    // figures stay put.
    const QDate before = db.firstDay.addMonths(-2);
    const QDate day(before.year(), before.month(), before.daysInMonth());
    // Chosen so that text order gives the wrong answer. As day-first text, the label of the 1st
    // would come before those of the month's last day and 23:59:59 would come last. In time,
    // 22:15:00 is first and 01:30:05 of the next day is last.
    const QDateTime labels[] = {QDateTime(day, QTime(22, 15, 0)), QDateTime(day.addDays(1), QTime(1, 30, 5)),
                                QDateTime(day, QTime(23, 59, 59))};
    // The plant's own box is needed as well, because the flattened one does not carry the lot and
    // warehouse keys that the insert requires.
    const server::Box *src = nullptr;
    for (const auto &b : db.plant.boxes)
        if (b.id == model.id)
            src = &b;
    ASSERT_NE(src, nullptr);

    data::Query ins;
    ins.setSqlText(QStringLiteral(
        "INSERT INTO VELOR_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_PARAMETRO_LOTE, SEQUENCIAL_PRODUTO, "
        "CODIGO_ALMOXARIFADO, ID_TABELA_PCP, ID_LOCAL_PRODUCAO, DATA_PRODUCAO, DATA_ETIQUETA, PESO, QUANTIDADE, "
        "PRODUCAO, CANCELADO, EXPEDIDO) VALUES (:id, :lote, :seq, :almox, :tabela, :local, :producao, :etiqueta, "
        "10, 1, 1, 0, 0)"));
    // The three boxes take consecutive ids from here, which must not be in use in the table.
    qint64 id = 900000000;
    for (const QDateTime &label : labels) {
        ins.paramByName(QStringLiteral("id")).setAsFloat(double(id++));
        ins.paramByName(QStringLiteral("lote")).setAsFloat(src->lote);
        ins.paramByName(QStringLiteral("seq")).setAsFloat(src->sequencialProduto);
        ins.paramByName(QStringLiteral("almox")).setAsFloat(src->almoxarifado);
        // The sample box passed the report's conditions, which require an order, so the value is
        // there to dereference.
        ins.paramByName(QStringLiteral("tabela")).setAsFloat(*src->tabelaPcp);
        if (src->localProducao)
            ins.paramByName(QStringLiteral("local")).setAsFloat(*src->localProducao);
        else
            ins.paramByName(QStringLiteral("local")).setAsString(QString());
        ins.paramByName(QStringLiteral("producao")).setAsDate(day);
        ins.paramByName(QStringLiteral("etiqueta")).setAsDateTime(label);
        // The boxes stay in the database for the rest of the run and are not added to
        // plantDb().boxes. This works because their date lies outside the range that wholePlant
        // asks for.
        ins.execSql();
    }

    data::Query q;
    q.setSqlText(horarioSql());
    // A copy of the sample box moved to the new date, so its lot and product still match the
    // inserted boxes.
    expected::Box row = model;
    row.dataProducao = server::toDayCount(day);
    assignRowParams(q, row, wholePlant());
    q.open();
    ASSERT_FALSE(q.eof());
    const QString fmt = QStringLiteral("dd/MM/yyyy HH:mm:ss");
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_INICIAL")).asString(), labels[0].toString(fmt));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_FINAL")).asString(), labels[1].toString(fmt));

    // No matching box: one row, both times NULL.
    row.dataProducao = server::toDayCount(day.addDays(-1));
    q.close();
    assignRowParams(q, row, wholePlant());
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_TRUE(q.fieldByName(QStringLiteral("DATA_INICIAL")).isNull());
    EXPECT_TRUE(q.fieldByName(QStringLiteral("DATA_FINAL")).isNull());
    // There must be exactly one row even when nothing matches, as an aggregate without grouping
    // gives, so a caller can read the two times without testing for an empty result.
    q.next();
    EXPECT_TRUE(q.eof());
}

// Checks the label times of a real report row against the earliest and latest label among the
// boxes that boxList gives for it.
TEST(LabelTimes, MatchTheBoxListOfARow)
{
    const auto &db = plantDb();
    const expected::Box &row = sampleBox();
    data::Query q;
    q.setSqlText(horarioSql());
    assignRowParams(q, row, wholePlant());
    q.open();
    const auto listed = expected::boxList(db.boxes, toExpected(wholePlant()),
                                          {row.numeroLote, row.dataProducao, row.sequencialProduto, row.descricaoLote},
                                          db.permitted);
    // Fatal, because the next line takes the first box of the list.
    ASSERT_FALSE(listed.isEmpty());
    double lo = listed.first()->dataEtiqueta, hi = lo;
    for (const auto *b : listed) {
        lo = std::min(lo, b->dataEtiqueta);
        hi = std::max(hi, b->dataEtiqueta);
    }
    const QString fmt = QStringLiteral("dd/MM/yyyy HH:mm:ss");
    // Compared as text down to the second, which is the form in which the statement returns the
    // times.
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_INICIAL")).asString(), server::fromDayCount(lo).toString(fmt));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_FINAL")).asString(), server::fromDayCount(hi).toString(fmt));
}

// ---- Q_Linha ------------------------------------------------------------------

QStringList linesOf(double company)
{
    // Returns the lines in the order the statement gives them, because that order is part of what
    // is tested. A company of 0 asks for all permitted companies.
    data::Query q;
    q.setSqlText(linhaSql());
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(company);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.fieldByName(QStringLiteral("descricao")).asString();
    return out;
}

QStringList expectedLines(int company)
{
    const auto &plant = plantDb().plant;
    QSet<int> companies;
    for (const auto &c : plant.companies)
        companies.insert(c.codigo);
    QStringList out;
    for (const auto &l : plant.lines) {
        // A line needs a company that is permitted and also exists in the plant's list of
        // companies.
        if (!plantDb().permitted.contains(l.empresa) || !companies.contains(l.empresa))
            continue;
        if (company != 0 && l.empresa != company)
            continue;
        out << QString::number(l.id) + QStringLiteral(" - ") + l.descricao;
    }
    out << QStringLiteral("0 - TODAS");
    // Sorts by UTF-8 bytes, which is how SQLite compares text by default, and not by number: "10 -
    // ..." comes before "2 - ...". The entry "0 - TODAS" comes first because the other ids do not
    // begin with 0.
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    return out;
}

TEST(ProductionLines, AllPermittedCompaniesOrOneWithTodasFirst)
{
    const auto &plant = plantDb().plant;
    const QStringList all = linesOf(0);
    EXPECT_EQ(all, expectedLines(0));
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.first(), QStringLiteral("0 - TODAS"));
    int visible = 0, hidden = 0;
    for (const auto &c : plant.companies) {
        const QStringList one = linesOf(c.codigo);
        // For a hidden company the expected list is built with -1, a code no line is meant to
        // have, so only the entry for all lines remains.
        EXPECT_EQ(one, expectedLines(c.visivel ? c.codigo : -1)) << c.codigo;
        EXPECT_EQ(one.first(), QStringLiteral("0 - TODAS"));
        (c.visivel ? visible : hidden)++;
        if (!c.visivel) {
            EXPECT_EQ(one, QStringList{QStringLiteral("0 - TODAS")}) << "lines of a company the user may not see";
        }
    }
    // Makes sure the loop met both kinds of company; with only visible ones the check on hidden
    // lines would never have run.
    EXPECT_GT(visible, 0);
    EXPECT_GT(hidden, 0);
}

} // namespace
