#pragma once
// Fitting band occurrences onto pages: the second half of a run, after the
// rows have been turned into bands (band_stream.h). The fitter takes the
// occurrences in print order from a queue, with the markers that ask for a
// new page, open a block kept together or end a repeating group, and lays
// them out page by page: page header and footer space, groups kept whole,
// headers kept with their first line and footers with their last, repeated
// group headers, and stretching memos split line by line when they do not
// fit.
//
// It reads no row and runs no event of the body: what it knows of the report
// is a plain description of its bands and groups (FitBand, FitGroup), and
// what it asks of its source is the queue's next items and each page's header,
// footer and frame. So it can be run on band heights alone.
//
// Heights and tops in mm; tops of placed bands from the paper's top edge.

#include "romaneio/report/band.h"
#include "romaneio/report/outline.h"
#include "romaneio/report/pagination.h"

#include <QString>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace romaneio::report {

// One entry of the queue between the two halves of a run.
struct FitItem
{
    // PageBreak: a group starting here wants a new page. KeepStart: the
    // occurrences up to the matching group's end are kept together; height
    // is theirs. GroupEnd: the repeating group `group` has printed its last
    // band.
    enum Kind { Occurrence, PageBreak, KeepStart, GroupEnd } kind = Occurrence;
    double height = 0;
    int group = -1;      // Occurrence: the header of this repeating group; GroupEnd: the group
    PlacedBand occ;
    std::vector<OutlineEntry> marks;   // groups that start with this occurrence
};

// An element of a band, as far as splitting an occurrence needs it.
struct FitElement
{
    double top = 0;               // designed top inside its band
    bool memoLines = false;       // a stretching memo: it splits between its lines
    double lineHeight = 0;        // the memo's line height
};

struct FitBand
{
    BandKind kind = BandKind::Detail;
    // A line of the body: what a group's headers head (the detail band, or
    // the innermost group's footer in a layout that prints a line per group
    // of rows and hides its detail).
    bool line = false;
    std::vector<FitElement> elements;   // indexed by Piece::element
};

struct FitGroup
{
    int header = -1;                    // band indexes
    int footer = -1;
    bool repeatHeader = false;
    // The header's elements whose text the repeated copy extends with the
    // suffix.
    std::vector<int> continuedElements;
    QString continuedSuffix;
};

// What the fitter asks of the run it lays out.
class FitSource
{
public:
    virtual ~FitSource();
    // Adds the run's next items to the queue; false once it has nothing more
    // to add.
    virtual bool produce() = 0;
    // Page `pageNo` opens: its header as it prints there, false for none.
    // Whatever is resolved from now on prints on that page.
    virtual bool pageHeader(int pageNo, PlacedBand &band) = 0;
    // The page being filled closes: its footer, false for none.
    virtual bool pageFooter(PlacedBand &band) = 0;
    // Where the page header starts (the top margin), and where the body ends
    // (above the bottom margin and the page footer); asked for as each page
    // opens.
    virtual double pageTop() const = 0;
    virtual double bodyBottom() const = 0;
};

class PageFitter
{
public:
    // `queue` is where the source puts its items; both must outlive the
    // fitter. Band and group indexes are those of the items' occurrences.
    PageFitter(FitSource &source, std::deque<FitItem> &queue, std::vector<FitBand> bands,
               std::vector<FitGroup> groups);

    // The next page; false when the previous one was the last. The first
    // page is always made, if only with the page header and footer.
    bool nextPage(PagePlan &page);
    bool done() const { return finished; }
    int pagesMade() const { return made; }
    // The entries of the groups placed so far, each with its page.
    const Outline &outline() const { return entries; }
    // Hands over those entries and forgets them. Between pages only: a page
    // being made may still take back the entries it placed.
    Outline takeOutline() { return std::exchange(entries, {}); }

private:
    bool ensureItem();
    void takeMarks(FitItem &item);
    BandKind kindOf(const PlacedBand &pb) const { return bands[size_t(pb.band)].kind; }
    bool holdsMoreThanHeaders(const PagePlan &page, size_t last = 0) const;
    bool isLine(const PlacedBand &pb) const { return bands[size_t(pb.band)].line; }
    void pullBack(PagePlan &page);
    Piece *movableMemoLine(PlacedBand &pb) const;
    bool pullBackLastLine(PagePlan &page);
    void unstrand(PagePlan &page);
    double remaining() const { return bodyBottom - y; }
    double bodyHeight() const { return bodyBottom - bodyTop; }
    void remember(const FitItem &item);
    void popMarker();
    void place(PagePlan &page, PlacedBand &&occ);
    void openPage(PagePlan &page);
    void closePage(PagePlan &page);
    bool splitInto(PagePlan &page, PlacedBand &occ);

    FitSource &source;
    std::deque<FitItem> &queue;
    const std::vector<FitBand> bands;
    const std::vector<FitGroup> groups;

    Outline entries;
    std::vector<int> placedMarks;   // per band of the page: its outline entries
    int lastMarks = 0;              // taken for the band being placed
    // Per group: the copy of its header to repeat on the next pages while
    // the group goes on (none: not repeating or not running).
    std::vector<std::optional<PlacedBand>> repeated;
    // Per group: the copy it repeated until its end on this page, for a
    // footer that moves on to the next page to bring it back.
    std::vector<std::optional<PlacedBand>> ended;

    // Page being filled.
    int currentPage = 0;
    int made = 0;
    double y = 0;
    double bodyTop = 0;
    double bodyBottom = 0;
    bool pageHasBody = false;
    bool finished = false;
};

} // namespace romaneio::report
