// The box list of "Analítico" reads each weight from the text the server
// writes (TRIM of the number) with the session's decimal character: under
// Oracle's default "." and under the Brazilian "," of SET_NLS_PARAMETERS the
// page lists the same weights. A row whose production date was computed with
// fractions of a day still finds its boxes.
#include "fixture.h"
#include "plant_figures.h"
#include "report_run.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace romaneio::test {
namespace {

struct WeightCase
{
    const char *name;
    bool brazilianSession;
    bool rowMovedByDateArithmetic;
};

class BoxWeights : public ::testing::TestWithParam<WeightCase>
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    const server::Plant &plant = Fixture::instance().plant();
    PlantFigures fig{plant};

    // Every entry the box lists must print: each report row (date, lot,
    // product sequence) lists the boxes of its date, lot number and sequence.
    QStringList expectedEntries(const RunFilters &f) const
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
    const WeightCase &c = GetParam();
    WritableCopy copy;
    ReportRun run(copy.folder());
    RunFilters f;
    f.de = run.panel.values.dataInicial;
    f.ate = run.panel.values.dataFinal;
    f.listaCaixa = run.panel.values.listaCaixa;

    if (c.rowMovedByDateArithmetic) {
        // Every box of one row moves to 07:12:01 of its day, computed as
        // Oracle code would: the row and its list stay the same.
        const server::Box *b = fig.countedBoxes(f).front();
        const QString day = fig.day(*b).toString(QStringLiteral("dd/MM/yyyy"));
        run.exec(QStringLiteral("UPDATE VELOR_PCP.LOTE_ENTRADA SET DATA_PRODUCAO = TO_DATE('%1', 'DD/MM/YYYY') + 0.1 + 0.2 "
                                "+ 1/86400 WHERE DATA_PRODUCAO = TO_DATE('%1', 'DD/MM/YYYY') AND SEQUENCIAL_PRODUTO = %2 "
                                "AND ID_PARAMETRO_LOTE IN (SELECT ID_PARAMETRO_LOTE FROM VELOR_PCP.PARAMETRO_LOTE "
                                "WHERE NUMERO_LOTE = %3)")
                     .arg(day)
                     .arg(b->sequencialProduto)
                     .arg(fig.lotNumber(*b)));
    }
    if (c.brazilianSession)
        run.exec(QStringLiteral("BEGIN VELOR.SET_NLS_PARAMETERS; END;"));

    const QStringList expected = expectedEntries(f);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(printedEntries(run.print(0)), expected);
}

INSTANTIATE_TEST_SUITE_P(Sessions, BoxWeights,
                         ::testing::Values(WeightCase{"OracleDefaultPoint", false, false},
                                           WeightCase{"BrazilianComma", true, false},
                                           WeightCase{"BrazilianCommaRowAtComputedTime", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace romaneio::test
