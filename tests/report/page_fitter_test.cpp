// Page fitting on its own: band occurrences given as plain heights, with no
// report, cursor or event behind them. The page: a 10 mm page header from
// the 10 mm top margin, the body down to 277 mm (297 mm less the 10 mm
// bottom margin and the 10 mm page footer), so 257 mm of body unless a case
// says otherwise. Each case's comment gives the arithmetic behind its pages.
#include "page_fitter.h"
#include "report_fixture.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

using namespace romaneio::report;

namespace {

enum BandId { PageHeaderBand, GroupHeaderBand, DetailBand, MemoBand, GroupFooterBand, SummaryBand, PageFooterBand };

constexpr double kMemoTop = 1;
constexpr double kMemoLine = 4;

// The memo band holds a 4 mm field at its top and, under it, a stretching
// memo of 4 mm lines.
std::vector<FitBand> testBands()
{
    std::vector<FitBand> bands(7);
    const BandKind kinds[] = {BandKind::PageHeader, BandKind::GroupHeader, BandKind::Detail, BandKind::Detail,
                              BandKind::GroupFooter, BandKind::Summary, BandKind::PageFooter};
    for (size_t i = 0; i < bands.size(); ++i) {
        bands[i].kind = kinds[i];
        bands[i].line = kinds[i] == BandKind::Detail;
        bands[i].elements.resize(1);
    }
    FitElement memo;
    memo.top = kMemoTop;
    memo.memoLines = true;
    memo.lineHeight = kMemoLine;
    bands[MemoBand].elements.push_back(memo);
    return bands;
}

// One group; a repeated header adds " (continuação)" to its element 0.
std::vector<FitGroup> testGroups(bool repeatHeader)
{
    FitGroup g;
    g.header = GroupHeaderBand;
    g.footer = GroupFooterBand;
    g.repeatHeader = repeatHeader;
    g.continuedElements = {0};
    g.continuedSuffix = QStringLiteral(" (continuação)");
    return {g};
}

using Items = std::vector<FitItem>;

FitItem occurrence(BandId band, double height, const QString &text = QString())
{
    FitItem it;
    it.occ.band = band;
    it.occ.height = it.height = height;
    if (!text.isEmpty()) {
        Piece pc;
        pc.text = text;
        pc.height = 4;
        it.occ.pieces.push_back(pc);
    }
    return it;
}

Items one(BandId band, double height, const QString &text = QString())
{
    return {occurrence(band, height, text)};
}

Items lines(int count, double height = 5)
{
    return Items(size_t(count), occurrence(DetailBand, height));
}

// A memo band of `count` lines: 1 mm above them.
Items memo(int count)
{
    FitItem it = occurrence(MemoBand, kMemoTop + count * kMemoLine, QStringLiteral("produto"));
    Piece pc;
    pc.element = 1;
    for (int i = 1; i <= count; ++i)
        pc.lines << QStringLiteral("linha %1").arg(i);
    pc.lineEnds = QByteArray(count, '\0');
    pc.height = float(count * kMemoLine);
    it.occ.pieces.push_back(pc);
    return {it};
}

Items marker(FitItem::Kind kind, double height = 0, int group = -1)
{
    FitItem it;
    it.kind = kind;
    it.height = height;
    it.group = group;
    return {it};
}

Items join(std::initializer_list<Items> parts)
{
    Items out;
    for (const Items &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A block kept together: its start carries the height of its occurrences.
Items kept(const Items &block)
{
    double h = 0;
    for (const FitItem &it : block)
        h += it.occ.height;
    return join({marker(FitItem::KeepStart, h), block});
}

// A run given whole: every item is on the queue before the first page.
class PlainRun : public FitSource
{
public:
    double header = 10;
    double footer = 10;

    bool produce() override { return false; }
    bool pageHeader(int, PlacedBand &band) override { return occurrenceOf(PageHeaderBand, header, band); }
    bool pageFooter(PlacedBand &band) override { return occurrenceOf(PageFooterBand, footer, band); }
    double pageTop() const override { return 10; }
    double bodyBottom() const override { return 297 - 10 - footer; }

private:
    static bool occurrenceOf(BandId id, double height, PlacedBand &band)
    {
        band.band = id;
        band.height = height;
        return height > 0;
    }
};

// Every page of a run, each as its bands in order: a name and the height,
// the memo's lines after a colon, and runs of the same written once with
// their count ("D5*49").
struct Fitted
{
    std::vector<QString> pages;
    std::vector<PagePlan> plans;
    Outline outline;
};

Fitted fit(const Items &items, PlainRun &run, bool repeatHeader = false)
{
    std::deque<FitItem> queue(items.begin(), items.end());
    PageFitter fitter(run, queue, testBands(), testGroups(repeatHeader));
    static const char *const names[] = {"PH", "GH", "D", "M", "GF", "S", "PF"};
    Fitted out;
    PagePlan page;
    while (fitter.nextPage(page)) {
        QStringList tokens;
        QString last;
        int repeats = 0;
        const auto flush = [&] {
            if (repeats > 0)
                tokens << (repeats > 1 ? last + QStringLiteral("*") + QString::number(repeats) : last);
        };
        for (const PlacedBand &pb : page.bands) {
            QString token = QLatin1String(names[pb.band]) + QString::number(pb.height);
            for (const Piece &pc : pb.pieces)
                if (pc.element == 1)
                    token += QStringLiteral(":") + QString::number(pc.lines.size());
            if (token == last) {
                ++repeats;
                continue;
            }
            flush();
            last = token;
            repeats = 1;
        }
        flush();
        out.pages.push_back(tokens.join(QLatin1Char(' ')));
        out.plans.push_back(page);
        EXPECT_LE(out.plans.size(), 100u) << "the fitter makes pages without end";
        if (out.plans.size() > 100)
            break;
    }
    EXPECT_TRUE(fitter.done());
    out.outline = fitter.outline();
    return out;
}

Fitted fit(const Items &items, bool repeatHeader = false)
{
    PlainRun run;
    return fit(items, run, repeatHeader);
}

struct FitCase
{
    const char *name;
    Items items;
    std::vector<QString> pages;
};

void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageFitting : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(PageFitting, PlacesEachBandWhereTheRulesSay)
{
    EXPECT_EQ(fit(GetParam().items).pages, GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageFitting,
    ::testing::Values(
        // 50 x 5 + 7 = 257: the body is full to its last millimetre and the
        // band that ends it stays; the next one starts page 2.
        FitCase{"band_that_exactly_fills_the_page", join({lines(50), one(DetailBand, 7), lines(1)}),
                {"PH10 D5*50 D7 PF10", "PH10 D5 PF10"}},
        // 50 x 5 leaves 7 mm: an 8 mm band goes to the next page whole.
        FitCase{"band_taller_than_the_space_left_moves_on", join({lines(50), one(DetailBand, 8)}),
                {"PH10 D5*50 PF10", "PH10 D8 PF10"}},
        // A band taller than the whole body, with nothing that splits: it
        // starts a page of its own and is cut to the 257 mm there.
        FitCase{"band_taller_than_a_page_is_cut_to_it", join({lines(1), one(DetailBand, 300)}),
                {"PH10 D5 PF10", "PH10 D257 PF10"}},
        // 45 x 5 leaves 32 mm; the kept group takes 8 + 25 + 8 = 41: it
        // moves to page 2 whole.
        FitCase{"kept_group_moves_whole", join({lines(45), kept(join({one(GroupHeaderBand, 8), lines(5), one(GroupFooterBand, 8)}))}),
                {"PH10 D5*45 PF10", "PH10 GH8 D5*5 GF8 PF10"}},
        // 39 x 5 leaves 62 mm: the 41 mm group stays.
        FitCase{"kept_group_that_fits_stays", join({lines(39), kept(join({one(GroupHeaderBand, 8), lines(5), one(GroupFooterBand, 8)}))}),
                {"PH10 D5*39 GH8 D5*5 GF8 PF10"}},
        // 8 + 300 + 8 is more than a page: kept or not, the group flows from
        // where it starts (225 + 8 + 4 x 5 = 253), 51 rows fill page 2, the
        // last 5 and the footer end on page 3.
        FitCase{"kept_group_taller_than_a_page_flows",
                join({lines(45), kept(join({one(GroupHeaderBand, 8), lines(60), one(GroupFooterBand, 8)}))}),
                {"PH10 D5*45 GH8 D5*4 PF10", "PH10 D5*51 PF10", "PH10 D5*5 GF8 PF10"}},
        // 49 x 5 = 245: the header fits (253) but its first row does not (4
        // left): the header goes along with the row.
        FitCase{"header_never_ends_a_page", join({lines(49), one(GroupHeaderBand, 8), lines(1)}),
                {"PH10 D5*49 PF10", "PH10 GH8 D5 PF10"}},
        // 8 + 49 x 5 = 253: the footer (8) does not fit, and takes the last
        // row with it rather than open page 2 alone.
        FitCase{"footer_takes_the_last_row_along", join({one(GroupHeaderBand, 8), lines(49), one(GroupFooterBand, 8)}),
                {"PH10 GH8 D5*48 PF10", "PH10 D5 GF8 PF10"}},
        // 8 + 45 x 5 + (1 + 5 x 4) = 254: the footer does not fit in the 3 mm
        // left, and the memo's last line is enough to go with it.
        FitCase{"footer_takes_the_last_memo_line_along", join({one(GroupHeaderBand, 8), lines(45), memo(5), one(GroupFooterBand, 8)}),
                {"PH10 GH8 D5*45 M17:4 PF10", "PH10 M4:1 GF8 PF10"}},
        // 45 x 5 leaves 32 mm for a memo of 80 lines (321 mm): 7 lines fit
        // under its 1 mm top, 64 fill page 2 (256 of its 257 mm), the last 9
        // end on page 3.
        FitCase{"memo_taller_than_a_page_splits_between_lines", join({lines(45), memo(80)}),
                {"PH10 D5*45 M32:7 PF10", "PH10 M257:64 PF10", "PH10 M36:9 PF10"}},
        // 40 x 5 leaves 57 mm: a 12 mm summary ends the last page, a 60 mm
        // one needs a page of its own.
        FitCase{"summary_that_fits_ends_the_last_page", join({lines(40), one(SummaryBand, 12)}),
                {"PH10 D5*40 S12 PF10"}},
        FitCase{"summary_taller_than_the_space_left_gets_its_own_page", join({lines(40), one(SummaryBand, 60)}),
                {"PH10 D5*40 PF10", "PH10 S60 PF10"}},
        // A new page is asked for only where the page has something on it.
        FitCase{"page_break_starts_a_page_only_after_a_body",
                join({marker(FitItem::PageBreak), lines(1), marker(FitItem::PageBreak), lines(1)}),
                {"PH10 D5 PF10", "PH10 D5 PF10"}},
        // No rows at all: one page, with its header and footer.
        FitCase{"nothing_to_print_still_makes_one_page", Items{}, {"PH10 PF10"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The body ends above the page footer, and the footer sits right there.
TEST(PageFitter, PageFooterTakesItsSpaceFromTheBody)
{
    struct FrameCase
    {
        const char *name;
        double header, footer;
        int rowsOnPageOne;
    };
    const FrameCase cases[] = {
        // 297 - 10 - 30 = 257, the body from 20: 237 mm, 47 rows of 5.
        {"tall_footer", 10, 30, 47},
        // No page header: the body from the 10 mm margin to 277, 53 rows.
        {"no_page_header", 0, 10, 53},
        // No page footer: 20 to 287, 53 rows.
        {"no_page_footer", 10, 0, 53},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.name);
        PlainRun run;
        run.header = c.header;
        run.footer = c.footer;
        const Fitted f = fit(lines(c.rowsOnPageOne + 1), run);
        ASSERT_EQ(f.plans.size(), 2u);
        const std::vector<PlacedBand> &bands = f.plans[0].bands;
        int rows = 0;
        double bottom = 0;
        for (const PlacedBand &pb : bands) {
            if (pb.band != DetailBand)
                continue;
            ++rows;
            bottom = pb.top + pb.height;
        }
        EXPECT_EQ(rows, c.rowsOnPageOne);
        EXPECT_LE(bottom, 297 - 10 - c.footer + 1e-9);
        EXPECT_DOUBLE_EQ(bands.front().top, 10);
        if (c.footer > 0) {
            EXPECT_EQ(bands.back().band, PageFooterBand);
            EXPECT_DOUBLE_EQ(bands.back().top, 297 - 10 - c.footer);
        } else {
            EXPECT_EQ(bands.back().band, DetailBand);
        }
    }
}

// A repeating group's header opens each further page it runs onto, marked
// as a continuation, and stops once the group has ended.
TEST(PageFitter, RepeatedHeaderOpensEachPageTheGroupRunsOnto)
{
    // 8 + 49 x 5 = 253 on page 1; page 2 holds the repeated header, A's last
    // 11 rows and footer, then B whole.
    const Items items = join({one(GroupHeaderBand, 8, QStringLiteral("A")), lines(60), one(GroupFooterBand, 8),
                              marker(FitItem::GroupEnd, 0, 0), one(GroupHeaderBand, 8, QStringLiteral("B")), lines(1),
                              one(GroupFooterBand, 8), marker(FitItem::GroupEnd, 0, 0)});
    Items tagged = items;
    for (FitItem &it : tagged)
        if (it.kind == FitItem::Occurrence && it.occ.band == GroupHeaderBand)
            it.group = 0;
    const Fitted f = fit(tagged, true);
    EXPECT_EQ(f.pages, (std::vector<QString>{"PH10 GH8 D5*49 PF10", "PH10 GH8 D5*11 GF8 GH8 D5 GF8 PF10"}));
    ASSERT_EQ(f.plans.size(), 2u);
    std::vector<std::pair<QString, bool>> headers;
    for (const PlacedBand &pb : f.plans[1].bands)
        if (pb.band == GroupHeaderBand)
            headers.emplace_back(pb.pieces.at(0).text, pb.continued);
    EXPECT_EQ(headers, (std::vector<std::pair<QString, bool>>{{"A (continuação)", true}, {"B", false}}));
}

// A group's outline entry points at the page its header ends up on, also
// when the header is moved on with its first row.
TEST(PageFitter, OutlineEntriesFollowTheirHeaders)
{
    Items a = one(GroupHeaderBand, 8, QStringLiteral("A"));
    a.front().marks = {OutlineEntry{QStringLiteral("A"), 0, 0}};
    Items b = one(GroupHeaderBand, 8, QStringLiteral("B"));
    b.front().marks = {OutlineEntry{QStringLiteral("B"), 0, 0}};
    // 8 + 48 x 5 = 248: B's header fits (256), its row does not.
    const Fitted f = fit(join({a, lines(48), b, lines(1)}));
    ASSERT_EQ(f.pages.size(), 2u);
    ASSERT_EQ(f.outline.size(), 2u);
    EXPECT_EQ(f.outline[0].title, QStringLiteral("A"));
    EXPECT_EQ(f.outline[0].page, 1);
    EXPECT_EQ(f.outline[1].title, QStringLiteral("B"));
    EXPECT_EQ(f.outline[1].page, 2);
}

} // namespace
