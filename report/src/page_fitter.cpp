// Band occurrences laid out page by page. The rules live in nextPage() and
// unstrand(): an occurrence goes on the page when it fits; when it does not,
// the page closes (its stranded headers and footers moved on), unless the
// page holds nothing but headers, in which case the occurrence splits there
// or, unsplittable, is cut to the page.
#include "page_fitter.h"

#include <algorithm>
#include <cmath>

namespace romaneio::report {

namespace {
constexpr double kEps = 1e-6;
}

FitSource::~FitSource() = default;

PageFitter::PageFitter(FitSource &from, std::deque<FitItem> &items, std::vector<FitBand> bandList,
                       std::vector<FitGroup> groupList)
    : source(from), queue(items), bands(std::move(bandList)), groups(std::move(groupList))
{
    repeated.resize(groups.size());
    ended.resize(groups.size());
}

bool PageFitter::ensureItem()
{
    while (queue.empty() && source.produce()) {
    }
    return !queue.empty();
}

// The groups starting with this item start on the current page.
void PageFitter::takeMarks(FitItem &item)
{
    lastMarks = int(item.marks.size());
    for (OutlineEntry &e : item.marks) {
        e.page = currentPage;
        entries.push_back(std::move(e));
    }
    item.marks.clear();
}

// Whether the page holds more than headers (its own, and group headers
// fresh or repeated), leaving out its given number of last bands. A page
// that holds no more never closes: what the headers head follows them.
bool PageFitter::holdsMoreThanHeaders(const PagePlan &page, size_t last) const
{
    for (size_t i = 0; i + last < page.bands.size(); ++i) {
        const BandKind k = kindOf(page.bands[i]);
        if (k != BandKind::PageHeader && k != BandKind::GroupHeader)
            return true;
    }
    return false;
}

// Takes the page's last band off it, back to the front of the queue with
// the outline entries it carried.
void PageFitter::pullBack(PagePlan &page)
{
    FitItem it;
    it.occ = std::move(page.bands.back());
    page.bands.pop_back();
    it.height = it.occ.height;
    y = it.occ.top;
    // A repeating group's header comes back as the group's start: the group
    // no longer runs on this page. Its footer comes back with the group's
    // end: the group runs on, so the next page repeats its header.
    for (size_t g = 0; g < groups.size(); ++g) {
        if (!groups[g].repeatHeader)
            continue;
        if (it.occ.band == groups[g].header) {
            it.group = int(g);
            repeated[g].reset();
        } else if (it.occ.band == groups[g].footer && ended[g]) {
            repeated[g] = std::move(ended[g]);
            ended[g].reset();
            FitItem end;
            end.kind = FitItem::GroupEnd;
            end.group = int(g);
            queue.push_front(std::move(end));
        }
    }
    const int n = placedMarks.back();
    placedMarks.pop_back();
    it.marks.assign(std::make_move_iterator(entries.end() - n), std::make_move_iterator(entries.end()));
    entries.erase(entries.end() - n, entries.end());
    queue.push_front(std::move(it));
}

// The stretching memo at the bottom of a band, when its last line can move
// on alone (two lines or more, nothing of the band below it).
Piece *PageFitter::movableMemoLine(PlacedBand &pb) const
{
    const FitBand &band = bands[size_t(pb.band)];
    Piece *memoPiece = nullptr;
    double memoBottom = 0, othersBottom = 0;
    for (Piece &pc : pb.pieces) {
        const FitElement &e = band.elements[size_t(pc.element)];
        const double bottom = e.top + pc.dy + pc.height;
        if (e.memoLines && pc.lines.size() >= 2 && !memoPiece) {
            memoPiece = &pc;
            memoBottom = bottom;
        } else {
            othersBottom = std::max(othersBottom, bottom);
        }
    }
    if (!memoPiece)
        return nullptr;
    const double lh = band.elements[size_t(memoPiece->element)].lineHeight;
    return memoBottom - lh < othersBottom - kEps ? nullptr : memoPiece;
}

// Moves the last memo line of the page's last band to the front of the
// queue, as the start of the band's rest. False when the band has no memo of
// two lines or more at its bottom.
bool PageFitter::pullBackLastLine(PagePlan &page)
{
    PlacedBand &pb = page.bands.back();
    Piece *memoPiece = movableMemoLine(pb);
    if (!memoPiece)
        return false;
    const FitElement &memo = bands[size_t(pb.band)].elements[size_t(memoPiece->element)];
    const double lh = memo.lineHeight;
    FitItem rest;
    rest.occ.band = pb.band;
    rest.occ.continued = true;
    Piece last;
    last.element = memoPiece->element;
    last.dy = float(-memo.top);
    last.lines = QStringList{memoPiece->lines.takeLast()};
    last.lineEnds = memoPiece->lineEnds.right(1);
    memoPiece->lineEnds.chop(1);
    last.height = float(lh);
    memoPiece->height = float(memoPiece->height - lh);
    rest.occ.pieces.push_back(std::move(last));
    rest.occ.height = rest.height = lh;
    pb.height -= lh;
    y -= lh;
    queue.push_front(std::move(rest));
    return true;
}

// Before the page closes, the one rule of headers: no page holds group
// headers, fresh or repeated, without a line of what they head. So a fresh
// header never ends a page, and footers next on the queue do not open the
// next page under its repeated headers alone: the footers of this page's end
// and the last line before them go along.
void PageFitter::unstrand(PagePlan &page)
{
    const bool footerNext = !queue.empty() && queue.front().kind == FitItem::Occurrence
        && kindOf(queue.front().occ) == BandKind::GroupFooter && !isLine(queue.front().occ);
    if (footerNext) {
        const size_t size = page.bands.size();
        size_t footers = 0;
        while (footers < size && kindOf(page.bands[size - 1 - footers]) == BandKind::GroupFooter
               && !isLine(page.bands[size - 1 - footers]))
            ++footers;
        if (footers < size && isLine(page.bands[size - 1 - footers])) {
            PlacedBand &line = page.bands[size - 1 - footers];
            const bool lastMemoLine = movableMemoLine(line) != nullptr;
            if (lastMemoLine || holdsMoreThanHeaders(page, footers + 1)) {
                for (size_t i = 0; i < footers; ++i)
                    pullBack(page);
                if (!lastMemoLine || !pullBackLastLine(page))
                    pullBack(page);
            }
        }
    }
    size_t headers = 0;
    while (headers < page.bands.size()
           && kindOf(page.bands[page.bands.size() - 1 - headers]) == BandKind::GroupHeader
           && !page.bands[page.bands.size() - 1 - headers].continued)
        ++headers;
    if (headers == 0 || !holdsMoreThanHeaders(page, headers))
        return;
    for (size_t i = 0; i < headers; ++i)
        pullBack(page);
}

// A repeating group's header, as its further pages repeat it.
void PageFitter::remember(const FitItem &item)
{
    if (item.group < 0)
        return;
    const FitGroup &grp = groups[size_t(item.group)];
    PlacedBand copy = item.occ;
    copy.continued = true;
    for (Piece &pc : copy.pieces)
        if (std::find(grp.continuedElements.begin(), grp.continuedElements.end(), pc.element)
            != grp.continuedElements.end())
            pc.text += grp.continuedSuffix;
    repeated[size_t(item.group)] = std::move(copy);
}

// Pops a marker off the queue, ending its group.
void PageFitter::popMarker()
{
    if (queue.front().kind == FitItem::GroupEnd) {
        const auto g = size_t(queue.front().group);
        ended[g] = std::move(repeated[g]);
        repeated[g].reset();
    }
    queue.pop_front();
}

void PageFitter::place(PagePlan &page, PlacedBand &&occ)
{
    placedMarks.push_back(lastMarks);
    lastMarks = 0;
    occ.top = y;
    y += occ.height;
    pageHasBody = true;
    page.bands.push_back(std::move(occ));
}

void PageFitter::openPage(PagePlan &page)
{
    page.bands.clear();
    placedMarks.clear();
    for (std::optional<PlacedBand> &e : ended)
        e.reset();
    page.pageNo = ++currentPage;
    y = source.pageTop();
    PlacedBand header;
    if (source.pageHeader(currentPage, header)) {
        header.top = y;
        y += header.height;
        page.bands.push_back(std::move(header));
        placedMarks.push_back(0);
    }
    bodyTop = y;
    bodyBottom = source.bodyBottom();
    pageHasBody = false;
    for (const std::optional<PlacedBand> &h : repeated) {
        if (!h)
            continue;
        PlacedBand copy = *h;
        copy.top = y;
        y += copy.height;
        page.bands.push_back(std::move(copy));
        placedMarks.push_back(0);
    }
}

void PageFitter::closePage(PagePlan &page)
{
    PlacedBand footer;
    if (source.pageFooter(footer)) {
        footer.top = bodyBottom;
        page.bands.push_back(std::move(footer));
    }
    ++made;
}

// Places on this page the part of a too-tall occurrence that fits; the rest
// stays in occ. False when not a single memo line fits.
bool PageFitter::splitInto(PagePlan &page, PlacedBand &occ)
{
    const double avail = remaining();
    const FitBand &band = bands[size_t(occ.band)];
    PlacedBand part, rest;
    part.band = rest.band = occ.band;
    part.continued = occ.continued;
    rest.continued = true;
    bool progress = false;
    for (Piece &pc : occ.pieces) {
        const FitElement &e = band.elements[size_t(pc.element)];
        const double top = e.top + pc.dy;
        if (e.memoLines) {
            const double lh = e.lineHeight;
            const int total = int(pc.lines.size());
            const int fit = std::clamp(int(std::floor((avail - top) / lh + kEps)), 0, total);
            if (fit >= total) {
                part.pieces.push_back(std::move(pc));
                continue;
            }
            Piece rem;
            rem.element = pc.element;
            rem.dy = float(-e.top);
            rem.lines = pc.lines.mid(fit);
            rem.lineEnds = pc.lineEnds.mid(fit);
            rem.height = float(rem.lines.size() * lh);
            if (fit > 0) {
                progress = true;
                pc.lines = pc.lines.mid(0, fit);
                pc.lineEnds = pc.lineEnds.left(fit);
                pc.height = float(fit * lh);
                part.pieces.push_back(std::move(pc));
            }
            rest.pieces.push_back(std::move(rem));
        } else if (top + pc.height <= avail + kEps) {
            part.pieces.push_back(std::move(pc));
        } else {
            const double newTop = std::max(0.0, top - avail);
            pc.dy = float(newTop - e.top);
            rest.pieces.push_back(std::move(pc));
        }
    }
    if (!progress) {
        // Put the pieces back as they were: nothing of this page changes.
        for (Piece &pc : rest.pieces)
            part.pieces.push_back(std::move(pc));
        occ.pieces = std::move(part.pieces);
        std::sort(occ.pieces.begin(), occ.pieces.end(),
                  [](const Piece &a, const Piece &b) { return a.element < b.element; });
        return false;
    }
    double restHeight = 0;
    for (const Piece &pc : rest.pieces)
        restHeight = std::max(restHeight, band.elements[size_t(pc.element)].top + pc.dy + pc.height);
    rest.height = restHeight;
    part.height = avail;
    place(page, std::move(part));
    occ = std::move(rest);
    return true;
}

bool PageFitter::nextPage(PagePlan &page)
{
    if (finished)
        return false;
    if (made > 0) {
        // A page only when something is left to print on it.
        while (ensureItem() && queue.front().kind != FitItem::Occurrence)
            popMarker();
        if (queue.empty()) {
            finished = true;
            return false;
        }
    }
    openPage(page);
    for (;;) {
        if (!ensureItem()) {
            closePage(page);
            finished = true;
            return true;
        }
        FitItem &it = queue.front();
        if (it.kind == FitItem::GroupEnd) {
            popMarker();
            continue;
        }
        if (it.kind == FitItem::PageBreak) {
            queue.pop_front();
            if (pageHasBody) {
                closePage(page);
                return true;
            }
            continue;
        }
        if (it.kind == FitItem::KeepStart) {
            const double h = it.height;
            queue.pop_front();
            // Under headers alone the block starts here and splits: the next
            // page would open with the same headers, repeated or pulled back.
            if (holdsMoreThanHeaders(page) && h > remaining() + kEps && h <= bodyHeight() + kEps) {
                unstrand(page);
                closePage(page);
                return true;
            }
            continue;
        }
        const double h = it.occ.height;
        if (h <= remaining() + kEps) {
            takeMarks(it);
            remember(it);
            place(page, std::move(it.occ));
            queue.pop_front();
            continue;
        }
        if (holdsMoreThanHeaders(page) && h <= bodyHeight() + kEps) {
            unstrand(page);
            closePage(page);
            return true;
        }
        if (splitInto(page, it.occ)) {
            // The part just placed carries the group starts.
            takeMarks(it);
            placedMarks.back() = lastMarks;
            lastMarks = 0;
            closePage(page);
            return true;
        }
        if (!holdsMoreThanHeaders(page)) {
            // Nothing of it can be split and it is taller than what the page
            // has left under its headers: print what the page holds.
            it.occ.height = remaining();
            takeMarks(it);
            place(page, std::move(it.occ));
            queue.pop_front();
            continue;
        }
        unstrand(page);
        closePage(page);
        return true;
    }
}

} // namespace romaneio::report
