// Rows into band occurrences. A band's events run when its occurrence is
// resolved, so the order of the events is the order of the bands in print:
// a group's footers still see its last row, the next group's headers
// already see the new one.
#include "band_stream.h"

#include "romaneio/report/datacursor.h"
#include "romaneio/report/report.h"

#include <algorithm>

namespace romaneio::report {

namespace {

// A band with nothing in it and no height (a report without a title, a group
// without a footer) is not placed at all.
bool isEmpty(const PlacedBand &occ)
{
    return occ.pieces.empty() && occ.height <= 0;
}

} // namespace

// The order matters: BeforePrint may still change the cursor, bands and groups, so they are read
// after it. prepare() then collects slotNames, which the cursor lookups below need.
BandStream::BandStream(Report &r, std::deque<FitItem> &q) : report(r), queue(q)
{
    m_startTime = QDateTime::currentDateTime();
    if (report.beforePrint)
        report.beforePrint();
    cursor = report.dataCursor();
    prepare();
    if (cursor) {
        cursor->first();
        for (const QString &name : std::as_const(slotNames))
            cursorIndex.push_back(cursor->fieldIndex(name));
        // The first page's header already sees the first row; once the rows
        // run out, the last row printed stays the current one.
        if (!cursor->eof())
            readRow(row);
    } else {
        cursorIndex.clear();
    }
}

// One entry per band in the order of bands, so an index here equals PlacedBand::band. When the
// detail is hidden, the innermost group's footer counts as the line; linesAreFooters implies at
// least one group, which keeps groups.back() valid.
std::vector<FitBand> BandStream::fitBands() const
{
    std::vector<FitBand> out;
    out.reserve(bands.size());
    for (const Band *band : bands) {
        FitBand fb;
        fb.kind = band->kind();
        fb.line = band->kind() == BandKind::Detail || (linesAreFooters && band == &groups.back()->footer());
        for (const auto &e : band->elements()) {
            FitElement fe;
            fe.top = e->geometry().top();
            const auto *memo = dynamic_cast<const Memo *>(e.get());
            if (memo && memo->stretches()) {
                fe.memoLines = true;
                fe.lineHeight = memo->lineHeight();
            }
            fb.elements.push_back(fe);
        }
        out.push_back(std::move(fb));
    }
    return out;
}

std::vector<FitGroup> BandStream::fitGroups() const
{
    std::vector<FitGroup> out;
    out.reserve(groups.size());
    for (Group *g : groups) {
        FitGroup fg;
        fg.header = bandIds.value(&g->header());
        fg.footer = bandIds.value(&g->footer());
        fg.repeatHeader = g->repeatHeader();
        const auto &elements = g->header().elements();
        // Indexes rather than pointers, to match Piece::element; every header element of that name
        // is collected.
        for (size_t i = 0; i < elements.size(); ++i)
            if (elements[i]->name() == g->continuedElement())
                fg.continuedElements.push_back(int(i));
        fg.continuedSuffix = g->continuedSuffix();
        out.push_back(std::move(fg));
    }
    return out;
}

QVariant BandStream::field(const QString &name) const
{
    auto it = fieldSlots.constFind(name);
    if (it == fieldSlots.constEnd())
        return {};
    return row[size_t(*it)];
}

double BandStream::calcValue(const DBCalc *calc) const
{
    auto it = calcIds.constFind(calc);
    return it == calcIds.constEnd() ? 0.0 : calcValues[size_t(*it)];
}

int BandStream::imageId(const QImage &image)
{
    // Copies of one QImage share a cache key, so a logo printed on every page is stored once.
    // Equal pictures loaded separately have different keys and get an entry each.
    const qint64 key = image.cacheKey();
    auto it = imageIds.constFind(key);
    if (it != imageIds.constEnd())
        return *it;
    m_images.push_back(image);
    const int id = int(m_images.size()) - 1;
    imageIds.insert(key, id);
    return id;
}

// Gives each distinct field name one position in row, however many elements, sums or groups use
// it. An empty name gets -1, so callers must test the slot before indexing.
int BandStream::slotFor(const QString &name)
{
    if (name.isEmpty())
        return -1;
    auto it = fieldSlots.constFind(name);
    if (it != fieldSlots.constEnd())
        return *it;
    const int s = int(slotNames.size());
    fieldSlots.insert(name, s);
    slotNames << name;
    return s;
}

void BandStream::prepare()
{
    bands = report.bands();
    for (size_t i = 0; i < bands.size(); ++i)
        bandIds.insert(bands[i], int(i));
    int level = 0;
    for (const auto &g : report.groups()) {
        groups.push_back(g.get());
        breakSlot.push_back(g->breakExpression ? -1 : slotFor(g->breakField()));
        // Groups without a caption take no level, so the outline has no gaps: captions on the
        // first and third of three groups give 0, -1, 1.
        outlineLevel.push_back(g->outlineCaption ? level++ : -1);
    }
    for (Band *b : bands) {
        for (const auto &e : b->elements()) {
            if (auto *t = dynamic_cast<const DBText *>(e.get())) {
                slotFor(t->dataField());
            } else if (auto *c = dynamic_cast<const DBCalc *>(e.get())) {
                calcIds.insert(c, int(calcs.size()));
                calcs.push_back(c);
                calcSlot.push_back(c->function() == DBCalc::Function::Sum ? slotFor(c->dataField()) : -1);
                // Stays -1 when the calc resets with none of the report's groups; startGroup then
                // never zeroes it and it runs on into the summary.
                int gi = -1;
                for (size_t k = 0; k < groups.size(); ++k)
                    if (groups[k] == c->resetGroup())
                        gi = int(k);
                calcGroup.push_back(gi);
            }
        }
    }
    calcValues.assign(calcs.size(), 0.0);
    // Taken once, after the report's BeforePrint: a detail hidden later by a band event doesn't
    // change it.
    linesAreFooters = !groups.empty() && !report.detail().visible();
    row.assign(size_t(slotNames.size()), QVariant());
    nextRow = row;
    breakValues.assign(groups.size(), QVariant());
    nextBreak = breakValues;
}

void BandStream::readRow(std::vector<QVariant> &out)
{
    for (size_t i = 0; i < cursorIndex.size(); ++i) {
        const int idx = cursorIndex[i];
        // A field the cursor gave no index for is asked for by name on each row.
        out[i] = idx >= 0 ? cursor->value(idx) : cursor->value(slotNames.at(int(i)));
    }
}

// An expression reads the cursor itself, not r, so the cursor must stand on the row that r was
// read from. A group with neither expression nor field gets a null value each time and so never
// breaks after the first row.
void BandStream::readBreaks(const std::vector<QVariant> &r, std::vector<QVariant> &out)
{
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g]->breakExpression)
            out[g] = groups[g]->breakExpression(*cursor);
        else
            out[g] = breakSlot[g] >= 0 ? r[size_t(breakSlot[g])] : QVariant();
    }
}

void BandStream::sink(FitItem &&item)
{
    // Outline marks wait for something that is really printed. If a group's header is hidden or
    // empty, its mark goes to the next occurrence, such as the first detail, together with the
    // marks of inner groups.
    if (item.kind == FitItem::Occurrence && !pendingMarks.empty())
        item.marks.swap(pendingMarks);
    if (keepStack.empty())
        queue.push_back(std::move(item));
    else
        keepBuffer.push_back(std::move(item));
}

// The visibility test comes after beforePrint so that the event can show or hide the band for this
// occurrence; a hidden band runs no afterPrint. Elements are resolved in between, against the
// current row and totals.
bool BandStream::resolveBand(Band &band, PlacedBand &occ)
{
    if (band.beforePrint)
        band.beforePrint();
    if (!band.visible())
        return false;
    occ.band = bandIds.value(&band);
    const auto &elements = band.elements();
    occ.pieces.reserve(elements.size());
    double height = band.height();
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element &e = *elements[i];
        if (!e.visible())
            continue;
        Piece pc;
        pc.element = int(i);
        pc.height = float(e.geometry().height());
        e.resolve(*this, pc);
        if (band.stretch() && e.stretches()) {
            const QRectF g = e.geometry();
            const double gap = std::max(0.0, band.height() - g.bottom());
            // Keeps the designed space below the element: in a 10 mm band, a memo at top 2 with
            // height 5 leaves a gap of 3, so text grown to 20 mm makes the band 2 + 20 + 3 = 25
            // mm. The tallest demand wins, and the band never shrinks below its designed height.
            height = std::max(height, g.top() + pc.height + gap);
        }
        occ.pieces.push_back(std::move(pc));
    }
    occ.height = height;
    if (band.afterPrint)
        band.afterPrint();
    return true;
}

void BandStream::emitBand(Band &band, int repeatingGroup)
{
    FitItem item;
    if (!resolveBand(band, item.occ) || isEmpty(item.occ))
        return;
    item.height = item.occ.height;
    item.group = repeatingGroup;
    sink(std::move(item));
}

// Keep blocks nest, so the stack holds the buffer position of each open start marker; its height
// is unknown until closeKeep fills it in.
void BandStream::openKeep()
{
    keepStack.push_back(keepBuffer.size());
    FitItem start;
    start.kind = FitItem::KeepStart;
    keepBuffer.push_back(std::move(start));
}

void BandStream::closeKeep()
{
    const size_t at = keepStack.back();
    keepStack.pop_back();
    double h = 0;
    // Only occurrences count, so an inner block's marker adds nothing but its bands count for the
    // outer block too: a 10 mm header, two 5 mm details and an 8 mm footer give 28.
    for (size_t i = at + 1; i < keepBuffer.size(); ++i)
        if (keepBuffer[i].kind == FitItem::Occurrence)
            h += keepBuffer[i].occ.height;
    keepBuffer[at].height = h;
    // Nothing reaches the queue before the outermost block closes, so every marker in it already
    // carries its height.
    if (keepStack.empty()) {
        for (FitItem &it : keepBuffer)
            queue.push_back(std::move(it));
        keepBuffer.clear();
    }
}

// pageBreak: false when an outer group restarting with this one has already
// started a new page, so the two breaks make one page, not a page holding
// only the outer header.
void BandStream::startGroup(size_t g, bool isBreak, bool pageBreak)
{
    Group &grp = *groups[g];
    // Totals are zeroed when the group starts, not when it ends, so its footer can still print
    // them.
    for (size_t c = 0; c < calcs.size(); ++c)
        if (calcGroup[c] == int(g))
            calcValues[c] = 0;
    // The break goes out before openKeep, which leaves it outside this group's own block. The
    // first row passes isBreak false and so forces no page break.
    if (isBreak && pageBreak && grp.newPage()) {
        FitItem pb;
        pb.kind = FitItem::PageBreak;
        sink(std::move(pb));
    }
    if (grp.keepTogether())
        openKeep();
    if (outlineLevel[g] >= 0)
        pendingMarks.push_back(OutlineEntry{grp.outlineCaption(), 0, outlineLevel[g]});
    emitBand(grp.header(), grp.repeatHeader() ? int(g) : -1);
}

void BandStream::endGroup(size_t g)
{
    Group &grp = *groups[g];
    emitBand(grp.footer());
    // GroupEnd follows the footer, so the header still counts as repeating while the footer is
    // placed, and precedes closeKeep, so it stays inside the block.
    if (grp.repeatHeader()) {
        FitItem end;
        end.kind = FitItem::GroupEnd;
        end.group = int(g);
        sink(std::move(end));
    }
    if (grp.keepTogether())
        closeKeep();
}

// Adds the current row to every calc: one for a calc without a slot, otherwise the field's value,
// with nulls skipped.
void BandStream::accumulate()
{
    for (size_t c = 0; c < calcs.size(); ++c) {
        if (calcSlot[c] < 0) {
            calcValues[c] += 1;
        } else {
            const QVariant &v = row[size_t(calcSlot[c])];
            if (!v.isNull())
                calcValues[c] += v.toDouble();
        }
    }
}

void BandStream::step()
{
    switch (phase) {
    case Start:
        emitBand(report.title());
        // Without rows no group opens and no detail prints; the title is followed directly by the
        // summary.
        phase = (cursor && !cursor->eof()) ? Rows : End;
        return;
    case Rows:
        if (firstRow) {
            firstRow = false;
            // The constructor left the cursor on the first row, so it is read in place; calling
            // next() here would lose it.
            readRow(row);
            readBreaks(row, breakValues);
            for (size_t g = 0; g < groups.size(); ++g)
                startGroup(g, false);
        } else {
            cursor->next();
            if (cursor->eof()) {
                // Inner footers first, while row still holds the last record although the cursor
                // is past the end. The summary later sees that same row.
                for (size_t g = groups.size(); g-- > 0;)
                    endGroup(g);
                phase = End;
                return;
            }
            readRow(nextRow);
            readBreaks(nextRow, nextBreak);
            // The outermost changed group decides, and every group inside it restarts even if its
            // own value is equal. With values (A, 1, x) then (A, 2, x), b is 1: groups 2 and 1
            // end, then 1 and 2 start. If nothing changed, b stays groups.size() and both loops do
            // nothing.
            size_t b = groups.size();
            for (size_t g = 0; g < groups.size(); ++g) {
                if (nextBreak[g] != breakValues[g]) {
                    b = g;
                    break;
                }
            }
            // Footers still see the group's last row.
            for (size_t g = groups.size(); g-- > b;)
                endGroup(g);
            // Must fall between the two loops, since the headers started below resolve their
            // fields from row.
            row.swap(nextRow);
            breakValues.swap(nextBreak);
            bool newPageStarted = false;
            for (size_t g = b; g < groups.size(); ++g) {
                startGroup(g, true, !newPageStarted);
                newPageStarted = newPageStarted || groups[g]->newPage();
            }
        }
        // After the group starts, which would wipe this row from the totals, and before the
        // detail, which thus prints totals including its own row: values 10 and 20 show 10, then
        // 30.
        accumulate();
        emitBand(report.detail());
        return;
    case End:
        emitBand(report.summary());
        phase = Done;
        return;
    case Done:
        return;
    }
}

// Runs one step and may add nothing to the queue, for a hidden band or while a keep block is open;
// callers should go on until it returns false, not stop at an empty queue.
bool BandStream::produce()
{
    if (phase == Done)
        return false;
    step();
    return true;
}

// Sets the page number before resolving, so call it first for each page; pageFooter takes no
// number and relies on this one. False means there is nothing to place.
bool BandStream::pageHeader(int pageNo, PlacedBand &band)
{
    m_pageNo = pageNo;
    return resolveBand(report.pageHeader(), band) && !isEmpty(band);
}

bool BandStream::pageFooter(PlacedBand &band)
{
    return resolveBand(report.pageFooter(), band) && !isEmpty(band);
}

double BandStream::pageTop() const
{
    return report.margins().top();
}

double BandStream::bodyBottom() const
{
    // Reserves the footer's designed height before the footer is resolved: a 297 mm page with a
    // 6.35 mm margin and a 10 mm footer gives 280.65.
    return report.pageSize().height() - report.margins().bottom() - report.pageFooter().height();
}

} // namespace romaneio::report
