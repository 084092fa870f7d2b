// A run of a report: the generator pairs the band stream (rows into band
// occurrences) with the page fitter (occurrences onto pages); beside it, the
// page plans' serialisation and their drawing.
#include "romaneio/report/pagination.h"

#include "band_stream.h"
#include "page_fitter.h"
#include "romaneio/report/canvas.h"
#include "romaneio/report/report.h"

#include <QDataStream>
#include <deque>

namespace romaneio::report {

// ---- serialisation ---------------------------------------------------------

QDataStream &operator<<(QDataStream &s, const PagePlan &p)
{
    // Counts go before their items so that the reader can size its vectors first. Nothing in the
    // stream names the fields, so their order and widths must match operator>> exactly.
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
    // QDataStream gives 0 for an integer it cannot read, so an exhausted stream yields a plan
    // without bands. The status is left to the caller, as PageStore::page checks it.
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
    // Ids index the run's pictures; -1 or one past the end gives null, which the caller must
    // expect.
    if (id < 0 || id >= int(m_images.size()))
        return nullptr;
    return &m_images[size_t(id)];
}

// ---- generator -------------------------------------------------------------

// The two halves of a run and the queue between them: the stream turns rows
// into band occurrences as the fitter asks for them, one page's worth at a
// time.
struct Generator::Private
{
    explicit Private(Report &report)
        : stream(report, queue), fitter(stream, queue, stream.fitBands(), stream.fitGroups())
    {
    }

    // Members are built in this order and destroyed in reverse. The stream takes a reference to
    // the queue, and the fitter takes both and is given the stream's bands and groups, so it must
    // come last.
    std::deque<FitItem> queue;
    BandStream stream;
    PageFitter fitter;
};

Generator::Generator(Report &report) : d(std::make_unique<Private>(report)) {}

Generator::~Generator() = default;

bool Generator::done() const
{
    return d->fitter.done();
}

int Generator::pagesMade() const
{
    return d->fitter.pagesMade();
}

const std::vector<QImage> &Generator::images() const
{
    return d->stream.images();
}

const Outline &Generator::outline() const
{
    return d->fitter.outline();
}

// Afterwards outline() lists only the groups placed since this call.
Outline Generator::takeOutline()
{
    return d->fitter.takeOutline();
}

QDateTime Generator::startTime() const
{
    return d->stream.startTime();
}

bool Generator::nextPage(PagePlan &page)
{
    return d->fitter.nextPage(page);
}

// ---- rendering -------------------------------------------------------------

void renderPage(const Report &report, const PagePlan &page, const std::vector<QImage> &images, QPainter &p)
{
    PainterCanvas canvas(p);
    renderPage(report, page, images, canvas);
}

void renderPage(const Report &report, const PagePlan &page, const std::vector<QImage> &images, Canvas &canvas)
{
    // The plan holds indexes into the report's bands and their elements, so the report must keep
    // the layout the plan was made from. Indexes out of range are skipped.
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
            // Element geometry is relative to its band, so the left margin is added across, but
            // not the top one: pb.top already counts from the paper's edge. At 100 units per mm, a
            // margin of 10 and a left of 5 give x = 1500; a band at 40, a top of 2 and a dy of 3
            // give y = 4500. The height is the piece's own, since a stretched or split element
            // differs from its design.
            const QRectF box((left + g.left()) * kUnitsPerMm, (pb.top + g.top() + pc.dy) * kUnitsPerMm,
                             g.width() * kUnitsPerMm, double(pc.height) * kUnitsPerMm);
            e.draw(canvas, pc, box, ctx);
        }
    }
}

} // namespace romaneio::report
