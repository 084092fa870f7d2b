// The box lists of "Analítico". Each weight is read as a number and
// formatted here: under Oracle's default "." and under the Brazilian "," of
// SET_NLS_PARAMETERS the page lists the same weights. Every list is the list
// its row's own statement gives (the boxes of the row's lot, by number and
// name, production date and product sequence under the run's filters,
// in that statement's order, each weight as the server writes it in the
// session's numeric characters, read back with them), though the run reads
// the boxes with one statement per production date; a second run lists them
// as they are then. A row whose production date was computed with fractions
// of a day still finds its boxes.
#include "fixture.h"
#include "plant_figures.h"
#include "report_run.h"

#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include "box_list.h"
#include <romaneio/report/datacursor.h>
#include <romaneio/report/element.h>
#include <romaneio/report/report.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <tuple>

namespace romaneio::test {
namespace {

// The list of one report row, selected by the row alone, with the weight as
// text in the session's numeric characters.
const char *const kRowStatement = R"(SELECT trim(T.PESO) PESO, T.Quantidade QUANTIDADE_PECA
  FROM velor_pcp.lote_entrada t, velor_pcp.parametro_lote pl, velor_mat.almoxarifado a,
       velor_ven.produto p, velor_mat.material m, velor_pcp.tabela_pcp tp, velor_pcp.linha_producao lp
 WHERE t.id_parametro_lote = pl.id_parametro_lote AND t.codigo_almoxarifado = a.codigo_almoxarifado
   AND t.sequencial_produto = p.sequencial_produto AND t.id_tabela_pcp = tp.id_tabela_pcp
   AND p.codigo_material = m.codigo_material AND tp.id_linha_producao = lp.id_linha_producao
   AND nvl(t.ID_TABELA_PCP,0) = DECODE(:ID_TABELA_PCP,0,nvl(t.ID_TABELA_PCP,0),:ID_TABELA_PCP)
   AND m.codigo_familia = DECODE(:codigo_familia,0,m.codigo_familia,:codigo_familia)
   AND m.codigo_grupo = DECODE(:codigo_grupo,0,m.codigo_grupo,:codigo_grupo)
   AND nvl(t.id_local_producao,0) = DECODE(:ID_LOCAL_PRODUCAO, 0, nvl(t.id_local_producao,0), :ID_LOCAL_PRODUCAO)
   AND pl.numero_lote = :p_numero_lote AND pl.numero_lote||' - '||pl.descricao = :LOTE
   AND LP.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,LP.CODIGO_EMPRESA,:CODIGO_EMPRESA)
   AND t.data_producao = :data_producao AND t.sequencial_produto = :sequencial_produto
   AND T.PRODUCAO = 1
   AND (T.CANCELADO = 0 OR (T.CANCELADO = 1 AND EXISTS (SELECT 1 FROM velor_pcp.inventario_canceladas i
                                                         WHERE i.id_lote_entrada = t.id_lote_entrada)))
   AND TP.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO,0,TP.ID_LINHA_PRODUCAO,:ID_LINHA_PRODUCAO)
   AND ((:LISTA_CAIXA = 1) OR ((:LISTA_CAIXA = 0) AND ((T.EXPEDIDO = 0) AND (T.ID_REQUISICAO_PRODUTO_ITEM IS NULL))))
   AND LP.CODIGO_EMPRESA IN (Select codigo_empresa from velor.empresas_permitidas))";

struct PrintedList
{
    double numeroLote;
    QString lote;
    QDateTime dataProducao;
    double sequencial;
    std::string memo;   // its memo's lines
};

QString rowList(const PrintedList &row, const packinglist::Filters &f)
{
    data::Query q;
    q.setSqlText(QString::fromUtf8(kRowStatement));
    packinglist::assignBoxListParams(q, row.dataProducao, f);
    q.paramByName(QStringLiteral("P_NUMERO_LOTE")).setAsFloat(row.numeroLote);
    q.paramByName(QStringLiteral("LOTE")).setAsString(row.lote);
    q.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(row.sequencial);
    const QChar decimal = data::Database::byAlias(QStringLiteral("Data_Base"))->decimalSeparator();
    QString text;
    for (q.open(); !q.eof(); q.next())
        text += packinglist::boxListEntry(data::readServerNumber(q.fieldByName(QStringLiteral("PESO")).asString(), decimal),
                                          q.fieldByName(QStringLiteral("QUANTIDADE_PECA")).asFloat());
    return text;
}

// Prints "Analítico" and takes down each row's memo as its band is filled,
// and how many times Q_Peso ran.
struct RecordedRun
{
    QVector<PrintedList> lists;
    int pesoStatements = 0;
};

RecordedRun printRecording(ReportRun &run)
{
    RecordedRun out;
    report::Report &r = run.layouts().ppReport1();
    const report::Memo &memo = r.element<report::Memo>(QStringLiteral("ppMemo1"));
    const std::function<void()> fill = r.detail().beforePrint;
    const auto restore = qScopeGuard([&r, fill] { r.detail().beforePrint = fill; });
    r.detail().beforePrint = [&] {
        fill();
        const report::DataCursor &c = *r.dataCursor();
        out.lists.push_back({c.value(QStringLiteral("NUMERO_LOTE")).toDouble(), c.value(QStringLiteral("LOTE")).toString(),
                             c.value(QStringLiteral("DATA_PRODUCAO")).toDateTime(),
                             c.value(QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble(),
                             memo.lines().join(QLatin1Char('\n')).toStdString()});
    };
    run.layouts().Q_Peso().beforeOpen = [&out](data::Query &) { ++out.pesoStatements; };
    run.print(packinglist::Layout::Analitico);
    run.layouts().Q_Peso().beforeOpen = nullptr;
    return out;
}

// Each memo holds one line, its row's list; returns how many lists had boxes.
int expectEveryListIsItsRows(const RecordedRun &printed, const packinglist::Filters &f)
{
    int withBoxes = 0;
    for (const PrintedList &row : printed.lists) {
        const QString expected = rowList(row, f);
        EXPECT_EQ(row.memo, expected.toStdString())
            << row.lote.toStdString() << " of " << row.dataProducao.toString(Qt::ISODate).toStdString()
            << ", sequence " << row.sequencial;
        withBoxes += !expected.isEmpty();
    }
    QSet<QDateTime> dates;
    for (const PrintedList &row : printed.lists)
        dates.insert(row.dataProducao);
    EXPECT_EQ(printed.pesoStatements, dates.size()) << "one statement per production date";
    return withBoxes;
}

struct WeightCase
{
    const char *name;
    bool brazilianSession;
    bool rowMovedByDateArithmetic;
};

class BoxWeights : public ::testing::TestWithParam<WeightCase>
{
protected:
    // The run the case describes, on a copy of the plant of its own.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        run = std::make_unique<ReportRun>(copy.folder());
        f.de = run->panel.values.dataInicial;
        f.ate = run->panel.values.dataFinal;
        f.listaCaixa = run->panel.values.listaCaixa;
        const WeightCase &c = GetParam();
        if (c.rowMovedByDateArithmetic) {
            // Every box of one row moves to 07:12:01 of its day, computed as
            // Oracle code would: the row and its list stay the same.
            const server::Box *b = fig.countedBoxes(f).front();
            const QString day = fig.day(*b).toString(QStringLiteral("dd/MM/yyyy"));
            run->exec(QStringLiteral("UPDATE VELOR_PCP.LOTE_ENTRADA SET DATA_PRODUCAO = TO_DATE('%1', 'DD/MM/YYYY') + 0.1 "
                                     "+ 0.2 + 1/86400 WHERE DATA_PRODUCAO = TO_DATE('%1', 'DD/MM/YYYY') AND "
                                     "SEQUENCIAL_PRODUTO = %2 AND ID_PARAMETRO_LOTE IN (SELECT ID_PARAMETRO_LOTE FROM "
                                     "VELOR_PCP.PARAMETRO_LOTE WHERE NUMERO_LOTE = %3)")
                          .arg(day)
                          .arg(b->sequencialProduto)
                          .arg(fig.lotNumber(*b)));
        }
        if (c.brazilianSession)
            run->exec(QStringLiteral("BEGIN VELOR.SET_NLS_PARAMETERS; END;"));
    }
    void TearDown() override
    {
        run.reset();
        QLocale::setDefault(QLocale::c());
    }

    const server::Plant &plant = Fixture::instance().plant();
    PlantFigures fig{plant};
    WritableCopy copy;
    std::unique_ptr<ReportRun> run;
    RunFilters f;

    // Every entry the box lists must print: each report row (date, lot,
    // product sequence) lists the boxes of its date, lot number and sequence.
    QStringList expectedEntries() const
    {
        std::set<std::tuple<QDate, QString, int>> rows;
        for (const server::Box *b : fig.countedBoxes(f))
            rows.insert({fig.day(*b), fig.lotText(*b), b->sequencialProduto});
        QStringList out;
        for (const auto &[day, lote, seq] : rows)
            for (const server::Box *b : fig.listedFor(f, day, lote, seq))
                out << boxEntry(b->peso, b->quantidade).simplified();
        out.sort();
        return out;
    }
};

QStringList printedEntries(const PdfText &pdf)
{
    static const QRegularExpression entry(QStringLiteral("(?<![\\d,.])\\d{1,3}(?:\\.\\d{3})*,\\d{3} - \\d{2,} \\|"));
    QStringList out;
    for (const QString &page : pdf.pages) {
        auto it = entry.globalMatch(page.simplified());
        while (it.hasNext())
            out << it.next().captured(0);
    }
    out.sort();
    return out;
}

TEST_P(BoxWeights, ListTheSameWeightsWhateverTheSessionsDecimalCharacter)
{
    const QStringList expected = expectedEntries();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(printedEntries(run->print(packinglist::Layout::Analitico)), expected);
}

TEST_P(BoxWeights, EveryListIsTheListOfItsOwnRow)
{
    const RecordedRun printed = printRecording(*run);
    ASSERT_FALSE(printed.lists.isEmpty());
    EXPECT_GT(expectEveryListIsItsRows(printed, run->panel.values), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, BoxWeights,
                         ::testing::Values(WeightCase{"OracleDefaultPoint", false, false},
                                           WeightCase{"BrazilianComma", true, false},
                                           WeightCase{"BrazilianCommaRowAtComputedTime", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The row events run without pages, as the benchmarks time the statements,
// fill each row's box list as the printed run does, and run as many box-list
// and label-time statements.
TEST(RowEvents, WithoutPagesFillTheBoxListsOfThePrintedRun)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const auto resetLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    ReportRun run;
    const auto asText = [](const QVector<PrintedList> &lists) {
        std::vector<std::string> out;
        for (const PrintedList &l : lists)
            out.push_back(QStringLiteral("%1 %2 %3 %4 ")
                              .arg(l.dataProducao.toString(Qt::ISODate))
                              .arg(l.numeroLote)
                              .arg(l.lote)
                              .arg(l.sequencial)
                              .toStdString()
                          + l.memo);
        return out;
    };

    int printedTimes = 0;
    run.layouts().Q_Horario().beforeOpen = [&printedTimes](data::Query &) { ++printedTimes; };
    const RecordedRun printed = printRecording(run);
    ASSERT_FALSE(printed.lists.isEmpty());

    RecordedRun unpaged;
    int unpagedTimes = 0;
    run.layouts().Q_Horario().beforeOpen = [&unpagedTimes](data::Query &) { ++unpagedTimes; };
    run.layouts().Q_Peso().beforeOpen = [&unpaged](data::Query &) { ++unpaged.pesoStatements; };
    run.open(packinglist::Layout::Analitico);
    const report::Report &r = run.layouts().ppReport1();
    const report::Memo &memo = r.element<report::Memo>(QStringLiteral("ppMemo1"));
    run.layouts().runRowEvents(packinglist::Layout::Analitico, [&] {
        const report::DataCursor &c = *r.dataCursor();
        unpaged.lists.push_back({c.value(QStringLiteral("NUMERO_LOTE")).toDouble(),
                                 c.value(QStringLiteral("LOTE")).toString(),
                                 c.value(QStringLiteral("DATA_PRODUCAO")).toDateTime(),
                                 c.value(QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble(),
                                 memo.lines().join(QLatin1Char('\n')).toStdString()});
    });
    run.layouts().Q_Peso().beforeOpen = nullptr;
    run.layouts().Q_Horario().beforeOpen = nullptr;

    EXPECT_EQ(asText(unpaged.lists), asText(printed.lists));
    EXPECT_EQ(unpaged.pesoStatements, printed.pesoStatements);
    QSet<QDateTime> dates;
    for (const PrintedList &row : printed.lists)
        dates.insert(row.dataProducao);
    EXPECT_EQ(unpagedTimes, dates.size()) << "the label times once per production date";
    EXPECT_EQ(unpagedTimes, printedTimes);
    EXPECT_TRUE(memo.lines().isEmpty()) << "each row's list is cleared after the row";
}

// One row holding boxes of two lots of one number and name, of two
// companies, whose statement returns them neither by weight nor by id: the
// lots by company, then the boxes' order, warehouse, place (none first),
// state, weight, pieces and id.
TEST(BoxListOrder, FollowsTheRowsOwnStatementAcrossLotsPlacesAndWeights)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const auto resetLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    const server::Plant &plant = Fixture::instance().plant();
    WritableCopy copy;
    ReportRun run(copy);
    QList<int> visible = plant.visibleCompanies();
    ASSERT_GE(visible.size(), 2);
    std::sort(visible.begin(), visible.end());
    const int first = visible.at(0), second = visible.at(1);
    const PlantFigures fig(plant);
    ASSERT_NE(fig.orderOf(first), 0);
    ASSERT_NE(fig.orderOf(second), 0);
    ASSERT_FALSE(plant.places.isEmpty());
    const server::Box *model = fig.regularBox();
    ASSERT_NE(model, nullptr);

    // A day of its own, before the plant's boxes.
    const QDate day = plant.options.firstDay.addDays(-40);
    // The second company's lot has the lower id.
    const int lotOfSecond = 99901, lotOfFirst = 99902;
    for (const auto &[id, company] : {std::pair{lotOfSecond, second}, std::pair{lotOfFirst, first}})
        run.exec(QStringLiteral("INSERT INTO VELOR_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                                "DESCRICAO) VALUES (%1, %2, 9990, 'Abate de Bovinos Nelore')")
                     .arg(id)
                     .arg(company));
    const struct
    {
        int lot;
        bool placed;
        const char *peso;
        int pecas;
        int expedido;
    } boxes[] = {
        {lotOfFirst, true, "10", 4, 0},   {lotOfFirst, false, "20", 2, 0}, {lotOfFirst, true, "5", 3, 0},
        {lotOfFirst, true, "5", 2, 0},    {lotOfFirst, true, "10", 4, 0},  {lotOfFirst, true, "1", 1, 1},
        {lotOfSecond, false, "30", 9, 0},
    };
    const qint64 firstId = 990000001;
    qint64 id = firstId;
    for (const auto &b : boxes)
        run.exec(QStringLiteral("INSERT INTO VELOR_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_PARAMETRO_LOTE, "
                                "SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, ID_TABELA_PCP, ID_LOCAL_PRODUCAO, "
                                "DATA_PRODUCAO, PESO, QUANTIDADE, PRODUCAO, CANCELADO, EXPEDIDO) VALUES (%1, %2, %3, "
                                "%4, %5, %6, TO_DATE('%7', 'DD/MM/YYYY'), %8, %9, 1, 0, %10)")
                     .arg(id++)
                     .arg(b.lot)
                     .arg(model->sequencialProduto)
                     .arg(model->almoxarifado)
                     .arg(fig.orderOf(b.lot == lotOfFirst ? first : second))
                     .arg(b.placed ? QString::number(plant.places.first().id) : QStringLiteral("NULL"))
                     .arg(day.toString(QStringLiteral("dd/MM/yyyy")))
                     .arg(QLatin1String(b.peso))
                     .arg(b.pecas)
                     .arg(b.expedido));
    run.panel.values.dataInicial = run.panel.values.dataFinal = day;

    const RecordedRun printed = printRecording(run);
    ASSERT_EQ(printed.lists.size(), 1);
    expectEveryListIsItsRows(printed, run.panel.values);
    // The first company's lot first; in it the box of no place, then by
    // weight and pieces, two alike by id, and the shipped box after those
    // not shipped, light as it is; then the second company's lot.
    EXPECT_EQ(printed.lists.front().memo,
              " 20,000 - 02 |  5,000 - 02 |  5,000 - 03 |  10,000 - 04 |  10,000 - 04 |  1,000 - 01 |  30,000 - 09 | ");

    // The first box turns the lightest of its place: the next run lists it so.
    run.exec(QStringLiteral("UPDATE VELOR_PCP.LOTE_ENTRADA SET PESO = 3 WHERE ID_LOTE_ENTRADA = %1").arg(firstId));
    const RecordedRun again = printRecording(run);
    ASSERT_EQ(again.lists.size(), 1);
    expectEveryListIsItsRows(again, run.panel.values);
    EXPECT_EQ(again.lists.front().memo,
              " 20,000 - 02 |  3,000 - 04 |  5,000 - 02 |  5,000 - 03 |  10,000 - 04 |  1,000 - 01 |  30,000 - 09 | ");
}

} // namespace
} // namespace romaneio::test
