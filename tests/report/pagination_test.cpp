// Pagination and group logic, checked on page plans without any widget.
#include "report_fixture.h"

#include "romaneio/report/pagestore.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace romaneio::report;
using namespace romaneio::report::testing;

namespace {

std::vector<Row> rowsOf(const QString &lote, int count, double peso = 1.0)
{
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({lote, QStringLiteral("%1-%2").arg(lote).arg(i), peso});
    return rows;
}

std::vector<Row> concat(std::initializer_list<std::vector<Row>> parts)
{
    std::vector<Row> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The lots whose header is on each page.
std::vector<QStringList> lotHeadersPerPage(Report &report)
{
    std::vector<QStringList> out;
    for (const PagePlan &p : allPages(report))
        out.push_back(textsOf(report, p, QStringLiteral("LoteHeader")));
    return out;
}

class Pagination : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
};

} // namespace

TEST_F(Pagination, NewPageAtEachBreakPutsEveryGroupOnItsOwnPage)
{
    LotReport r(concat({rowsOf(QStringLiteral("A"), 2), rowsOf(QStringLiteral("B"), 1), rowsOf(QStringLiteral("C"), 3)}));
    r.lote->setNewPage(true);
    const auto pages = allPages(r.report);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(bandNames(r.report, pages[0]),
              (QStringList{"PageHeader", "LoteHeader", "Detail", "Detail", "LoteFooter", "PageFooter"}));
    EXPECT_EQ(textsOf(r.report, pages[1], QStringLiteral("Detail")), QStringList{"B-1"});
    EXPECT_EQ(textsOf(r.report, pages[2], QStringLiteral("Detail")), (QStringList{"C-1", "C-2", "C-3"}));
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i].pageNo, int(i) + 1);
}

TEST_F(Pagination, WithoutNewPageGroupsShareAPage)
{
    LotReport r(concat({rowsOf(QStringLiteral("A"), 2), rowsOf(QStringLiteral("B"), 1)}));
    EXPECT_EQ(lotHeadersPerPage(r.report), (std::vector<QStringList>{{"A", "B"}}));
}

TEST_F(Pagination, NewPageIsTakenFromTheBreakOfAnOuterGroupToo)
{
    // Date outside, lot inside with new page: a new date restarts the lot.
    std::vector<Row> rows{{"A", "d1", 1}, {"A", "d2", 1}};
    LotReport r(rows);
    Group &inner = r.report.addGroup(QStringLiteral("Dia"), QStringLiteral("PRODUTO"));
    inner.setNewPage(true);
    const auto pages = allPages(r.report);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(textsOf(r.report, pages[1], QStringLiteral("Detail")), QStringList{"d2"});
    EXPECT_TRUE(textsOf(r.report, pages[1], QStringLiteral("LoteHeader")).isEmpty());
}

TEST_F(Pagination, OuterAndInnerNewPageGroupsRestartingTogetherMakeOnePage)
{
    // Lot outside and a group inside, both with a new page at each break: a
    // new lot restarts the inner group too, and the two breaks must give one
    // new page, with the lot header on the page of its first row.
    std::vector<Row> rows{{"A", "a1", 1}, {"A", "a2", 1}, {"B", "b1", 1}};
    LotReport r(rows);
    r.lote->setNewPage(true);
    Group &inner = r.report.addGroup(QStringLiteral("Produto"), QStringLiteral("PRODUTO"));
    inner.setNewPage(true);
    const auto pages = allPages(r.report);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(textsOf(r.report, pages[1], QStringLiteral("Detail")), QStringList{"a2"});
    EXPECT_EQ(textsOf(r.report, pages[2], QStringLiteral("LoteHeader")), QStringList{"B"});
    EXPECT_EQ(textsOf(r.report, pages[2], QStringLiteral("Detail")), QStringList{"b1"});
}

TEST_F(Pagination, BreakExpressionDecidesTheGroups)
{
    std::vector<Row> rows{{"A1", "x", 1}, {"A2", "y", 1}, {"B1", "z", 1}};
    LotReport r(rows);
    r.lote->breakExpression = [](const DataCursor &c) { return QVariant(c.value(QStringLiteral("LOTE")).toString().left(1)); };
    r.lote->setNewPage(true);
    const auto pages = allPages(r.report);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(textsOf(r.report, pages[0], QStringLiteral("Detail")), (QStringList{"x", "y"}));
}

// Body height 257 mm; a lot takes 8 (header) + 5 per row + 8 (footer).
struct KeepCase
{
    const char *name;
    bool keep;
    int firstRows;
    int secondRows;
    std::vector<QStringList> headers;   // lot headers per page
};

class KeepTogether : public Pagination, public ::testing::WithParamInterface<KeepCase>
{
};

TEST_P(KeepTogether, MovesAGroupThatDoesNotFitToTheNextPage)
{
    const KeepCase &c = GetParam();
    LotReport r(concat({rowsOf(QStringLiteral("A"), c.firstRows), rowsOf(QStringLiteral("B"), c.secondRows)}));
    r.lote->setKeepTogether(c.keep);
    EXPECT_EQ(lotHeadersPerPage(r.report), c.headers);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepTogether,
    ::testing::Values(
        // A takes 241 mm, 16 left: B (41 mm) moves whole to page 2.
        KeepCase{"kept_group_moves", true, 45, 5, {{"A"}, {"B"}}},
        // Same rows, not kept: B's header and first row stay on page 1.
        KeepCase{"loose_group_splits", false, 45, 5, {{"A", "B"}, {}}},
        // A takes 211 mm: B (41 mm) fits in the 46 mm left, nothing moves.
        KeepCase{"kept_group_that_fits_stays", true, 39, 5, {{"A", "B"}}},
        // B is taller than a page: it cannot be kept, so it flows from page 1
        // instead of leaving a blank half page.
        KeepCase{"group_taller_than_a_page_flows", true, 45, 60, {{"A", "B"}, {}, {}}}),
    [](const auto &info) { return std::string(info.param.name); });

// No header ends a page without the first line of its body, and no footer
// starts a page alone when the last row can go along with it. Body 257 mm;
// a lot takes 8 (header) + 5 per row + 8 (footer).
struct StrandCase
{
    const char *name;
    bool keep;
    int firstRows;
    int secondRows;
    QStringList page1End;     // last bands of page 1 before its footer
    QStringList page2Start;   // first bands of page 2 after its header
    QStringList page2Details;
};

void PrintTo(const StrandCase &c, std::ostream *os)
{
    *os << c.name;
}

class Strands : public Pagination, public ::testing::WithParamInterface<StrandCase>
{
};

TEST_P(Strands, HeadersStayWithTheirFirstLineAndFootersWithTheirLast)
{
    const StrandCase &c = GetParam();
    LotReport r(concat({rowsOf(QStringLiteral("A"), c.firstRows), rowsOf(QStringLiteral("B"), c.secondRows)}));
    r.lote->setKeepTogether(c.keep);
    const auto pages = allPages(r.report);
    ASSERT_GE(pages.size(), 2u);
    const QStringList one = bandNames(r.report, pages[0]);
    const QStringList two = bandNames(r.report, pages[1]);
    EXPECT_EQ(one.mid(one.size() - 1 - c.page1End.size(), c.page1End.size()), c.page1End) << one.join(u' ').toStdString();
    EXPECT_EQ(two.mid(1, c.page2Start.size()), c.page2Start) << two.join(u' ').toStdString();
    EXPECT_EQ(textsOf(r.report, pages[1], QStringLiteral("Detail")).mid(0, c.page2Details.size()), c.page2Details);
    // Nothing is lost or printed twice on the way.
    QStringList details;
    for (const PagePlan &p : pages)
        details += textsOf(r.report, p, QStringLiteral("Detail"));
    EXPECT_EQ(details.size(), c.firstRows + c.secondRows);
    EXPECT_EQ(int(details.removeDuplicates()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Strands,
    ::testing::Values(
        // A ends at 246 mm: B's header (8) would fit in the 11 mm left, its
        // first row (5) not: the header goes to page 2 with the row.
        StrandCase{"header_goes_with_its_first_row", false, 46, 5, {"Detail", "LoteFooter"},
                   {"LoteHeader", "Detail"}, {"B-1"}},
        // B is kept together but taller than a page, so it flows; its header
        // still does not stay behind alone.
        StrandCase{"kept_group_taller_than_a_page_keeps_its_header", true, 46, 60, {"Detail", "LoteFooter"},
                   {"LoteHeader", "Detail"}, {"B-1"}},
        // A's 49th row ends at 253 mm and its footer (8) does not fit: the
        // row goes to page 2 with the footer.
        StrandCase{"footer_takes_the_last_row_along", false, 49, 0, {"Detail"}, {"Detail", "LoteFooter"},
                   {"A-49"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Repeated group headers. Body 257 mm; a lot takes 8 (header) + 5 per row +
// its footer.
TEST_F(Pagination, ALotOverThreePagesRepeatsItsHeaderTwiceAndKeepsItsTotals)
{
    LotReport r(concat({rowsOf(QStringLiteral("A"), 110, 2.5), rowsOf(QStringLiteral("B"), 2, 1.0)}));
    r.lote->setRepeatHeader(true);
    r.lote->setContinuedText(QStringLiteral("LoteValor"), QStringLiteral(" (continuação)"));
    auto *sum = r.lote->footer().add<DBCalc>(QStringLiteral("Soma"), QStringLiteral("PESO"), QStringLiteral("#,0.000"));
    sum->setGeometry(50, 0, 40, 5);
    sum->setResetGroup(r.lote);
    int headerEvents = 0;
    r.lote->header().beforePrint = [&] { ++headerEvents; };
    // 8 + 550 + 8: page 1 holds the header and 49 rows, page 2 the repeated
    // header and 49 more, page 3 the repeated header, 12 rows and the footer.
    const auto pages = allPages(r.report);
    ASSERT_EQ(pages.size(), 3u);
    std::vector<QStringList> headers;
    for (const PagePlan &p : pages)
        headers.push_back(textsOf(r.report, p, QStringLiteral("LoteHeader")));
    EXPECT_EQ(headers, (std::vector<QStringList>{{"A"}, {"A (continuação)"}, {"A (continuação)", "B"}}));
    EXPECT_EQ(bandNames(r.report, pages[1]).mid(0, 3), (QStringList{"PageHeader", "LoteHeader", "Detail"}));
    EXPECT_EQ(headerEvents, 2) << "a repeated header runs no event";
    EXPECT_EQ(textsOf(r.report, pages[2], QStringLiteral("LoteFooter"), 1), (QStringList{"275,000", "2,000"}));
}

TEST_F(Pagination, AGroupEndingExactlyAtThePageEndRepeatsNothing)
{
    // 8 + 48 x 5 + 9 = 257: A fills page 1 to its last millimetre.
    LotReport r(concat({rowsOf(QStringLiteral("A"), 48), rowsOf(QStringLiteral("B"), 2)}));
    r.lote->footer().setHeight(9);
    r.lote->setRepeatHeader(true);
    r.lote->setContinuedText(QStringLiteral("LoteValor"), QStringLiteral(" (continuação)"));
    EXPECT_EQ(lotHeadersPerPage(r.report), (std::vector<QStringList>{{"A"}, {"B"}}));
}

TEST_F(Pagination, FootersPrintForGroupsOfOneRowAndSeeTheGroupsLastRow)
{
    LotReport r(concat({rowsOf(QStringLiteral("A"), 1), rowsOf(QStringLiteral("B"), 3), rowsOf(QStringLiteral("C"), 1)}));
    r.lote->footer().addField(QStringLiteral("UltimoProduto"), QStringLiteral("PRODUTO"), {}, 50, 0, 40);
    const auto pages = allPages(r.report);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(textsOf(r.report, pages[0], QStringLiteral("LoteFooter"), 1), (QStringList{"A-1", "B-3", "C-1"}));
    const QStringList names = bandNames(r.report, pages[0]);
    EXPECT_EQ(names.mid(1, 4), (QStringList{"LoteHeader", "Detail", "LoteFooter", "LoteHeader"}));
}

TEST_F(Pagination, PageHeaderFieldsShowTheFirstRowOnPageOneAndTheLastRowOnATotalsOnlyPage)
{
    LotReport r(rowsOf(QStringLiteral("A"), 40));
    r.report.pageHeader().addField(QStringLiteral("ProdutoAtual"), QStringLiteral("PRODUTO"), {}, 110, 0, 40);
    // A summary too tall to share page 1 (8 + 200 + 8 used, 41 left).
    r.report.summary().setHeight(60);
    r.report.summary().addLabel(QStringLiteral("Resumo"), QStringLiteral("Totais"), 0, 0, 40);
    const auto pages = allPages(r.report);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(bandNames(r.report, pages[1]), (QStringList{"PageHeader", "Summary", "PageFooter"}));
    EXPECT_EQ(textsOf(r.report, pages[0], QStringLiteral("PageHeader"), 1), QStringList{"A-1"});
    EXPECT_EQ(textsOf(r.report, pages[1], QStringLiteral("PageHeader"), 1), QStringList{"A-40"});
}

TEST_F(Pagination, EmptyCursorGivesOnePageWithHeadersOnly)
{
    LotReport r({});
    const auto pages = allPages(r.report);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(bandNames(r.report, pages[0]), (QStringList{"PageHeader", "PageFooter"}));
}

TEST_F(Pagination, RunningSumsResetAtTheirGroupAndRunOverTheReport)
{
    LotReport r({{"A", "a1", 1.5}, {"A", "a2", 2.5}, {"B", "b1", 10}, {"C", "c1", -0.25}});
    auto *perLot = r.lote->footer().add<DBCalc>(QStringLiteral("SomaLote"), QStringLiteral("PESO"), QStringLiteral("#,0.000;-#,0.000"));
    perLot->setResetGroup(r.lote);
    perLot->setGeometry(60, 0, 30, 5);
    auto *count = r.lote->footer().add<DBCalc>(QStringLiteral("Linhas"), QString());
    count->setFunction(DBCalc::Function::Count);
    count->setResetGroup(r.lote);
    count->setGeometry(100, 0, 10, 5);
    r.report.summary().setHeight(6);
    r.report.summary().add<DBCalc>(QStringLiteral("SomaGeral"), QStringLiteral("PESO"), QStringLiteral("#,0.000"))->setGeometry(60, 0, 30, 5);
    const auto pages = allPages(r.report);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(textsOf(r.report, pages[0], QStringLiteral("LoteFooter"), 1), (QStringList{"4,000", "10,000", "-0,250"}));
    EXPECT_EQ(textsOf(r.report, pages[0], QStringLiteral("LoteFooter"), 2), (QStringList{"2", "1", "1"}));
    EXPECT_EQ(textsOf(r.report, pages[0], QStringLiteral("Summary")), QStringList{"13,750"});
}

TEST_F(Pagination, BandHiddenInBeforePrintTakesNoSpaceAndHasNoAfterPrint)
{
    LotReport r(rowsOf(QStringLiteral("A"), 6));
    int before = 0, after = 0;
    Band &detail = r.report.detail();
    detail.beforePrint = [&] { detail.setVisible(++before % 2 == 1); };
    detail.afterPrint = [&] { ++after; };
    const auto pages = allPages(r.report);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(textsOf(r.report, pages[0], QStringLiteral("Detail")), (QStringList{"A-1", "A-3", "A-5"}));
    std::vector<double> tops;
    for (const PlacedBand &pb : pages[0].bands)
        if (r.report.bands()[size_t(pb.band)]->name() == QLatin1String("Detail"))
            tops.push_back(pb.top);
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_DOUBLE_EQ(tops[1] - tops[0], 5.0);
    EXPECT_DOUBLE_EQ(tops[2] - tops[1], 5.0);
    EXPECT_EQ(before, 6);
    EXPECT_EQ(after, 3);
}

TEST_F(Pagination, CaptionSetInBeforePrintShowsInThatOccurrence)
{
    LotReport r(rowsOf(QStringLiteral("A"), 3));
    auto *label = r.report.detail().add<Label>(QStringLiteral("Contador"));
    label->setGeometry(120, 0, 20, 5);
    int n = 0;
    r.report.detail().beforePrint = [&] { r.report.element<Label>(QStringLiteral("Contador")).setCaption(QString::number(++n)); };
    const auto pages = allPages(r.report);
    EXPECT_EQ(textsOf(r.report, pages[0], QStringLiteral("Detail"), 2), (QStringList{"1", "2", "3"}));
    EXPECT_THROW(r.report.element<Memo>(QStringLiteral("Contador")), ReportError);
    EXPECT_EQ(r.report.find<Label>(QStringLiteral("Nenhum")), nullptr);
}

TEST_F(Pagination, EventsRunOncePerOccurrenceWhateverOrderPagesAreAskedIn)
{
    std::vector<Row> rows;
    for (const char *lot : {"A", "B", "C", "D", "E", "F"}) {
        const auto part = rowsOf(QString::fromLatin1(lot), 2);
        rows.insert(rows.end(), part.begin(), part.end());
    }
    LotReport r(rows);
    r.lote->setNewPage(true);
    int reportBefore = 0, pageHeaders = 0, pageFooters = 0, lotHeaders = 0, details = 0, detailsAfter = 0;
    r.report.beforePrint = [&] { ++reportBefore; };
    r.report.pageHeader().beforePrint = [&] { ++pageHeaders; };
    r.report.pageFooter().beforePrint = [&] { ++pageFooters; };
    r.lote->header().beforePrint = [&] { ++lotHeaders; };
    r.report.detail().beforePrint = [&] { ++details; };
    r.report.detail().afterPrint = [&] { ++detailsAfter; };

    PageStore store(r.report);
    EXPECT_EQ(reportBefore, 1);
    EXPECT_EQ(store.page(5).pageNo, 5);
    EXPECT_EQ(textsOf(r.report, store.page(2), QStringLiteral("LoteHeader")), QStringList{"B"});
    EXPECT_EQ(textsOf(r.report, store.page(4), QStringLiteral("Detail")), (QStringList{"D-1", "D-2"}));
    store.page(1);
    EXPECT_EQ(store.page(99).pageNo, 6);   // past the end: the last page
    store.page(3);
    EXPECT_TRUE(store.complete());
    EXPECT_EQ(store.pagesMade(), 6);
    EXPECT_EQ(reportBefore, 1);
    EXPECT_EQ(pageHeaders, 6);
    EXPECT_EQ(pageFooters, 6);
    EXPECT_EQ(lotHeaders, 6);
    EXPECT_EQ(details, 12);
    EXPECT_EQ(detailsAfter, 12);
}

TEST_F(Pagination, PageStoreMakesOnlyThePagesAskedFor)
{
    LotReport r(rowsOf(QStringLiteral("A"), 2000));   // about 40 pages
    int details = 0;
    r.report.detail().beforePrint = [&] { ++details; };
    PageStore store(r.report);
    store.page(1);
    EXPECT_EQ(store.pagesMade(), 1);
    EXPECT_FALSE(store.complete());
    EXPECT_LT(details, 100);
}

namespace {

// A report whose detail band is a stretching memo, one line per entry.
struct MemoReport
{
    explicit MemoReport(int memoLines)
    {
        cursor = cursorOf({{"A", "x", 1}, {"A", "y", 1}});
        report.setDataCursor(cursor.get());
        report.setMargins(QMarginsF(10, 10, 10, 10));
        report.pageHeader().setHeight(10);
        report.pageFooter().setHeight(10);
        Band &d = report.detail();
        d.setHeight(6);
        d.setStretch(true);
        d.addField(QStringLiteral("Produto"), QStringLiteral("PRODUTO"), {}, 0, 0, 20);
        memo = d.add<Memo>(QStringLiteral("Caixas"));
        memo->setGeometry(25, 1, 160, 5);
        memo->setAlignment(Align::Justify);
        d.beforePrint = [this, memoLines] {
            memo->lines().clear();
            if (cursor->value(QStringLiteral("PRODUTO")).toString() == QLatin1String("x"))
                for (int i = 1; i <= memoLines; ++i)
                    memo->lines().append(QStringLiteral("linha %1").arg(i));
        };
    }
    std::unique_ptr<MemoryCursor> cursor;
    Report report;
    Memo *memo = nullptr;
};

} // namespace

TEST_F(Pagination, MemoTallerThanAPageContinuesOnTheNextPages)
{
    const int total = 200;
    MemoReport m(total);
    const auto pages = allPages(m.report);
    const double perPage = 257.0 / m.memo->lineHeight();
    ASSERT_GE(pages.size(), size_t(total / perPage));
    QStringList printed;
    for (const PagePlan &p : pages) {
        for (const PlacedBand &pb : p.bands) {
            if (m.report.bands()[size_t(pb.band)]->name() != QLatin1String("Detail"))
                continue;
            EXPECT_LE(pb.top + pb.height, 297.0 - 10 - 10 + 1e-6) << "page " << p.pageNo;
            for (const Piece &pc : pb.pieces)
                if (pc.element == 1)
                    printed += pc.lines;
        }
    }
    QStringList expected;
    for (int i = 1; i <= total; ++i)
        expected << QStringLiteral("linha %1").arg(i);
    EXPECT_EQ(printed, expected);
    // The product prints once, with the first part; the next row follows the
    // memo's end on the last page.
    EXPECT_EQ(textsOf(m.report, pages.front(), QStringLiteral("Detail")), QStringList{"x"});
    EXPECT_EQ(textsOf(m.report, pages.back(), QStringLiteral("Detail")).last(), QStringLiteral("y"));
}

TEST_F(Pagination, MemoThatFitsAPageMovesWholeInsteadOfSplitting)
{
    // 40 lines (~170 mm) after a first row: too tall for what is left once a
    // 100-line memo filled most of page 1... use a page already half full.
    MemoReport m(40);
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back({"A", QStringLiteral("r%1").arg(i), 1});
    rows.push_back({"A", "x", 1});
    m.cursor = cursorOf(rows);
    m.report.setDataCursor(m.cursor.get());
    const auto pages = allPages(m.report);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(textsOf(m.report, pages[1], QStringLiteral("Detail")), QStringList{"x"});
    EXPECT_EQ(textsOf(m.report, pages[1], QStringLiteral("Detail"), 1).join(u'/').count(u'/'), 39);
}

TEST_F(Pagination, MemoWrapsAtWordsAndMarksParagraphEnds)
{
    MemoReport m(0);
    QStringList words;
    for (int i = 0; i < 120; ++i)
        words << QStringLiteral(" %1,500 - %2 |").arg(1000 + i).arg(i % 100, 2, 10, QLatin1Char('0'));
    m.report.detail().beforePrint = [&] {
        m.memo->lines().clear();
        m.memo->lines().append(words.join(QString()));
        m.memo->lines().append(QStringLiteral("fim"));
    };
    const auto pages = allPages(m.report);
    Piece memoPiece;
    for (const PlacedBand &pb : pages[0].bands)
        for (const Piece &pc : pb.pieces)
            if (pc.element == 1 && memoPiece.lines.isEmpty())
                memoPiece = pc;
    ASSERT_GT(memoPiece.lines.size(), 3);
    EXPECT_EQ(memoPiece.lines.last(), QStringLiteral("fim"));
    // Words are kept whole and in order; only the last line of each
    // paragraph is marked as its end (and so not justified).
    const QString original = words.join(QString()).simplified() + QStringLiteral(" fim");
    EXPECT_EQ(memoPiece.lines.join(u' '), original);
    const int n = int(memoPiece.lines.size());
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(memoPiece.lineEnds.at(i) != 0, i >= n - 2) << "line " << i;
    for (const QString &line : std::as_const(memoPiece.lines))
        EXPECT_FALSE(line.startsWith(u' ') || line.endsWith(u' '));
}

TEST_F(Pagination, TitleOnTheFirstPageAndSummaryAfterTheLastFooter)
{
    LotReport r(concat({rowsOf(QStringLiteral("A"), 1), rowsOf(QStringLiteral("B"), 1)}));
    r.lote->setNewPage(true);
    r.report.title().setHeight(12);
    r.report.title().addLabel(QStringLiteral("T"), QStringLiteral("Título"), 0, 0, 50);
    r.report.summary().setHeight(12);
    r.report.summary().addLabel(QStringLiteral("S"), QStringLiteral("Resumo"), 0, 0, 50);
    const auto pages = allPages(r.report);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(bandNames(r.report, pages[0]).mid(0, 3), (QStringList{"PageHeader", "Title", "LoteHeader"}));
    EXPECT_EQ(bandNames(r.report, pages[1]).mid(3), (QStringList{"LoteFooter", "Summary", "PageFooter"}));
}

TEST_F(Pagination, AnEventErrorStopsTheRunAndKeepsThePagesMade)
{
    std::vector<Row> rows;
    for (const char *lot : {"A", "B", "C", "D"}) {
        const auto part = rowsOf(QString::fromLatin1(lot), 2);
        rows.insert(rows.end(), part.begin(), part.end());
    }
    LotReport r(rows);
    r.lote->setNewPage(true);
    r.lote->header().beforePrint = [&] {
        if (r.cursor->value(QStringLiteral("LOTE")).toString() == QLatin1String("C"))
            throw std::runtime_error("ORA-03113");
    };
    PageStore store(r.report);
    EXPECT_EQ(store.page(1).pageNo, 1);
    // Page 2 ends where lot C begins: making it meets the error.
    EXPECT_THROW(store.page(3), std::runtime_error);
    EXPECT_TRUE(store.complete());
    EXPECT_EQ(store.page(4).pageNo, store.pagesMade());
    EXPECT_EQ(textsOf(r.report, store.page(1), QStringLiteral("LoteHeader")), QStringList{"A"});
}

TEST_F(Pagination, APictureIsKeptOncePerRunHoweverManyPagesShowIt)
{
    LotReport r(concat({rowsOf(QStringLiteral("A"), 1), rowsOf(QStringLiteral("B"), 1), rowsOf(QStringLiteral("C"), 1)}));
    r.lote->setNewPage(true);
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    auto *image = r.report.pageHeader().add<Image>(QStringLiteral("Logo"));
    image->setGeometry(150, 0, 30, 10);
    image->setPicture(logo);
    // The detail swaps its own picture on the last row only.
    auto *stamp = r.report.detail().add<Image>(QStringLiteral("Carimbo"));
    stamp->setGeometry(120, 0, 10, 5);
    r.report.detail().beforePrint = [&] {
        if (r.cursor->value(QStringLiteral("LOTE")).toString() == QLatin1String("C")) {
            QImage other(10, 10, QImage::Format_RGB32);
            other.fill(Qt::blue);
            stamp->setPicture(other);
        }
    };
    Generator gen(r.report);
    PagePlan page;
    std::vector<int> logoIds, stampIds;
    while (gen.nextPage(page)) {
        for (const PlacedBand &pb : page.bands)
            for (const Piece &pc : pb.pieces)
                if (pc.image >= 0)
                    (r.report.bands()[size_t(pb.band)]->name() == QLatin1String("PageHeader") ? logoIds : stampIds).push_back(pc.image);
    }
    EXPECT_EQ(logoIds, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(stampIds, std::vector<int>{1}) << "no picture, no piece image; the swapped one is new";
    ASSERT_EQ(gen.images().size(), 2u);
    EXPECT_EQ(gen.images()[0].pixel(0, 0), QColor(Qt::red).rgb());
}
