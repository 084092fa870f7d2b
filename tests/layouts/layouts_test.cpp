// The three packing-list layouts printed to PDF from the test plant and read
// back as text: headers, page breaks, group texts, figures and box lists are
// checked against what the plant's boxes add up to.
#include "fixture.h"
#include "plant_figures.h"
#include "pdf_words.h"
#include "report_run.h"

#include <romaneio/data/query.h>
#include <romaneio/report/report.h>
#include <romaneio/server/day_count.h>

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace romaneio::test {
namespace {

using packinglist::Layout;
using packinglist::NameLabel;

// Prints the layouts through ReportRun and compares the pages' text, bookmarks and word positions
// with figures summed from the plant's boxes by PlantFigures. LayoutsTest holds what the tests
// share: filtersOf turns the panel into filters and byDate groups the counted boxes under a
// LotKey. pagesByLot files the printed pages under the same kind of key, so a test joins both
// sides by key. Tests that change rows of the plant do so on a WritableCopy, since the fixture's
// plant is shared.
const QString kShortDate = QStringLiteral("dd/MM/yyyy");

// Texts separated by any run of blanks (pdftotext lays columns out with them).
QRegularExpression spaced(const QStringList &parts)
{
    // After a caption's colon the value may follow without a blank.
    QString pattern;
    // Builds one pattern from the parts: {"Total Peso:", "10,000", "Total Peças:"} allows no blank
    // between the colon and 10,000 but wants at least one before the second "Total". The colon
    // test still works on the escaped text, because escaping puts a backslash before the colon and
    // leaves the colon last.
    for (const QString &p : parts) {
        if (!pattern.isEmpty())
            pattern += pattern.endsWith(QLatin1Char(':')) ? QStringLiteral("\\s*") : QStringLiteral("\\s+");
        // Outer blanks are dropped because the separator already covers them. Blanks inside a part
        // are escaped and stay literal, so one blank there matches exactly one on the page; texts
        // that may lie further apart must be passed as separate parts.
        pattern += QRegularExpression::escape(p.trimmed());
    }
    return QRegularExpression(pattern);
}

bool has(const QString &text, const QStringList &parts)
{
    // The search is not anchored and \s also matches line breaks, so the parts may begin anywhere,
    // but must follow one another in this order with nothing except blanks between them.
    return spaced(parts).match(text).hasMatch();
}

// One lot group of a by-date layout: a production date and a LOTE text.
struct LotKey
{
    // Null for the period layout, whose pages carry no production date; its lots are looked up as
    // {QDate(), lote}.
    QDate day;
    QString lote;
    bool operator<(const LotKey &o) const
    {
        // Date first, then the lot text by character code, without regard to the locale.
        // PaginationTest compares page i with the i-th key, so this must stay the order in which
        // the report prints its lots.
        return day != o.day ? day < o.day : QString::compare(lote, o.lote, Qt::CaseSensitive) < 0;
    }
};

// What byDate adds up for one LotKey. A box goes into total, products and sequences together, so
// the products sum to the total and both maps have the same keys.
struct LotGroup
{
    int numero = 0;
    Sums total;
    std::map<QString, Sums> products;             // by PRODUTO text, in report order
    // Two sequences can share one PRODUTO text. They are then separate rows with box lists of
    // their own, though their figures are merged in products.
    std::map<QString, QSet<int>> sequences;       // PRODUTO text -> SEQUENCIAL_PRODUTO
};

// The pages of a layout by the lot group they print: the date comes from the
// last date header seen (by-date layouts), the lot from the lot group's own
// header, the last "Lote:" of a page (the page header's comes first). A page
// without a lot header continues the lot before it; pages before the first
// lot header are kept under an empty key.
std::map<LotKey, QString> pagesByLot(const PdfText &pdf)
{
    // Matches the header with or without "(continuação)" after the date. The period layout's
    // "Período da Produção:" does not match, so its pages keep the null date.
    static const QRegularExpression dateRe(QStringLiteral("Data de Produção:\\s*(\\d\\d/\\d\\d/\\d{4})"));
    // The lazy capture leaves the optional suffix outside: "Lote: 9990 - Nelore (continuação)"
    // gives "9990 - Nelore", so a continued page gets the same key as the page that started the
    // lot.
    static const QRegularExpression loteRe(QStringLiteral("^\\s*Lote:\\s*(.+?)(?:\\s+\\(continuação\\))?\\s*$"),
                                           QRegularExpression::MultilineOption);
    std::map<LotKey, QString> out;
    // Lives across the pages, which must therefore be read in print order: a page without headers
    // takes the key left by the page before it.
    LotKey current;
    for (const QString &page : pdf.pages) {
        const auto date = dateRe.match(page);
        // A date header forgets the lot of the page before, even when it repeats the same date. A
        // page with a date but no lot header is thus filed under that date with an empty lot, not
        // added to the earlier lot.
        if (date.hasMatch()) {
            current.day = QDate::fromString(date.captured(1), kShortDate);
            current.lote.clear();
        }
        QString lote;
        for (auto it = loteRe.globalMatch(page); it.hasNext();)
            lote = it.next().captured(1);
        // The page header's filter line starts with "Lote:" too, and its capture can run on into
        // the "Família:" caption beside it. Such a capture is no lot name and must not replace the
        // current one.
        if (!lote.isEmpty() && !lote.contains(QStringLiteral("Família:")))
            current.lote = lote;
        // Pages of one key are joined in print order, so totals printed on a lot's last page are
        // found in the same text as its first products.
        out[current] += page;
    }
    return out;
}

class LayoutsTest : public ::testing::Test
{
protected:
    // The default locale is shared by the whole process, so it is set before each test rather than
    // taken as the previous test left it. The expected texts use Brazilian separators, as in
    // "15,250".
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Must stay above fig: members are initialised in the order of declaration, and fig is built
    // from this reference.
    const server::Plant &plant = Fixture::instance().plant();
    PlantFigures fig{plant};

    // Carries over the dates, the place and the box-list switch, and nothing else. A company or
    // production line chosen on the panel does not reach the expected figures through here, so a
    // test that sets one has to state its expectations itself.
    RunFilters filtersOf(const TestPanel &panel) const
    {
        RunFilters f;
        f.de = panel.values.dataInicial;
        f.ate = panel.values.dataFinal;
        f.local = int(panel.values.local);
        f.listaCaixa = panel.values.listaCaixa;
        return f;
    }

    // A group, a product or a sequence exists here because some counted box created it, so none is
    // empty. LabelTimesTest relies on this when it takes the first product of a group without
    // checking.
    std::map<LotKey, LotGroup> byDate(const RunFilters &f) const
    {
        std::map<LotKey, LotGroup> groups;
        for (const server::Box *b : fig.countedBoxes(f)) {
            LotGroup &g = groups[{fig.day(*b), fig.lotText(*b)}];
            g.numero = fig.lotNumber(*b);
            g.total.add(*b);
            g.products[fig.productText(*b)].add(*b);
            g.sequences[fig.productText(*b)].insert(b->sequencialProduto);
        }
        return groups;
    }

    // "Início:" and "Término:" for the first row of a date, as Q_Horario
    // answers for it: first and last label time of its listed boxes.
    std::pair<QString, QString> labelTimes(const RunFilters &f, const QDate &day, const QString &lote,
                                           int sequencial) const
    {
        // The zeros are placeholders and must not take part in the comparison: std::min against 0
        // would keep 0 for any later label time. The any flag makes the first box set both ends.
        double lo = 0, hi = 0;
        bool any = false;
        for (const server::Box *b : fig.listedFor(f, day, lote, sequencial)) {
            lo = any ? std::min(lo, b->dataEtiqueta) : b->dataEtiqueta;
            hi = any ? std::max(hi, b->dataEtiqueta) : b->dataEtiqueta;
            any = true;
        }
        // With no listed box both texts stay empty. The caller's candidate then reads "Início:
        // Término:", the two captions with no times.
        if (!any)
            return {};
        const QString fmt = QStringLiteral("dd/MM/yyyy HH:mm:ss");
        return {server::fromDayCount(lo).toString(fmt), server::fromDayCount(hi).toString(fmt)};
    }
};

// ---- pagination -------------------------------------------------------------

struct PagingCase
{
    Layout layout;
    bool byDate;
};

// googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// PagingCase; a failing case is then shown by the name of its layout instead of its raw bytes.
void PrintTo(const PagingCase &c, std::ostream *os)
{
    *os << reportName(c.layout);
}

// LayoutsTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PaginationTest : public LayoutsTest, public ::testing::WithParamInterface<PagingCase>
{
};

// Each lot group opens a page of its own; in the by-date layouts the date
// header opens the first page of its date, on the page of the date's first
// lot, never on a page of its own, and every further page of the date
// repeats it with "(continuação)".
TEST_P(PaginationTest, StartsAPageForEachLotGroupAndNoneForADateAlone)
{
    const PagingCase &c = GetParam();
    ReportRun run;
    const PdfText pdf = run.print(c.layout);
    const RunFilters f = filtersOf(run.panel);

    // The keys in the order their pages must come out: by date and then lot from the map, or by
    // lot text alone from the set, where the date stays null.
    std::vector<LotKey> expected;
    if (c.byDate) {
        for (const auto &[key, g] : byDate(f))
            expected.push_back(key);
    } else {
        std::set<QString> lots;
        for (const server::Box *b : fig.countedBoxes(f))
            lots.insert(fig.lotText(*b));
        for (const QString &lote : lots)
            expected.push_back({QDate(), lote});
    }

    // Has to stop the test on a mismatch, since the loop below reads expected at each page's
    // index. Equal counts also mean that each lot of the plant takes exactly one page here; a lot
    // that grew onto a second page would fail this line.
    ASSERT_EQ(pdf.pages.size(), int(expected.size()));
    // Unlike the pattern in pagesByLot this one keeps a "(continuação)" in the capture, so a page
    // that merely continues a lot does not equal the expected lot text.
    static const QRegularExpression lotHeader(QStringLiteral("^\\s*Lote:\\s*(.+?)\\s*$"),
                                              QRegularExpression::MultilineOption);
    // The date of the page before, null at first. For pages of day 1 lot A, day 1 lot B and day 2
    // lot A, the "(continuação)" mark is expected as no, yes, no.
    QDate day;
    for (int i = 0; i < pdf.pages.size(); ++i) {
        const QString &page = pdf.pages.at(i);
        const LotKey &key = expected.at(size_t(i));
        SCOPED_TRACE(QStringLiteral("page %1: %2 lot %3").arg(i + 1).arg(key.day.toString(kShortDate), key.lote).toStdString());
        QString lote;
        for (auto it = lotHeader.globalMatch(page); it.hasNext();)
            lote = it.next().captured(1);
        EXPECT_EQ(lote, key.lote) << page.toStdString();
        if (c.byDate) {
            EXPECT_TRUE(has(page, {QStringLiteral("Data de Produção:"), key.day.toString(kShortDate)}));
            EXPECT_EQ(has(page, {QStringLiteral("Data de Produção:"), key.day.toString(kShortDate),
                                 QStringLiteral("(continuação)")}),
                      key.day == day);
            day = key.day;
        }
        EXPECT_FALSE(page.contains(QStringLiteral("Data de Produção:")) && !c.byDate);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PaginationTest,
                         ::testing::Values(PagingCase{Layout::Analitico, true}, PagingCase{Layout::SinteticoPorData, true},
                                           PagingCase{Layout::SinteticoPorPeriodo, false}),
                         [](const auto &info) { return reportName(info.param.layout); });

// ---- "Analítico" -----------------------------------------------------------

// The text of one product group on a page: from its "Produto" header up to
// the next product's header (or the lot totals).
struct ProductSegments
{
    std::map<QString, QString> text;   // PRODUTO -> its part of the page
    // Products whose header was not found. They have no entry in text, so a caller that only loops
    // over text passes them by; checking this list is what reports them.
    QStringList missing;
};

// Looks for the product headers in map order, each search starting after the header found before
// it. This relies on the page printing products in that same order: one that comes out of turn is
// reported as missing.
ProductSegments splitByProduct(const QString &page, const std::map<QString, Sums> &products)
{
    ProductSegments out;
    std::vector<std::pair<int, QString>> starts;
    int from = 0;
    for (const auto &[produto, sums] : products) {
        // The page header's own "Produto:" caption does not match, because the pattern wants a
        // blank straight after the word. When a product is not found the search position stays
        // where it was, so the products after it can still be found.
        const auto m = spaced({QStringLiteral("Produto"), produto}).match(page, from);
        if (!m.hasMatch()) {
            out.missing << produto;
            continue;
        }
        starts.emplace_back(int(m.capturedStart()), produto);
        from = int(m.capturedEnd());
    }
    // Ends the last segment before the lot's totals. Otherwise a check for "Caixas:" on that
    // product could be met by "Total Caixas:". When no totals are on the page indexOf gives -1 and
    // the segment runs to the end of the text.
    const int totals = page.indexOf(QStringLiteral("Total Peso:"));
    for (size_t i = 0; i < starts.size(); ++i) {
        // With headers at 100 and 400 and the totals at 700, the first segment covers 100 to 399
        // and the second 400 to 699. If a product between two others is missing, its text falls
        // into the segment before it.
        const int end = i + 1 < starts.size() ? starts[i + 1].first : (totals >= 0 ? totals : int(page.size()));
        out.text[starts[i].second] = page.mid(starts[i].first, end - starts[i].first);
    }
    return out;
}

TEST_F(LayoutsTest, AnaliticoPrintsEachProductsAndEachLotsTotals)
{
    ReportRun run;
    const auto pages = pagesByLot(run.print(Layout::Analitico));
    const auto groups = byDate(filtersOf(run.panel));

    for (const auto &[key, g] : groups) {
        SCOPED_TRACE(QStringLiteral("%1 lot %2").arg(key.day.toString(kShortDate), key.lote).toStdString());
        // Checked first because pages.at would throw for an absent key and end the test without
        // naming the lot.
        ASSERT_TRUE(pages.count(key)) << "no page for the lot";
        const QString &page = pages.at(key);
        const Sums &lot = g.total;
        // All six parts go into one pattern, so the captions and figures must stand next to each
        // other in this order; the right numbers scattered over the page would not do.
        EXPECT_TRUE(has(page, {QStringLiteral("Total Peso:"), weightText(lot.peso), QStringLiteral("Total Peças:"),
                               countText(lot.pecas), QStringLiteral("Total Caixas:"), countText(lot.caixas)}))
            << page.toStdString();

        const ProductSegments seg = splitByProduct(page, g.products);
        // The loop below visits the products that were found, so without this line a product
        // absent from the page would go unnoticed.
        EXPECT_TRUE(seg.missing.isEmpty()) << seg.missing.join(QStringLiteral(", ")).toStdString();
        for (const auto &[produto, text] : seg.text) {
            const Sums &p = g.products.at(produto);
            // Pieces are printed without a display format.
            EXPECT_TRUE(has(text, {QStringLiteral("Peso:"), weightText(p.peso), QStringLiteral("Peças:"),
                                   QString::number(p.pecas), QStringLiteral("Caixas:"), countText(p.caixas)}))
                << produto.toStdString() << "\n" << text.toStdString();
        }
    }
}

TEST_F(LayoutsTest, AnaliticoListsEachRowsBoxesInTheBrazilianFormat)
{
    ReportRun run;
    const auto pages = pagesByLot(run.print(Layout::Analitico));
    const RunFilters f = filtersOf(run.panel);
    const auto groups = byDate(f);

    // Counts the products that had a list to compare, so that the test cannot pass on a plant
    // where nothing was listed.
    int listsChecked = 0;
    for (const auto &[key, g] : groups) {
        ASSERT_TRUE(pages.count(key)) << key.lote.toStdString();
        const ProductSegments seg = splitByProduct(pages.at(key), g.products);
        for (const auto &[produto, text] : seg.text) {
            // Every row of the group lists its boxes; two sequences under one
            // product code are two rows of one group. Twin lots (one number,
            // two descriptions) each list their own boxes only.
            QMap<QString, int> expected;
            int entries = 0;
            for (int sequencial : g.sequences.at(produto))
                for (const server::Box *b : fig.listedFor(f, key.day, key.lote, sequencial)) {
                    // Boxes of equal weight and pieces print the same entry, so the map keeps how
                    // often each text must appear, not just that it appears.
                    ++expected[boxEntry(b->peso, b->quantidade).simplified()];
                    ++entries;
                }
            // Line breaks become single blanks, so an entry wrapped onto the next line reads as
            // one. The blanks added at both ends let the first and last entries match the
            // blank-delimited search below.
            const QString flat = QLatin1Char(' ') + text.simplified() + QLatin1Char(' ');
            // Each entry ends in one bar, so this total catches a printed box that is not expected
            // at all; the loop below looks only for expected entries.
            EXPECT_EQ(flat.count(QLatin1Char('|')), entries) << produto.toStdString() << "\n" << text.toStdString();
            // The leading blank keeps "5,000 - 02 |" from being found inside "15,000 - 02 |". Two
            // equal entries in a row share the blank between them, and both are still counted
            // because QString::count includes overlapping matches.
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                EXPECT_EQ(flat.count(QLatin1Char(' ') + it.key() + QLatin1Char(' ')), it.value())
                    << "entry '" << it.key().toStdString() << "' of " << produto.toStdString() << "\n"
                    << text.toStdString();
            listsChecked += entries > 0;
        }
    }
    EXPECT_GT(listsChecked, 0);
}

TEST_F(LayoutsTest, AnaliticoCountsBoxesCancelledAfterProductionWithAnEmptyList)
{
    ReportRun run;
    const auto pages = pagesByLot(run.print(Layout::Analitico));
    const RunFilters f = filtersOf(run.panel);
    const auto groups = byDate(f);

    // Products that the report counts while the box list shows none of their
    // boxes: cancelled on a later day, or cancelled with a deboning weighing.
    int found = 0;
    for (const auto &[key, g] : groups) {
        ASSERT_TRUE(pages.count(key)) << key.lote.toStdString();
        const ProductSegments seg = splitByProduct(pages.at(key), g.products);
        for (const auto &[produto, text] : seg.text) {
            int listed = 0;
            for (int sequencial : g.sequences.at(produto))
                listed += fig.listedFor(f, key.day, key.lote, sequencial).size();
            // One listed box under any of the product's sequences is enough to leave it out; what
            // remains is the product that is counted but has nothing to list.
            if (listed > 0)
                continue;
            ++found;
            const Sums &p = g.products.at(produto);
            EXPECT_GT(p.caixas, 0);
            // An empty list prints no bar, while the box count in the same segment still includes
            // the boxes that are not listed.
            EXPECT_FALSE(text.contains(QLatin1Char('|'))) << text.toStdString();
            EXPECT_TRUE(has(text, {QStringLiteral("Caixas:"), countText(p.caixas)})) << text.toStdString();
        }
    }
    EXPECT_GT(found, 0) << "the test plant should hold a product whose boxes were all cancelled after production";
}

// A lot number that stands for three lots on one day: the run's lot, its twin
// of the same company under another description, and a lot of another
// company under the same description. A row lists only its own lot's boxes
// and its date shows its own first and last label times.
TEST_F(LayoutsTest, BoxListAndLabelTimesFollowTheRowsLotAndTheRunsCompany)
{
    // Declared before run so that it outlives it: locals are destroyed in reverse order. The rows
    // inserted below stay in this copy and do not reach the plant the other tests read.
    WritableCopy copy;
    ReportRun run(copy);
    const QList<int> visible = plant.visibleCompanies();
    ASSERT_GE(visible.size(), 2);
    const int own = visible.at(0), other = visible.at(1);
    // Lends its product sequence and warehouse to the new boxes, so that their rows refer to a
    // product and a warehouse that exist.
    const server::Box *model = fig.regularBox();
    ASSERT_NE(model, nullptr);
    // The order's id goes into ID_TABELA_PCP of the inserted boxes and ties them to a company, so
    // both companies need one; 0 is not accepted.
    ASSERT_NE(fig.orderOf(own), 0);
    ASSERT_NE(fig.orderOf(other), 0);

    // A day before the plant's own boxes, so that these lots are the day's only ones.
    const QDate day = plant.options.firstDay.addDays(-40);
    const int numero = 9990;
    const QString nelore = QStringLiteral("Abate de Bovinos Nelore");
    struct NewLot
    {
        int id, company;
        QString descricao;
    };
    // The first and third lots have the same LOTE text, "9990 - Abate de Bovinos Nelore", and
    // differ only in company. The first two share number and company and differ only in
    // description. A box list that ignored either one would mix lots.
    const NewLot lots[] = {{99901, own, nelore}, {99902, own, nelore + QStringLiteral(" - Turno B")}, {99903, other, nelore}};
    for (const NewLot &l : lots)
        run.exec(QStringLiteral("INSERT INTO VELOR_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                                "DESCRICAO) VALUES (%1, %2, %3, '%4')")
                     .arg(l.id)
                     .arg(l.company)
                     .arg(numero)
                     .arg(l.descricao));
    struct NewBox
    {
        // The company is not a column of the box: it selects, through orderOf, the production
        // order the box is inserted with.
        int lot, company;
        QTime label;
        const char *peso;
        int pecas;
    };
    // The labels of the twin lot (05:00) and of the other company (06:00) are earlier than the own
    // lot's 22:10. If either leaked into the first lot's times, "Início:" would show a morning
    // hour instead of 22:10:00.
    const NewBox boxes[] = {
        {99901, own, QTime(22, 10, 0), "15.250", 3},  {99901, own, QTime(23, 40, 5), "14.125", 4},
        {99902, own, QTime(5, 0, 0), "8.500", 6},     {99903, other, QTime(6, 0, 0), "12.000", 5},
    };
    data::Query ins;
    ins.setSqlText(QStringLiteral(
        "INSERT INTO VELOR_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_PARAMETRO_LOTE, SEQUENCIAL_PRODUTO, "
        "CODIGO_ALMOXARIFADO, ID_TABELA_PCP, DATA_PRODUCAO, DATA_ETIQUETA, PESO, QUANTIDADE, PRODUCAO, CANCELADO, "
        "EXPEDIDO) VALUES (:id, :lote, :seq, :almox, :tabela, :producao, :etiqueta, :peso, :pecas, 1, 0, 0)"));
    qint64 id = 990000000;
    for (const NewBox &b : boxes) {
        // An id of this size is held exactly by a double, which represents whole numbers exactly
        // up to 2^53.
        ins.paramByName(QStringLiteral("id")).setAsFloat(double(id++));
        ins.paramByName(QStringLiteral("lote")).setAsFloat(b.lot);
        ins.paramByName(QStringLiteral("seq")).setAsFloat(model->sequencialProduto);
        ins.paramByName(QStringLiteral("almox")).setAsFloat(model->almoxarifado);
        ins.paramByName(QStringLiteral("tabela")).setAsFloat(fig.orderOf(b.company));
        ins.paramByName(QStringLiteral("producao")).setAsDate(day);
        ins.paramByName(QStringLiteral("etiqueta")).setAsDateTime(QDateTime(day, b.label));
        ins.paramByName(QStringLiteral("peso")).setAsFloat(QString::fromLatin1(b.peso).toDouble());
        ins.paramByName(QStringLiteral("pecas")).setAsInteger(b.pecas);
        ins.execSql();
    }

    run.panel.values.dataInicial = day;
    run.panel.values.dataFinal = day;
    // This value is the company filter; the two texts set after it are what the page header
    // prints. With the filter on, the third lot, which belongs to the other company, must not
    // appear.
    run.panel.values.empresa = own;
    run.panel.empresa = QString::number(own);
    run.panel.empresaNome = QStringLiteral("Empresa %1").arg(own);
    const auto pages = pagesByLot(run.print(Layout::Analitico));
    const QString lote = QStringLiteral("%1 - %2").arg(numero).arg(nelore);
    const QString twin = lote + QStringLiteral(" - Turno B");
    ASSERT_TRUE(pages.count({day, lote})) << lote.toStdString();
    ASSERT_TRUE(pages.count({day, twin})) << twin.toStdString();
    // Flattened so that entries and captions can be searched for with single blanks, however the
    // columns were spaced or wrapped.
    const QString first = pages.at({day, lote}).simplified(), second = pages.at({day, twin}).simplified();
    // The list comes in no particular order.
    EXPECT_TRUE(first.contains(QStringLiteral("15,250 - 03 |"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("14,125 - 04 |"))) << first.toStdString();
    // Exactly the two boxes of this lot: a third bar would mean that a box of the twin or of the
    // other company had slipped in under the same number.
    EXPECT_EQ(first.count(QLatin1Char('|')), 2) << first.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("8,500 - 06 |"))) << second.toStdString();
    EXPECT_EQ(second.count(QLatin1Char('|')), 1) << second.toStdString();
    // The date's first row is the first lot's: its own night shift, not the
    // twin's or the other company's morning labels.
    const QString date = day.toString(kShortDate);
    EXPECT_TRUE(has(first, {QStringLiteral("Início:"), date + QStringLiteral(" 22:10:00"), QStringLiteral("Término:"),
                            date + QStringLiteral(" 23:40:05")}))
        << first.toStdString();
}

// ---- label times of the by-date layouts -----------------------------------

class LabelTimesTest : public LayoutsTest, public ::testing::WithParamInterface<Layout>
{
};

TEST_P(LabelTimesTest, ShowTheFirstAndLastLabelOfTheDatesFirstRow)
{
    ReportRun run;
    const PdfText pdf = run.print(GetParam());
    const RunFilters f = filtersOf(run.panel);
    const auto groups = byDate(f);

    QDate previous;
    int dates = 0;
    for (const auto &[key, g] : groups) {
        // The map is ordered by date and then lot, so the first key met for a date is its first
        // lot. Later lots of the date are skipped, as the header shows the times of the date's
        // first row.
        if (key.day == previous)
            continue;
        previous = key.day;
        ++dates;
        // The date's first row: its first lot, first product; two sequences
        // of that product tie, and either may come first.
        const QString &produto = g.products.begin()->first;
        // One acceptable header text for each sequence that may come first. Both sides are
        // simplified, so column spacing does not matter in the comparison.
        QStringList candidates;
        for (int sequencial : g.sequences.at(produto)) {
            const auto [inicio, termino] = labelTimes(f, key.day, key.lote, sequencial);
            candidates << QStringLiteral("Início: %1 Término: %2").arg(inicio, termino).simplified();
        }
        // Wants "Início:" directly after the date. The dot does not match a line break, so both
        // captions must be on one line and the capture ends with that line.
        const QRegularExpression header(QStringLiteral("Data de Produção:\\s*%1\\s+(Início:.*Término:[^\\n]*)")
                                            .arg(QRegularExpression::escape(key.day.toString(kShortDate))));
        // Searches the whole document, so the match is the first such header in page order for
        // that date.
        const auto m = header.match(pdf.all());
        ASSERT_TRUE(m.hasMatch()) << "no header for " << key.day.toString(kShortDate).toStdString();
        EXPECT_TRUE(candidates.contains(m.captured(1).simplified()))
            << m.captured(1).toStdString() << " not in " << candidates.join(QStringLiteral(" / ")).toStdString();
    }
    // Ties the loop to the plant: the default panel has to cover all its days, and each day needs
    // a counted box. A date without boxes would shrink the map and otherwise go unchecked.
    EXPECT_EQ(dates, Fixture::options().days);
}

INSTANTIATE_TEST_SUITE_P(ByDateLayouts, LabelTimesTest, ::testing::Values(Layout::Analitico, Layout::SinteticoPorData),
                         [](const auto &info) { return info.param == Layout::Analitico ? "Analitico" : "SinteticoPorData"; });

// ---- "Sintético por Data" ---------------------------------------------------

TEST_F(LayoutsTest, SinteticoPorDataPrintsEachProductOnceAndLinesThatAddUpToTheLotTotals)
{
    ReportRun run;
    const auto pages = pagesByLot(run.print(Layout::SinteticoPorData));
    const auto groups = byDate(filtersOf(run.panel));

    int productsOfTwoSequences = 0;
    for (const auto &[key, g] : groups) {
        SCOPED_TRACE(QStringLiteral("%1 lot %2").arg(key.day.toString(kShortDate), key.lote).toStdString());
        ASSERT_TRUE(pages.count(key)) << "no page for the lot";
        const QString &page = pages.at(key);
        EXPECT_TRUE(has(page, {QStringLiteral("Produto"), QStringLiteral("Peso"), QStringLiteral("Peças"),
                               QStringLiteral("Caixas")}));
        EXPECT_FALSE(page.contains(QLatin1Char('|'))) << "no box list in this layout";

        const Sums &lot = g.total;
        EXPECT_TRUE(has(page, {QStringLiteral("Total Peso:"), weightText(lot.peso), QStringLiteral("Total Peças:"),
                               countText(lot.pecas), QStringLiteral("Total Caixas:"), countText(lot.caixas)}))
            << page.toStdString();
        // One line per product, a product of two sequences included, with
        // the product's figures in the lot.
        int twoSequences = 0;
        for (const auto &[produto, p] : g.products) {
            // The pattern uses the product's merged figures. If two sequences of 10,000 and 5,000
            // were printed apart, no line would show 15,000 and the count would be 0, not 1.
            // Pieces are matched as plain digits, while boxes go through countText.
            const QRegularExpression line = spaced({produto, weightText(p.peso), QString::number(p.pecas),
                                                    countText(p.caixas)});
            EXPECT_EQ(int(page.count(line)), 1) << produto.toStdString() << "\n" << page.toStdString();
            twoSequences += g.sequences.at(produto).size() > 1;
        }
        // The product lines as printed add up to the lot's printed totals.
        static const QRegularExpression productLine(
            QStringLiteral("^\\s*\\d{8} - .*\\s([\\d.]+,\\d{3})\\s+(\\d+)\\s+([\\d.]+)\\s*$"),
            QRegularExpression::MultilineOption);
        // Reads the printed figures back: "1.234,500" becomes 1234.5. Pieces go through plain
        // toLongLong, as the pattern takes digits alone there, while the box column may hold
        // grouping points and needs the locale.
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        double peso = 0;
        qint64 pecas = 0, caixas = 0;
        // Product lines are recognised by their eight-digit code followed by " - ", which keeps
        // captions and the totals line out of the sums.
        for (auto it = productLine.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            peso += br.toDouble(m.captured(1));
            pecas += m.captured(2).toLongLong();
            caixas += br.toLongLong(m.captured(3));
        }
        // The tolerance forgives binary rounding in the additions and is far below 0.001, the
        // smallest step a printed weight can show. Pieces and boxes are whole numbers and must
        // agree exactly.
        EXPECT_NEAR(peso, lot.peso, 1e-6);
        EXPECT_EQ(pecas, lot.pecas);
        EXPECT_EQ(caixas, lot.caixas);
        productsOfTwoSequences += twoSequences;
    }
    // The check for merged lines means something only if such a product exists, so its presence in
    // the plant is required too.
    EXPECT_GT(productsOfTwoSequences, 0) << "the test plant should hold a product of two sequences in one lot";
}

// ---- "Sintético por Período" ------------------------------------------------

TEST_F(LayoutsTest, SinteticoPorPeriodoSumsEachLotOverTheWholePeriod)
{
    ReportRun run;
    const auto pages = pagesByLot(run.print(Layout::SinteticoPorPeriodo));
    const RunFilters f = filtersOf(run.panel);

    // One group per LOTE text over every date; one line per product sequence.
    std::map<QString, std::map<std::pair<QString, int>, Sums>> lots;
    std::map<QString, QSet<QDate>> days;
    for (const server::Box *b : fig.countedBoxes(f)) {
        // The key includes the sequence, so two sequences of one product stay two lines here,
        // unlike in "Sintético por Data", which merges them. Boxes of different dates fall into
        // the same line.
        lots[fig.lotText(*b)][{fig.productText(*b), b->sequencialProduto}].add(*b);
        days[fig.lotText(*b)].insert(fig.day(*b));
    }

    const QString periodo = f.de.toString(kShortDate) + QStringLiteral(" à ") + f.ate.toString(kShortDate);
    bool someLotOnTwoDates = false;
    for (const auto &[lote, rows] : lots) {
        SCOPED_TRACE(QStringLiteral("lot %1").arg(lote).toStdString());
        ASSERT_TRUE(pages.count({QDate(), lote})) << "no page for the lot";
        const QString &page = pages.at({QDate(), lote});
        EXPECT_TRUE(has(page, {QStringLiteral("Período da Produção:"), periodo})) << page.toStdString();
        // Does not conflict with the check above: "Período da Produção:" does not contain
        // "Período:". That shorter caption belongs to the page header of the by-date layouts.
        EXPECT_FALSE(page.contains(QStringLiteral("Período:")));

        Sums total;
        for (const auto &[row, s] : rows) {
            total.peso += s.peso;
            total.pecas += s.pecas;
            total.caixas += s.caixas;
            // Pieces are expected through countText here, whereas the product figures of the
            // by-date layouts are compared as plain digits.
            EXPECT_TRUE(has(page, {row.first, weightText(s.peso), countText(s.pecas), countText(s.caixas)}))
                << row.first.toStdString() << "\n" << page.toStdString();
        }
        EXPECT_TRUE(has(page, {QStringLiteral("Total Peso:"), weightText(total.peso), QStringLiteral("Total Peças:"),
                               countText(total.pecas), QStringLiteral("Total Caixas:"), countText(total.caixas)}))
            << page.toStdString();
        // Remembers whether any lot has boxes on two dates; without one, sums by date and sums
        // over the period would be the same and the test could not tell them apart.
        someLotOnTwoDates = someLotOnTwoDates || days.at(lote).size() > 1;
    }
    EXPECT_TRUE(someLotOnTwoDates) << "the plant should have a lot produced on two dates";
}

// ---- header and footer ------------------------------------------------------

struct HeaderCase
{
    Layout layout;
    const char *box;     // the header's check box
    const char *title;
    // Whether the page header shows the "Período:" caption with both dates; the test requires it
    // to be absent when this is false.
    bool byDate;
};

void PrintTo(const HeaderCase &c, std::ostream *os)
{
    *os << reportName(c.layout);
}

class HeaderTest : public LayoutsTest, public ::testing::WithParamInterface<HeaderCase>
{
};

TEST_P(HeaderTest, CarriesTheFilterPanelOnEveryPageAndTheFooter)
{
    const HeaderCase &c = GetParam();
    ReportRun run;
    // Distinct texts, so that a label printed in another's place shows.
    run.panel.labels = {
        {NameLabel::Lote, QStringLiteral("Lote-L3")},       {NameLabel::Familia, QStringLiteral("Familia-L9")},
        {NameLabel::Grupo, QStringLiteral("Grupo-L10")},    {NameLabel::Linha, QStringLiteral("Linha-L14")},
        {NameLabel::Produto, QStringLiteral("Produto-L8")}, {NameLabel::Ordem, QStringLiteral("Ordem-L12")},
    };
    run.panel.empresa = QStringLiteral("0");
    run.panel.empresaNome = QStringLiteral("<Todas>");
    run.panel.linhaProducao = QStringLiteral("0 - TODAS");
    // Off while printing, so that the check box can be seen to change when the value is turned on
    // at the end.
    run.panel.values.listaCaixa = false;
    const PdfText pdf = run.print(c.layout);
    ASSERT_FALSE(pdf.pages.isEmpty());

    const QString today = QDate::currentDate().toString(kShortDate);
    const QString de = run.panel.values.dataInicial.toString(kShortDate);
    const QString ate = run.panel.values.dataFinal.toString(kShortDate);
    for (int i = 0; i < pdf.pages.size(); ++i) {
        const QString &page = pdf.pages.at(i);
        SCOPED_TRACE(QStringLiteral("page %1").arg(i + 1).toStdString());
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.title))) << page.toStdString();
        EXPECT_TRUE(has(page, {QStringLiteral("Linha de Produção:"), QStringLiteral("0 - TODAS")}));
        EXPECT_TRUE(has(page, {QStringLiteral("Empresa:"), QStringLiteral("0 - <Todas>")}));
        // Works both ways: the by-date layouts must show the period here and the period layout
        // must not.
        EXPECT_EQ(has(page, {QStringLiteral("Período:"), de, QStringLiteral("à"), ate}), c.byDate);
        EXPECT_TRUE(has(page, {QStringLiteral("Lote:"), QStringLiteral("Lote-L3")}));
        EXPECT_TRUE(has(page, {QStringLiteral("Família:"), QStringLiteral("Familia-L9")}));
        EXPECT_TRUE(has(page, {QStringLiteral("Grupo:"), QStringLiteral("Grupo-L10")}));
        EXPECT_TRUE(has(page, {QStringLiteral("Linha:"), QStringLiteral("Linha-L14")}));
        EXPECT_TRUE(has(page, {QStringLiteral("Produto:"), QStringLiteral("Produto-L8")}));
        EXPECT_TRUE(has(page, {QStringLiteral("Ordem Produção:"), QStringLiteral("Ordem-L12")}));
        EXPECT_TRUE(page.contains(QStringLiteral("Listar Caixas Estornadas pela Requisição de Produtos")));

        EXPECT_TRUE(page.contains(QStringLiteral("BRENDOLA Software")));
        EXPECT_TRUE(has(page, {QStringLiteral("Usuário:"), Fixture::instance().login().user.toUpper()}));
        EXPECT_TRUE(has(page, {QStringLiteral("Emissão"), today}));
        // The page number must be the last text of the page and counts from 1. The pattern wants
        // blanks right before the number and the end of the text after it, so page 1 is not
        // mistaken for page 11.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("Pagina\\s+%1\\s*$").arg(i + 1)).match(page.trimmed()).hasMatch())
            << page.toStdString();
    }
    const QString box = QLatin1String(c.box);
    // The tick is read from the report's own element, not from the page text, where only the
    // caption is looked for.
    auto &report = run.layouts().reportFor(c.layout);
    EXPECT_FALSE(report.element<report::CheckBox>(box).checked()) << "cbListaCaixa was not ticked";
    run.panel.values.listaCaixa = true;
    // Filling the header is enough to carry the new panel value into the check box; nothing is
    // printed again.
    run.layouts().fillHeader(c.layout);
    EXPECT_TRUE(report.element<report::CheckBox>(box).checked());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HeaderTest,
    ::testing::Values(HeaderCase{Layout::Analitico, "myCheckBox1", "Romaneio de Produção - Analítico", true},
                      HeaderCase{Layout::SinteticoPorData, "myCheckBox2", "Romaneio de Produção - Sintético por Data", true},
                      HeaderCase{Layout::SinteticoPorPeriodo, "myCheckBox3", "Romaneio de Produção - Sintético por Período",
                                 false}),
    [](const auto &info) { return reportName(info.param.layout); });

TEST_F(LayoutsTest, HeaderNamesTheChosenCompanyAndProductionLine)
{
    ReportRun run;
    const server::Company &company = plant.companies.first();
    const server::ProductionLine &line = plant.lines.first();
    // The panel holds a choice as a code among the filter values and again as the text for the
    // header. Both are set, for the company and the line alike, so that filter and header agree.
    run.panel.values.empresa = company.codigo;
    run.panel.empresa = QString::number(company.codigo);
    run.panel.empresaNome = company.razaoSocial;
    run.panel.values.linhaProducao = line.id;
    run.panel.linhaProducao = QStringLiteral("%1 - %2").arg(line.id).arg(line.descricao);
    const PdfText pdf = run.print(Layout::SinteticoPorData);
    ASSERT_FALSE(pdf.pages.isEmpty());
    EXPECT_TRUE(has(pdf.pages.first(), {QStringLiteral("Empresa:"), run.panel.empresa + QStringLiteral(" - ")
                                                                         + company.razaoSocial}))
        << pdf.pages.first().toStdString();
    EXPECT_TRUE(has(pdf.pages.first(), {QStringLiteral("Linha de Produção:"), run.panel.linhaProducao}));
}

// ---- the place band ---------------------------------------------------------

class PlaceBandTest : public LayoutsTest, public ::testing::WithParamInterface<Layout>
{
};

TEST_P(PlaceBandTest, ShowsOnlyWithAPlaceFilter)
{
    // A place that has counted boxes.
    const server::Box *placed = nullptr;
    {
        // A default panel has no place filter, so its counted boxes include those of different
        // places; the first box that has a place supplies the filter. The pointer refers to the
        // shared plant and stays valid after this block.
        TestPanel all;
        for (const server::Box *b : fig.countedBoxes(filtersOf(all)))
            if (b->localProducao) {
                placed = b;
                break;
            }
    }
    ASSERT_NE(placed, nullptr) << "the plant should have boxes made at a production place";

    // Two separate runs, so that the band's state after the unfiltered print cannot affect the
    // filtered one.
    ReportRun without;
    const PdfText plain = without.print(GetParam());
    ASSERT_FALSE(plain.pages.isEmpty());
    EXPECT_FALSE(plain.all().contains(QStringLiteral("Local Produção:")));

    ReportRun with;
    with.panel.values.local = *placed->localProducao;
    const auto pages = pagesByLot(with.print(GetParam()));
    ASSERT_FALSE(pages.empty());
    for (const auto &[key, page] : pages) {
        if (key.lote.isEmpty())
            continue;   // a date header left alone on its page
        EXPECT_TRUE(has(page, {QStringLiteral("Local Produção:"), fig.placeText(*placed)}))
            << key.lote.toStdString() << "\n" << page.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlaceBandTest, ::testing::ValuesIn(packinglist::kLayouts),
                         [](const auto &info) { return reportName(info.param); });

// ---- the logo ---------------------------------------------------------------

TEST_F(LayoutsTest, LogoLoadsOncePerLayoutAndAFailedLoadIsNotRetried)
{
    const server::Company *withLogo = nullptr, *withoutLogo = nullptr;
    for (const auto &c : plant.companies) {
        // Companies that are not visible are passed over. One visible company with a logo and one
        // without are needed, which the assertion after the loop ensures.
        if (!c.visivel)
            continue;
        (c.logotipo.isEmpty() ? withoutLogo : withLogo) = &c;
    }
    ASSERT_TRUE(withLogo && withoutLogo);
    // Sets the company of the run's database session. The logo follows this and not the panel's
    // company, which the test leaves alone.
    const auto setCompany = [](ReportRun &run, int codigo) {
        run.exec(QStringLiteral("BEGIN VELOR.PKG_VELOR.SET_EMPRESA(%1); END;").arg(codigo));
    };

    ReportRun failed;
    setCompany(failed, withoutLogo->codigo);
    failed.print(Layout::SinteticoPorData);
    auto &image2 = failed.layouts().ppReport2().element<report::Image>(QStringLiteral("ppImage2"));
    // The tag records that a load was tried, whatever came of it: 1 with a null picture means
    // tried and failed, 0 means not tried yet.
    EXPECT_EQ(image2.tag(), 1);
    EXPECT_TRUE(image2.picture().isNull());
    // The session now has a company with a logo, so a second try would find a picture. That the
    // image stays null shows that the tag holds the load back, not a lack of data.
    setCompany(failed, withLogo->codigo);
    failed.print(Layout::SinteticoPorData);
    EXPECT_TRUE(image2.picture().isNull()) << "a failed load is not tried again";

    ReportRun loaded;
    setCompany(loaded, withLogo->codigo);
    loaded.print(Layout::Analitico);
    auto &image1 = loaded.layouts().ppReport1().element<report::Image>(QStringLiteral("ppImage1"));
    ASSERT_FALSE(image1.picture().isNull());
    EXPECT_EQ(image1.picture().size(), QImage::fromData(withLogo->logotipo, "BMP").size());
    // Each layout loads its own image.
    EXPECT_EQ(loaded.layouts().ppReport3().element<report::Image>(QStringLiteral("ppImage3")).tag(), 0);
    // The key changes when the picture is replaced, even by an identical one, so an equal key
    // after the second print shows that it was not loaded again. The company is switched to one
    // without a logo in between.
    const qint64 key = image1.picture().cacheKey();
    setCompany(loaded, withoutLogo->codigo);
    loaded.print(Layout::Analitico);
    EXPECT_EQ(image1.picture().cacheKey(), key) << "loaded once for the life of the layouts";
}

} // namespace
} // namespace romaneio::test

// ---- long names -------------------------------------------------------------

namespace romaneio::test {
namespace {

class LongNamesTest : public LayoutsTest, public ::testing::WithParamInterface<Layout>
{
};

// The longest names the schema allows (60 characters) stay in their fields:
// on no line of any page does a word reach into the next one, and the
// figures beside a long product name and the captions beside a long company
// name are read back whole.
TEST_P(LongNamesTest, StayInTheirFieldsAndLeaveTheirNeighboursReadable)
{
    WritableCopy copy;
    ReportRun run(copy);
    // Renames all products at once, so any product line on any page has the long text beside its
    // figures. The change is made in the copy, not in the shared plant.
    run.exec(QStringLiteral("UPDATE VELOR_VEN.PRODUTO SET DESCRICAO = "
                            "'PICANHA BOVINA RESFRIADA EMBALADA A VACUO CX 20KG - MERCADO'"));
    run.panel.empresaNome = QStringLiteral("FRIGORIFICO E ABATEDOURO DE BOVINOS E SUINOS DO VALE DO RIOS");
    // Keeps the sample at the full length the test is about, should the literal be edited.
    ASSERT_EQ(run.panel.empresaNome.size(), 60);
    const PdfText pdf = run.print(GetParam());
    ASSERT_FALSE(pdf.pages.isEmpty());
    EXPECT_TRUE(pdf.all().contains(QStringLiteral("PICANHA BOVINA RESFRIADA"))) << "the name's start is printed";

    std::vector<PdfWord> words = pdfWords(run.lastPdf());
    ASSERT_FALSE(words.empty());
    // Words into lines (baselines within half a point of each other), each
    // line from left to right.
    std::sort(words.begin(), words.end(), [](const PdfWord &a, const PdfWord &b) {
        // Puts words of similar height next to each other, which the line numbering below needs,
        // as it compares a word only with the one before it.
        return a.page != b.page ? a.page < b.page : a.yMin < b.yMin;
    });
    // A line number for each word, running on across pages. A new line starts when the page
    // changes or the height grows by more than 0.5 from the previous word: 100.0, 100.3 and 100.6
    // stay on one line, as each step is 0.3.
    std::vector<int> line(words.size(), 0);
    for (size_t i = 1; i < words.size(); ++i)
        line[i] = line[i - 1]
                  + (words[i].page != words[i - 1].page || words[i].yMin - words[i - 1].yMin > 0.5 ? 1 : 0);
    // Positions are sorted instead of the words, because line is indexed by the words' current
    // positions and would no longer fit if they moved.
    std::vector<size_t> order(words.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return line[a] != line[b] ? line[a] < line[b] : words[a].xMin < words[b].xMin;
    });
    std::vector<PdfWord> sorted;
    std::vector<int> lineOf;
    for (size_t i : order) {
        sorted.push_back(words[i]);
        lineOf.push_back(line[i]);
    }
    // From here on words is in reading order and lineOf, no longer line, gives the line of each
    // word.
    words = sorted;
    std::set<int> periodo;   // pages with their "Período" caption
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        const PdfWord &a = words[i];
        if (a.text.startsWith(QStringLiteral("Período")))
            periodo.insert(a.page);
        // Compares with all words to the right on the line, not just the nearest: a long word may
        // pass over a short neighbour and reach the one behind it. An overlap of up to 0.5 is
        // accepted.
        for (size_t j = i + 1; j < words.size() && lineOf[j] == lineOf[i]; ++j)
            EXPECT_LE(a.xMax, words[j].xMin + 0.5)
                << "page " << a.page << ": \"" << a.text.toStdString() << "\" runs into \""
                << words[j].text.toStdString() << "\"";
    }
    // The caption must begin a word of its own. If the long company name ran into it, the two
    // would be read as one word and the page would be missing from the set.
    EXPECT_EQ(int(periodo.size()), int(pdf.pages.size())) << "\"Período...\" on every page";
}

INSTANTIATE_TEST_SUITE_P(SyntheticLayouts, LongNamesTest,
                         ::testing::Values(Layout::SinteticoPorData, Layout::SinteticoPorPeriodo),
                         [](const auto &info) {
                             return info.param == Layout::SinteticoPorData ? "SinteticoPorData" : "SinteticoPorPeriodo";
                         });

} // namespace
} // namespace romaneio::test

namespace romaneio::test {
namespace {

// A field cuts what does not fit, so every fixed text of the three layouts
// must fit its own field.
TEST_F(LayoutsTest, EveryCaptionFitsItsField)
{
    // Nothing is printed: captions and field sizes are taken from the layouts' elements as they
    // stand once the run is created.
    ReportRun run;
    for (const Layout layout : packinglist::kLayouts) {
        report::Report &r = run.layouts().reportFor(layout);
        for (report::Band *band : r.bands()) {
            for (const auto &e : band->elements()) {
                QString text;
                double width = e->geometry().width();
                if (auto *l = dynamic_cast<const report::Label *>(e.get()))
                    text = l->caption();
                else if (auto *c = dynamic_cast<const report::CheckBox *>(e.get()))
                    text = c->caption(), width -= 5;   // the box and its gap
                // Elements other than labels and check boxes leave the text empty and are skipped
                // here, as are blank captions. The cast below therefore sees only those two kinds.
                if (text.isEmpty())
                    continue;
                EXPECT_LE(static_cast<const report::TextElement *>(e.get())->textWidth(text), width)
                    << reportName(layout) << " " << e->name().toStdString() << ": " << text.toStdString();
            }
        }
    }
}

} // namespace
} // namespace romaneio::test

namespace romaneio::test {
namespace {

class BookmarksTest : public LayoutsTest, public ::testing::WithParamInterface<Layout>
{
};

// The PDF's bookmarks are the layout's groups: date > lot > product in
// "Analítico", date > lot in "Sintético por Data", lot in "Sintético por
// Período"; each lot's bookmark opens the page that starts the lot.
TEST_P(BookmarksTest, FollowTheLayoutsGroups)
{
    const Layout layout = GetParam();
    ReportRun run;
    const PdfText pdf = run.print(layout);
    EXPECT_EQ(qpdfCheck(run.lastPdf()), QString());
    const RunFilters f = filtersOf(run.panel);

    // What the bookmarks say: depth, title, page.
    std::map<QString, std::set<QString>> lotsByDate, productsByLot;   // keys "date" and "date|lot"
    std::set<QString> topLevel;
    QString date, lot;
    for (const QString &b : bookmarks(run.lastPdf())) {
        // A bookmark arrives as two blanks for each level, the title, "@" and the page: "  9990 -
        // Nelore@3" has two blanks more than its trimmed text, so its depth is 1, its title "9990
        // - Nelore" and its page 3.
        const int depth = int(b.size() - b.trimmed().size()) / 2;
        // Takes all but the last "@" section, so a title that itself contains "@" stays whole.
        const QString title = b.mid(depth * 2).section(u'@', 0, -2);
        const int page = b.section(u'@', -1).toInt();
        // An unreadable page number becomes 0 and stops the test here, before page - 1 is used as
        // an index.
        ASSERT_GE(page, 1);
        ASSERT_LE(page, pdf.pages.size());
        // The period layout has no date level, so its lots are at the top; in the other two a lot
        // is found under its date.
        const int lotDepth = layout == Layout::SinteticoPorPeriodo ? 0 : 1;
        if (depth == 0)
            topLevel.insert(title);
        if (depth == 0 && lotDepth == 1)
            date = title;
        if (depth == lotDepth) {
            // Kept for the product bookmarks that follow: a bookmark comes after its parent, so
            // the last date and lot seen are the ones a product belongs to.
            lot = title;
            lotsByDate[date].insert(title);
            EXPECT_TRUE(has(pdf.pages.at(page - 1), {QStringLiteral("Lote:"), title})) << title.toStdString();
        }
        if (depth == 2)
            productsByLot[date + u'|' + lot].insert(title);
        // Nothing may go deeper than the layout's innermost group: 2 for products in "Analítico",
        // 1 in "Sintético por Data", 0 in "Sintético por Período".
        EXPECT_LE(depth, layout == Layout::Analitico ? 2 : lotDepth) << b.toStdString();
    }

    // This layout has a single level, so comparing the top titles with the lot texts is the whole
    // check and the date maps are not needed.
    if (layout == Layout::SinteticoPorPeriodo) {
        std::set<QString> lots;
        for (const server::Box *b : fig.countedBoxes(f))
            lots.insert(fig.lotText(*b));
        EXPECT_EQ(topLevel, lots);
        return;
    }
    std::map<QString, std::set<QString>> expectedLots, expectedProducts;
    for (const auto &[key, g] : byDate(f)) {
        const QString day = key.day.toString(kShortDate);
        expectedLots[day].insert(key.lote);
        for (const auto &[produto, sums] : g.products)
            expectedProducts[day + u'|' + key.lote].insert(produto.trimmed());
    }
    // As text, so that a difference reads plainly.
    const auto text = [](const std::map<QString, std::set<QString>> &m) {
        std::string out;
        for (const auto &[k, v] : m) {
            out += k.toStdString() + ":";
            for (const QString &s : v)
                out += " [" + s.toStdString() + "]";
            out += "\n";
        }
        return out;
    };
    EXPECT_EQ(text(lotsByDate), text(expectedLots));
    // "Sintético por Data" has no product bookmarks, so for it the expected map is an empty one.
    EXPECT_EQ(text(productsByLot), text(layout == Layout::Analitico ? expectedProducts : decltype(expectedProducts){}));
}

INSTANTIATE_TEST_SUITE_P(Layouts, BookmarksTest, ::testing::ValuesIn(packinglist::kLayouts),
                         [](const auto &info) { return reportName(info.param); });

} // namespace
} // namespace romaneio::test
