/*
 * Shows a report's pages one at a time in a scroll area, making them on demand. startRun builds
 * the PageStore that supplies the pages; the navigation methods go through showPage, which asks
 * the store for a page, records the number it got and repaints. The drawing happens in the page
 * widget's paintEvent, which reads the viewer's private state directly. showPage, makeMorePages
 * and matchesOn finish with afterMaking, which refreshes the status and announces new outline
 * entries. Without a run, navigation does nothing and the sheet stays blank.
 */
#include "romaneio/report/viewer.h"

#include "romaneio/report/pagestore.h"
#include "romaneio/report/report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace romaneio::report {

namespace {
constexpr int kFrame = 12;   // grey border around the page, in pixels

// Tied to a scope so that the cursor is restored when making a page throws. Qt stacks override
// cursors, so the one in showPage may nest inside the one in startRun.
struct OverrideCursor
{
    OverrideCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

// The page itself, drawn at the viewer's zoom.
class ViewerPage : public QWidget
{
public:
    explicit ViewerPage(Viewer *v) : QWidget(nullptr), m_viewer(v)
    {
        // Qt then skips erasing the background, so paintEvent must cover the whole widget itself;
        // its first fillRect does.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Viewer *m_viewer;
};

struct Viewer::Private
{
    Report *report = nullptr;
    std::unique_ptr<PageStore> store;
    QScrollArea *area = nullptr;
    ViewerPage *page = nullptr;
    // The page shown, counted from 1; 0 until a run has shown one, which paintEvent and
    // updateStatus test for.
    int current = 0;
    ZoomSetting zoom = zsPageWidth;
    double percent = 100;
    QString status;
    size_t outlineSeen = 0;
    TextMatch match;   // marked on its page
};

Viewer::Viewer(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->area = new QScrollArea(this);
    d->area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    d->area->setBackgroundRole(QPalette::Dark);
    d->area->setFocusPolicy(Qt::NoFocus);
    d->page = new ViewerPage(this);
    d->area->setWidget(d->page);
    // applyZoom sets the page's size; a resizable widget would be stretched to the viewport
    // instead.
    d->area->setWidgetResizable(false);
    layout->addWidget(d->area);
    applyZoom();
}

Viewer::~Viewer()
{
    if (d->report)
        d->report->detachViewer(this);
}

Report *Viewer::report() const
{
    return d->report;
}

void Viewer::setReport(Report *report)
{
    if (d->report == report)
        return;
    if (d->report)
        d->report->detachViewer(this);
    // The store was built from the old report, so it goes before the new one is attached. The
    // outline count and the match are reset by the next startRun.
    d->store.reset();
    d->current = 0;
    d->report = report;
    if (report)
        report->attachViewer(this);
    applyZoom();
    d->page->update();
}

void Viewer::startRun()
{
    if (!d->report)
        throw ReportError(QStringLiteral("O visualizador não tem relatório."));
    // Dropped before the new store is built: if building it throws, hasRun is false instead of
    // answering for the previous run.
    d->store.reset();
    d->current = 0;
    d->outlineSeen = 0;
    d->match = {};
    OverrideCursor wait;
    d->store = std::make_unique<PageStore>(*d->report);
    // The callback may capture this because the store belongs to d and cannot outlive the viewer.
    // The status changes at pages 1, 25, 50 and so on, and afterMaking later replaces it with the
    // page line.
    d->store->onMakingPage = [this](int n) {
        if (n == 1 || n % 25 == 0)
            setStatus(tr("Gerando página %1 ...").arg(n));
        // Long runs (the last page of a long report) keep the status line
        // painted; the user's input waits until the pages are made.
        if (n % 25 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    applyZoom();
    showPage(1);
}

bool Viewer::hasRun() const
{
    return d->store != nullptr;
}

void Viewer::showPage(int page)
{
    if (!d->store)
        return;
    int shown = 0;
    {
        OverrideCursor wait;
        // The store may hand back another page than the one asked for, so its own pageNo becomes
        // the current one. nextPage relies on this, as it asks for current + 1 without checking
        // for the end.
        shown = d->store->page(std::max(1, page)).pageNo;
    }
    const bool changed = shown != d->current;
    d->current = shown;
    if (changed)
        d->area->verticalScrollBar()->setValue(0);
    d->page->update();
    if (changed)
        emit pageChanged();
    afterMaking();
}

void Viewer::updateStatus()
{
    if (!d->store || d->current < 1)
        return;
    // The page count once the last page was made; an ellipsis until then.
    if (d->store->complete())
        setStatus(tr("Página %1 de %2").arg(d->current).arg(d->store->pagesMade()));
    else
        setStatus(tr("Página %1 de …").arg(d->current));
}

void Viewer::afterMaking()
{
    updateStatus();
    if (d->store && d->store->outline().size() > d->outlineSeen) {
        // Recorded before the signal, so a slot that calls back into the viewer does not announce
        // the same entries again.
        d->outlineSeen = d->store->outline().size();
        emit outlineGrown();
    }
}

const Outline &Viewer::outline() const
{
    static const Outline none;
    return d->store ? d->store->outline() : none;
}

bool Viewer::makeMorePages(int count)
{
    if (!d->store || d->store->complete())
        return false;
    // With 10 pages made and a count of 5 this asks for page 15; a count below 1 is taken as 1.
    // The page on screen does not change.
    d->store->page(d->store->pagesMade() + std::max(1, count));
    afterMaking();
    return !d->store->complete();
}

void Viewer::firstPage()
{
    showPage(1);
}

void Viewer::priorPage()
{
    showPage(std::max(1, d->current - 1));
}

void Viewer::nextPage()
{
    showPage(d->current + 1);
}

void Viewer::lastPage()
{
    if (!d->store)
        return;
    {
        OverrideCursor wait;
        d->store->finish();
    }
    showPage(d->store->pagesMade());
}

void Viewer::gotoPage(int page)
{
    showPage(page);
}

ZoomSetting Viewer::zoomSetting() const
{
    return d->zoom;
}

void Viewer::setZoomSetting(ZoomSetting z)
{
    d->zoom = z;
    applyZoom();
}

int Viewer::zoomPercentage() const
{
    return int(std::lround(d->percent));
}

void Viewer::setZoomPercentage(int percent)
{
    d->zoom = zsPercentage;
    d->percent = std::clamp(percent, 1, 1000);
    applyZoom();
}

int Viewer::absolutePageNo() const
{
    return d->current;
}

int Viewer::pageCount() const
{
    return d->store ? d->store->pagesMade() : 0;
}

bool Viewer::pageCountKnown() const
{
    return d->store && d->store->complete();
}

QString Viewer::status() const
{
    return d->status;
}

void Viewer::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // The page line in the new language; other states wait for the next page.
    if (e->type() == QEvent::LanguageChange)
        updateStatus();
}

void Viewer::setStatus(const QString &s)
{
    if (s == d->status)
        return;
    d->status = s;
    emit statusChanged();
}

// Compatibility decomposition splits an accented letter into its base and a combining mark, and
// the marks are dropped: "Descrição" becomes "descricao". The result can differ in length from the
// text, so offsets in it do not apply to the original.
QString Viewer::foldForSearch(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

std::vector<TextMatch> Viewer::matchesOn(int page, const QString &needle, bool loose)
{
    std::vector<TextMatch> out;
    if (!d->store || needle.isEmpty() || page < 1)
        return out;
    const PagePlan &plan = d->store->page(page);
    // Another number means the page asked for does not exist. The attempt may still have made
    // pages, hence afterMaking before returning empty.
    if (plan.pageNo != page) {
        afterMaking();
        return out;
    }
    const QString want = loose ? foldForSearch(needle) : needle;
    const auto holds = [&](const QString &text) {
        if (text.isEmpty())
            return false;
        return loose ? foldForSearch(text).contains(want) : text.contains(want);
    };
    for (size_t b = 0; b < plan.bands.size(); ++b) {
        const PlacedBand &pb = plan.bands[b];
        for (size_t i = 0; i < pb.pieces.size(); ++i) {
            const Piece &pc = pb.pieces[i];
            // Line -1 stands for the piece's whole text; a piece can give this match and one more
            // for each of its lines that holds the needle.
            if (holds(pc.text))
                out.push_back({page, int(b), int(i), -1});
            for (int l = 0; l < pc.lines.size(); ++l)
                if (holds(pc.lines.at(l)))
                    out.push_back({page, int(b), int(i), l});
        }
    }
    afterMaking();
    return out;
}

void Viewer::showMatch(const TextMatch &match)
{
    // Stored before showPage so that the repaint it asks for already marks the match. A match on
    // the current page skips showPage and needs the update below.
    d->match = match;
    if (match.page >= 1 && match.page != d->current)
        showPage(match.page);
    d->page->update();
}

TextMatch Viewer::shownMatch() const
{
    return d->match;
}

void Viewer::print()
{
    if (!d->report || !d->store)
        return;
    PageStore &store = *d->store;
    Report &report = *d->report;
    OverrideCursor wait;
    // The printer draws from the same store as the screen. The three callbacks tell whether page n
    // exists, draw it, and give the page total, or 0 while it is still unknown.
    const bool printed = report.printPages(
        [&store](int n) { return store.page(n).pageNo == n; },
        [&store, &report](int n, QPainter &p) { renderPage(report, store.page(n), store.images(), p); },
        [&store] { return store.complete() ? store.pagesMade() : 0; });
    if (printed)
        setStatus(tr("Relatório enviado para a impressora."));
}

QScrollArea *Viewer::scrollBox() const
{
    return d->area;
}

QScrollBar *Viewer::verticalBar() const
{
    return d->area->verticalScrollBar();
}

QScrollBar *Viewer::horizontalBar() const
{
    return d->area->horizontalScrollBar();
}

int Viewer::clientHeight() const
{
    return d->area->viewport()->height();
}

PageStore *Viewer::pageStore() const
{
    return d->store.get();
}

void Viewer::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (d->zoom != zsPercentage)
        applyZoom();
}

void Viewer::applyZoom()
{
    const QSizeF mm = d->report ? d->report->pageSize() : QSizeF(210, 297);
    const double pxPerMm100 = logicalDpiX() / 25.4;   // at 100 %
    // The maximum viewport size leaves the scroll bars out of account, so a bar that appears or
    // goes does not change the computed zoom.
    const QSize avail = d->area->maximumViewportSize() - QSize(2 * kFrame, 2 * kFrame);
    // Leave room for the vertical bar, which page width always needs.
    const int barWidth = d->area->verticalScrollBar()->sizeHint().width();
    if (d->zoom == zsPageWidth) {
        // For a sheet 210 mm wide at 96 dpi, 100 % is about 794 pixels. With 976 available and a
        // bar of 16, the zoom is 960 / 794, about 121 %.
        d->percent = std::max(1.0, (avail.width() - barWidth) / (mm.width() * pxPerMm100) * 100.0);
    } else if (d->zoom == zsWholePage) {
        // The smaller of the two ratios, so that neither side of the sheet exceeds the space.
        d->percent = std::max(1.0, std::min(avail.width() / (mm.width() * pxPerMm100),
                                            avail.height() / (mm.height() * pxPerMm100)) * 100.0);
    }
    const double px = pxPerMm100 * d->percent / 100.0;
    d->page->resize(int(std::ceil(mm.width() * px)) + 2 * kFrame, int(std::ceil(mm.height() * px)) + 2 * kFrame);
    d->page->update();
}

void ViewerPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const QRect paper = rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
    p.fillRect(paper.translated(3, 3), Qt::darkGray);
    p.fillRect(paper, Qt::white);
    Viewer::Private &vd = *m_viewer->d;
    if (!vd.report || !vd.store || vd.current < 1)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(paper);
    p.translate(paper.topLeft());
    const QSizeF mm = vd.report->pageSize();
    // Taken from the widget's real width, not from percent, so the rounding up in applyZoom is
    // absorbed. After scaling, everything is drawn in report units.
    const double scale = paper.width() / (mm.width() * kUnitsPerMm);
    p.scale(scale, scale);
    try {
        const PagePlan &plan = vd.store->page(vd.current);
        renderPage(*vd.report, plan, vd.store->images(), p);
        // The search's match, marked over the text that holds it.
        const TextMatch &m = vd.match;
        // The stored indices are checked against this plan before use; a match on another page
        // draws nothing.
        if (m.page == plan.pageNo && m.band >= 0 && m.band < int(plan.bands.size())) {
            const PlacedBand &pb = plan.bands[size_t(m.band)];
            const auto bands = vd.report->bands();
            if (m.piece >= 0 && m.piece < int(pb.pieces.size()) && pb.band >= 0 && pb.band < int(bands.size())) {
                const Piece &pc = pb.pieces[size_t(m.piece)];
                const Element &e = *bands[size_t(pb.band)]->elements()[size_t(pc.element)];
                const QRectF g = e.geometry();
                // In millimetres: a left margin of 10 and an element at 5 put the box at 15. The
                // height is the piece's, which may differ from the element's.
                QRectF box(vd.report->margins().left() + g.left(), pb.top + g.top() + pc.dy, g.width(), pc.height);
                if (m.line >= 0) {
                    if (const auto *memo = dynamic_cast<const Memo *>(&e))
                        box = QRectF(box.left(), box.top() + m.line * memo->lineHeight(), box.width(), memo->lineHeight());
                }
                const QRectF units(box.left() * kUnitsPerMm, box.top() * kUnitsPerMm, box.width() * kUnitsPerMm,
                                   box.height() * kUnitsPerMm);
                p.fillRect(units, QColor(255, 190, 0, 90));
            }
        }
    } catch (...) {
        // Painting cannot report an error; the navigation that led here did.
    }
}

} // namespace romaneio::report
