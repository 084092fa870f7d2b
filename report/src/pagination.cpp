#include "romaneio/report/pagination.h"

#include "romaneio/report/canvas.h"
#include "romaneio/report/datacursor.h"
#include "romaneio/report/report.h"
#include "textstyle.h"

#include <QDataStream>
#include <QHash>
#include <cmath>
#include <deque>
#include <optional>

namespace romaneio::report {

namespace {
constexpr double kEps = 1e-6;
}

// ---- serialisation ---------------------------------------------------------

QDataStream &operator<<(QDataStream &s, const PagePlan &p)
{
    s << qint32(p.pageNo) << quint32(p.bands.size());
    for (const PlacedBand &b : p.bands) {
        s << qint32(b.band) << b.top << b.height << b.continued << quint32(b.pieces.size());
        for (const Piece &pc : b.pieces)
            s << qint32(pc.element) << pc.dy << pc.height << pc.checked << qint32(pc.image) << pc.text
              << pc.lines << pc.lineEnds;
    }
    return s;
}

QDataStream &operator>>(QDataStream &s, PagePlan &p)
{
    qint32 pageNo = 0;
    quint32 nb = 0;
    s >> pageNo >> nb;
    p.pageNo = pageNo;
    p.bands.clear();
    p.bands.resize(nb);
    for (PlacedBand &b : p.bands) {
        qint32 band = 0;
        quint32 np = 0;
        s >> band >> b.top >> b.height >> b.continued >> np;
        b.band = band;
        b.pieces.resize(np);
        for (Piece &pc : b.pieces) {
            qint32 element = 0, image = -1;
            s >> element >> pc.dy >> pc.height >> pc.checked >> image >> pc.text >> pc.lines >> pc.lineEnds;
            pc.element = element;
            pc.image = image;
        }
    }
    return s;
}

// ---- contexts --------------------------------------------------------------

ResolveContext::~ResolveContext() = default;

const QImage *RenderContext::image(int id) const
{
    if (id < 0 || id >= int(m_images.size()))
        return nullptr;
    return &m_images[size_t(id)];
}

// ---- generator -------------------------------------------------------------

namespace {

struct Item
{
    // GroupEnd: the group `group` has printed its last band.
    enum Kind { Occurrence, PageBreak, KeepStart, GroupEnd } kind = Occurrence;
    double height = 0;   // KeepStart: the kept block's height
    int group = -1;      // Occurrence: the header of this repeating group; GroupEnd: the group
    PlacedBand occ;
    std::vector<OutlineEntry> marks;   // groups that start with this occurrence
};

} // namespace

struct Generator::Private : ResolveContext
{
    explicit Private(Report &r) : report(r) {}

    Report &report;
    DataCursor *cursor = nullptr;
    std::vector<Band *> bands;
    QHash<const Band *, int> bandIds;

    // Fields read by the layout, snapshotted once per row.
    QHash<QString, int> fieldSlots;
    QStringList slotNames;
    std::vector<int> cursorIndex;
    std::vector<QVariant> row, nextRow;

    std::vector<Group *> groups;
    std::vector<int> breakSlot;
    std::vector<QVariant> breakValues, nextBreak;

    QHash<const DBCalc *, int> calcIds;
    std::vector<const DBCalc *> calcs;
    std::vector<int> calcSlot;
    std::vector<int> calcGroup;
    std::vector<double> calcValues;

    std::vector<QImage> images;
    QHash<qint64, int> imageIds;
    std::vector<int> outlineLevel;           // per group; -1: not in the outline
    std::vector<OutlineEntry> pendingMarks;  // waiting for their first occurrence
    Outline outline;
    std::vector<int> placedMarks;   // per band of the page: its outline entries
    int lastMarks = 0;              // taken for the band being placed
    // Per group: the copy of its header to repeat on the next pages while
    // the group goes on (none: not repeating or not running).
    std::vector<std::optional<PlacedBand>> repeated;
    // Per group: the copy it repeated until its end on this page, for a
    // footer that moves on to the next page to bring it back.
    std::vector<std::optional<PlacedBand>> ended;
    // The report's lines are its innermost group's footers (a layout that
    // prints one line per group of rows and hides its detail band).
    bool linesAreFooters = false;
    QDateTime startTime;

    enum Phase { Start, Rows, End, Done } phase = Start;
    bool firstRow = true;
    std::deque<Item> queue;
    std::vector<Item> keepBuffer;
    std::vector<size_t> keepStack;

    // Page being filled.
    int currentPage = 0;
    int pagesMade = 0;
    double y = 0;
    double bodyTop = 0;
    double bodyBottom = 0;
    bool pageHasBody = false;
    bool finished = false;

    // ResolveContext
    QVariant field(const QString &name) const override
    {
        auto it = fieldSlots.constFind(name);
        if (it == fieldSlots.constEnd())
            return {};
        return row[size_t(*it)];
    }
    double calcValue(const DBCalc *calc) const override
    {
        auto it = calcIds.constFind(calc);
        return it == calcIds.constEnd() ? 0.0 : calcValues[size_t(*it)];
    }
    int pageNo() const override { return currentPage; }
    QDateTime printTime() const override { return startTime; }
    int imageId(const QImage &image) override
    {
        const qint64 key = image.cacheKey();
        auto it = imageIds.constFind(key);
        if (it != imageIds.constEnd())
            return *it;
        images.push_back(image);
        const int id = int(images.size()) - 1;
        imageIds.insert(key, id);
        return id;
    }

    int slotFor(const QString &name)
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

    void prepare()
    {
        bands = report.bands();
        for (size_t i = 0; i < bands.size(); ++i)
            bandIds.insert(bands[i], int(i));
        int level = 0;
        for (const auto &g : report.groups()) {
            groups.push_back(g.get());
            breakSlot.push_back(g->breakExpression ? -1 : slotFor(g->breakField()));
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
                    int gi = -1;
                    for (size_t k = 0; k < groups.size(); ++k)
                        if (groups[k] == c->resetGroup())
                            gi = int(k);
                    calcGroup.push_back(gi);
                }
            }
        }
        calcValues.assign(calcs.size(), 0.0);
        repeated.resize(groups.size());
        ended.resize(groups.size());
        linesAreFooters = !groups.empty() && !report.detail().visible();
        row.assign(size_t(slotNames.size()), QVariant());
        nextRow = row;
        breakValues.assign(groups.size(), QVariant());
        nextBreak = breakValues;
    }

    void readRow(std::vector<QVariant> &out)
    {
        for (size_t i = 0; i < cursorIndex.size(); ++i) {
            const int idx = cursorIndex[i];
            out[i] = idx >= 0 ? cursor->value(idx) : cursor->value(slotNames.at(int(i)));
        }
    }

    void readBreaks(const std::vector<QVariant> &r, std::vector<QVariant> &out)
    {
        for (size_t g = 0; g < groups.size(); ++g) {
            if (groups[g]->breakExpression)
                out[g] = groups[g]->breakExpression(*cursor);
            else
                out[g] = breakSlot[g] >= 0 ? r[size_t(breakSlot[g])] : QVariant();
        }
    }

    // ---- producer ----

    void sink(Item &&item)
    {
        if (item.kind == Item::Occurrence && !pendingMarks.empty())
            item.marks.swap(pendingMarks);
        if (keepStack.empty())
            queue.push_back(std::move(item));
        else
            keepBuffer.push_back(std::move(item));
    }

    bool resolveBand(Band &band, PlacedBand &occ)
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
                height = std::max(height, g.top() + pc.height + gap);
            }
            occ.pieces.push_back(std::move(pc));
        }
        occ.height = height;
        if (band.afterPrint)
            band.afterPrint();
        return true;
    }

    // A band with nothing in it and no height (a report without a title, a
    // group without a footer) is not placed at all.
    static bool isEmpty(const PlacedBand &occ) { return occ.pieces.empty() && occ.height <= 0; }

    void emitBand(Band &band, int repeatingGroup = -1)
    {
        Item item;
        if (!resolveBand(band, item.occ) || isEmpty(item.occ))
            return;
        item.height = item.occ.height;
        item.group = repeatingGroup;
        sink(std::move(item));
    }

    void openKeep()
    {
        keepStack.push_back(keepBuffer.size());
        Item start;
        start.kind = Item::KeepStart;
        keepBuffer.push_back(std::move(start));
    }

    void closeKeep()
    {
        const size_t at = keepStack.back();
        keepStack.pop_back();
        double h = 0;
        for (size_t i = at + 1; i < keepBuffer.size(); ++i)
            if (keepBuffer[i].kind == Item::Occurrence)
                h += keepBuffer[i].occ.height;
        keepBuffer[at].height = h;
        if (keepStack.empty()) {
            for (Item &it : keepBuffer)
                queue.push_back(std::move(it));
            keepBuffer.clear();
        }
    }

    // pageBreak: false when an outer group restarting with this one has
    // already started a new page, so the two breaks make one page, not a
    // page holding only the outer header.
    void startGroup(size_t g, bool isBreak, bool pageBreak = true)
    {
        Group &grp = *groups[g];
        for (size_t c = 0; c < calcs.size(); ++c)
            if (calcGroup[c] == int(g))
                calcValues[c] = 0;
        if (isBreak && pageBreak && grp.newPage()) {
            Item pb;
            pb.kind = Item::PageBreak;
            sink(std::move(pb));
        }
        if (grp.keepTogether())
            openKeep();
        if (outlineLevel[g] >= 0)
            pendingMarks.push_back(OutlineEntry{grp.outlineCaption(), 0, outlineLevel[g]});
        emitBand(grp.header(), grp.repeatHeader() ? int(g) : -1);
    }

    void endGroup(size_t g)
    {
        Group &grp = *groups[g];
        emitBand(grp.footer());
        if (grp.repeatHeader()) {
            Item end;
            end.kind = Item::GroupEnd;
            end.group = int(g);
            sink(std::move(end));
        }
        if (grp.keepTogether())
            closeKeep();
    }

    void accumulate()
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

    void step()
    {
        switch (phase) {
        case Start:
            emitBand(report.title());
            phase = (cursor && !cursor->eof()) ? Rows : End;
            return;
        case Rows:
            if (firstRow) {
                firstRow = false;
                readRow(row);
                readBreaks(row, breakValues);
                for (size_t g = 0; g < groups.size(); ++g)
                    startGroup(g, false);
            } else {
                cursor->next();
                if (cursor->eof()) {
                    for (size_t g = groups.size(); g-- > 0;)
                        endGroup(g);
                    phase = End;
                    return;
                }
                readRow(nextRow);
                readBreaks(nextRow, nextBreak);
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
                row.swap(nextRow);
                breakValues.swap(nextBreak);
                bool newPageStarted = false;
                for (size_t g = b; g < groups.size(); ++g) {
                    startGroup(g, true, !newPageStarted);
                    newPageStarted = newPageStarted || groups[g]->newPage();
                }
            }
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

    bool ensureItem()
    {
        while (queue.empty() && phase != Done)
            step();
        return !queue.empty();
    }

    // ---- packer ----

    // The groups starting with this item start on the current page.
    void takeMarks(Item &item)
    {
        lastMarks = int(item.marks.size());
        for (OutlineEntry &e : item.marks) {
            e.page = currentPage;
            outline.push_back(std::move(e));
        }
        item.marks.clear();
    }

    BandKind kindOf(const PlacedBand &pb) const { return bands[size_t(pb.band)]->kind(); }

    // Whether the page holds more than headers (its own, and group headers
    // fresh or repeated), leaving out its given number of last bands. A page
    // that holds no more never closes: what the headers head follows them.
    bool holdsMoreThanHeaders(const PagePlan &page, size_t last = 0) const
    {
        for (size_t i = 0; i + last < page.bands.size(); ++i) {
            const BandKind k = kindOf(page.bands[i]);
            if (k != BandKind::PageHeader && k != BandKind::GroupHeader)
                return true;
        }
        return false;
    }

    // A line of the body: what a group's headers head.
    bool isLine(const PlacedBand &pb) const
    {
        const Band *band = bands[size_t(pb.band)];
        if (band->kind() == BandKind::Detail)
            return true;
        return linesAreFooters && band == &groups.back()->footer();
    }

    // Takes the page's last band off it, back to the front of the queue
    // with the outline entries it carried.
    void pullBack(PagePlan &page)
    {
        Item it;
        it.occ = std::move(page.bands.back());
        page.bands.pop_back();
        it.height = it.occ.height;
        y = it.occ.top;
        // A repeating group's header comes back as the group's start: the
        // group no longer runs on this page. Its footer comes back with the
        // group's end: the group runs on, so the next page repeats its header.
        for (size_t g = 0; g < groups.size(); ++g) {
            if (!groups[g]->repeatHeader())
                continue;
            if (bands[size_t(it.occ.band)] == &groups[g]->header()) {
                it.group = int(g);
                repeated[g].reset();
            } else if (bands[size_t(it.occ.band)] == &groups[g]->footer() && ended[g]) {
                repeated[g] = std::move(ended[g]);
                ended[g].reset();
                Item end;
                end.kind = Item::GroupEnd;
                end.group = int(g);
                queue.push_front(std::move(end));
            }
        }
        const int n = placedMarks.back();
        placedMarks.pop_back();
        it.marks.assign(std::make_move_iterator(outline.end() - n), std::make_move_iterator(outline.end()));
        outline.erase(outline.end() - n, outline.end());
        queue.push_front(std::move(it));
    }

    // The stretching memo at the bottom of a band, when its last line can
    // move on alone (two lines or more, nothing of the band below it).
    Piece *movableMemoLine(PlacedBand &pb) const
    {
        const Band &band = *bands[size_t(pb.band)];
        Piece *memoPiece = nullptr;
        double memoBottom = 0, othersBottom = 0;
        for (Piece &pc : pb.pieces) {
            const Element &e = *band.elements()[size_t(pc.element)];
            const double bottom = e.geometry().top() + pc.dy + pc.height;
            const auto *memo = dynamic_cast<const Memo *>(&e);
            if (memo && memo->stretches() && pc.lines.size() >= 2 && !memoPiece) {
                memoPiece = &pc;
                memoBottom = bottom;
            } else {
                othersBottom = std::max(othersBottom, bottom);
            }
        }
        if (!memoPiece)
            return nullptr;
        const auto &memo = static_cast<const Memo &>(*band.elements()[size_t(memoPiece->element)]);
        return memoBottom - memo.lineHeight() < othersBottom - kEps ? nullptr : memoPiece;
    }

    // Moves the last memo line of the page's last band to the front of the
    // queue, as the start of the band's rest. False when the band has no
    // memo of two lines or more at its bottom.
    bool pullBackLastLine(PagePlan &page)
    {
        PlacedBand &pb = page.bands.back();
        const Band &band = *bands[size_t(pb.band)];
        Piece *memoPiece = movableMemoLine(pb);
        if (!memoPiece)
            return false;
        const auto &memo = static_cast<const Memo &>(*band.elements()[size_t(memoPiece->element)]);
        const double lh = memo.lineHeight();
        Item rest;
        rest.occ.band = pb.band;
        rest.occ.continued = true;
        Piece last;
        last.element = memoPiece->element;
        last.dy = float(-memo.geometry().top());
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
    // headers, fresh or repeated, without a line of what they head. So a
    // fresh header never ends a page, and footers next on the queue do not
    // open the next page under its repeated headers alone: the footers of
    // this page's end and the last line before them go along.
    void unstrand(PagePlan &page)
    {
        const bool footerNext = !queue.empty() && queue.front().kind == Item::Occurrence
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

    double remaining() const { return bodyBottom - y; }
    double bodyHeight() const { return bodyBottom - bodyTop; }

    // A repeating group's header, as its further pages repeat it.
    void remember(const Item &item)
    {
        if (item.group < 0)
            return;
        const Group &grp = *groups[size_t(item.group)];
        PlacedBand copy = item.occ;
        copy.continued = true;
        const Band &band = grp.header();
        for (Piece &pc : copy.pieces)
            if (band.elements()[size_t(pc.element)]->name() == grp.continuedElement())
                pc.text += grp.continuedSuffix();
        repeated[size_t(item.group)] = std::move(copy);
    }

    // Pops a marker off the queue, ending its group.
    void popMarker()
    {
        if (queue.front().kind == Item::GroupEnd) {
            const auto g = size_t(queue.front().group);
            ended[g] = std::move(repeated[g]);
            repeated[g].reset();
        }
        queue.pop_front();
    }

    void place(PagePlan &page, PlacedBand &&occ)
    {
        placedMarks.push_back(lastMarks);
        lastMarks = 0;
        occ.top = y;
        y += occ.height;
        pageHasBody = true;
        page.bands.push_back(std::move(occ));
    }

    void openPage(PagePlan &page)
    {
        page.bands.clear();
        placedMarks.clear();
        for (std::optional<PlacedBand> &e : ended)
            e.reset();
        page.pageNo = ++currentPage;
        const QMarginsF m = report.margins();
        const QSizeF size = report.pageSize();
        y = m.top();
        PlacedBand header;
        if (resolveBand(report.pageHeader(), header) && !isEmpty(header)) {
            header.top = y;
            y += header.height;
            page.bands.push_back(std::move(header));
            placedMarks.push_back(0);
        }
        bodyTop = y;
        bodyBottom = size.height() - m.bottom() - report.pageFooter().height();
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

    void closePage(PagePlan &page)
    {
        PlacedBand footer;
        if (resolveBand(report.pageFooter(), footer) && !isEmpty(footer)) {
            footer.top = bodyBottom;
            page.bands.push_back(std::move(footer));
        }
        ++pagesMade;
    }

    // Places on this page the part of a too-tall occurrence that fits; the
    // rest stays in occ. False when not a single memo line fits.
    bool splitInto(PagePlan &page, PlacedBand &occ)
    {
        const double avail = remaining();
        const Band &band = *bands[size_t(occ.band)];
        PlacedBand part, rest;
        part.band = rest.band = occ.band;
        part.continued = occ.continued;
        rest.continued = true;
        bool progress = false;
        for (Piece &pc : occ.pieces) {
            const Element &e = *band.elements()[size_t(pc.element)];
            const double top = e.geometry().top() + pc.dy;
            const auto *memo = dynamic_cast<const Memo *>(&e);
            if (memo && memo->stretches()) {
                const double lh = memo->lineHeight();
                const int total = int(pc.lines.size());
                const int fit = std::clamp(int(std::floor((avail - top) / lh + kEps)), 0, total);
                if (fit >= total) {
                    part.pieces.push_back(std::move(pc));
                    continue;
                }
                Piece rem;
                rem.element = pc.element;
                rem.dy = float(-e.geometry().top());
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
                pc.dy = float(newTop - e.geometry().top());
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
        for (const Piece &pc : rest.pieces) {
            const Element &e = *band.elements()[size_t(pc.element)];
            restHeight = std::max(restHeight, e.geometry().top() + pc.dy + pc.height);
        }
        rest.height = restHeight;
        part.height = avail;
        place(page, std::move(part));
        occ = std::move(rest);
        return true;
    }
};

Generator::Generator(Report &report) : d(std::make_unique<Private>(report))
{
    d->startTime = QDateTime::currentDateTime();
    if (report.beforePrint)
        report.beforePrint();
    d->cursor = report.dataCursor();
    d->prepare();
    if (d->cursor) {
        d->cursor->first();
        for (const QString &name : std::as_const(d->slotNames))
            d->cursorIndex.push_back(d->cursor->fieldIndex(name));
        // The first page's header already sees the first row; once the rows
        // run out, the last row printed stays the current one.
        if (!d->cursor->eof())
            d->readRow(d->row);
    } else {
        d->cursorIndex.clear();
    }
}

Generator::~Generator() = default;

bool Generator::done() const
{
    return d->finished;
}

int Generator::pagesMade() const
{
    return d->pagesMade;
}

const std::vector<QImage> &Generator::images() const
{
    return d->images;
}

const Outline &Generator::outline() const
{
    return d->outline;
}

QDateTime Generator::startTime() const
{
    return d->startTime;
}

bool Generator::nextPage(PagePlan &page)
{
    Private &s = *d;
    if (s.finished)
        return false;
    if (s.pagesMade > 0) {
        // A page only when something is left to print on it.
        while (s.ensureItem() && s.queue.front().kind != Item::Occurrence)
            s.popMarker();
        if (s.queue.empty()) {
            s.finished = true;
            return false;
        }
    }
    s.openPage(page);
    for (;;) {
        if (!s.ensureItem()) {
            s.closePage(page);
            s.finished = true;
            return true;
        }
        Item &it = s.queue.front();
        if (it.kind == Item::GroupEnd) {
            s.popMarker();
            continue;
        }
        if (it.kind == Item::PageBreak) {
            s.queue.pop_front();
            if (s.pageHasBody) {
                s.closePage(page);
                return true;
            }
            continue;
        }
        if (it.kind == Item::KeepStart) {
            const double h = it.height;
            s.queue.pop_front();
            // Under headers alone the block starts here and splits: the next
            // page would open with the same headers, repeated or pulled back.
            if (s.holdsMoreThanHeaders(page) && h > s.remaining() + kEps && h <= s.bodyHeight() + kEps) {
                s.unstrand(page);
                s.closePage(page);
                return true;
            }
            continue;
        }
        const double h = it.occ.height;
        if (h <= s.remaining() + kEps) {
            s.takeMarks(it);
            s.remember(it);
            s.place(page, std::move(it.occ));
            s.queue.pop_front();
            continue;
        }
        if (s.holdsMoreThanHeaders(page) && h <= s.bodyHeight() + kEps) {
            s.unstrand(page);
            s.closePage(page);
            return true;
        }
        if (s.splitInto(page, it.occ)) {
            // The part just placed carries the group starts.
            s.takeMarks(it);
            s.placedMarks.back() = s.lastMarks;
            s.lastMarks = 0;
            s.closePage(page);
            return true;
        }
        if (!s.holdsMoreThanHeaders(page)) {
            // Nothing of it can be split and it is taller than what the page
            // has left under its headers: print what the page holds.
            it.occ.height = s.remaining();
            s.takeMarks(it);
            s.place(page, std::move(it.occ));
            s.queue.pop_front();
            continue;
        }
        s.unstrand(page);
        s.closePage(page);
        return true;
    }
}

// ---- rendering -------------------------------------------------------------

void renderPage(const Report &report, const PagePlan &page, const std::vector<QImage> &images, QPainter &p)
{
    PainterCanvas canvas(p);
    renderPage(report, page, images, canvas);
}

void renderPage(const Report &report, const PagePlan &page, const std::vector<QImage> &images, Canvas &canvas)
{
    const std::vector<Band *> bands = report.bands();
    const double left = report.margins().left();
    RenderContext ctx(images, page.pageNo);
    for (const PlacedBand &pb : page.bands) {
        if (pb.band < 0 || pb.band >= int(bands.size()))
            continue;
        const auto &elements = bands[size_t(pb.band)]->elements();
        for (const Piece &pc : pb.pieces) {
            if (pc.element < 0 || pc.element >= int(elements.size()))
                continue;
            const Element &e = *elements[size_t(pc.element)];
            const QRectF g = e.geometry();
            const QRectF box((left + g.left()) * kUnitsPerMm, (pb.top + g.top() + pc.dy) * kUnitsPerMm,
                             g.width() * kUnitsPerMm, double(pc.height) * kUnitsPerMm);
            e.draw(canvas, pc, box, ctx);
        }
    }
}

} // namespace romaneio::report
