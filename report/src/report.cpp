/*
 * Holds a report's page setup, bands, groups and output settings, and runs it to a PDF file, a
 * printer or the screen. print() picks the path from the device type. The PDF and printer paths
 * pull pages one by one from a Generator and draw each with renderPage(), asking a Progress before
 * every page whether to go on; the screen path hands the run to viewers or a preview window. A run
 * stopped through Progress sets the cancelled flag instead of throwing, so callers have to check
 * cancelled(). The preview and progress hooks are shared by all reports in the process.
 */
#include "romaneio/report/report.h"

#include "romaneio/report/datacursor.h"
#include "romaneio/report/pagination.h"
#include "romaneio/report/pdfdevice.h"
#include "romaneio/report/viewer.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QVBoxLayout>
#include <cstdio>
#include <unistd.h>

namespace romaneio::report {

namespace {

// Kept as a function-local static, so it is built on first use and can be set before any report
// exists.
Report::ScreenPreview &screenPreview()
{
    static Report::ScreenPreview preview;
    return preview;
}

Report::ProgressFactory &progressFactory()
{
    static Report::ProgressFactory factory;
    return factory;
}

// The page count on a terminal's stderr, overwritten in place; nothing when
// stderr goes to a file or a pipe.
class TerminalProgress : public Progress
{
public:
    TerminalProgress() : m_tty(isatty(fileno(stderr)) != 0) {}
    // Ends the overwritten line, so that whatever the terminal shows next starts on a fresh one.
    ~TerminalProgress() override
    {
        if (m_tty && m_shown)
            std::fputs("\n", stderr);
    }
    bool page(int n, int total) override
    {
        // Prints the first page, every tenth and the last, to keep a long run from being slowed by
        // terminal output. A total of 0 means it is not known yet, and the text then leaves it
        // out.
        if (m_tty && (n == 1 || n % 10 == 0 || n == total)) {
            const QString line = total > 0 ? QStringLiteral("Página %1 de %2").arg(n).arg(total)
                                           : QStringLiteral("Página %1").arg(n);
            std::fprintf(stderr, "\r%s", line.toLocal8Bit().constData());
            std::fflush(stderr);
            m_shown = true;
        }
        // Never asks to stop; a run is cancelled only by another kind of Progress.
        return true;
    }

private:
    bool m_tty;
    bool m_shown = false;
};

struct Cancelled
{
};

// Ends the painter on every path, so a device is never left open.
struct PainterGuard
{
    QPainter &p;
    ~PainterGuard()
    {
        if (p.isActive())
            p.end();
    }
};

} // namespace

Progress::~Progress() = default;

struct Report::Private
{
    // In millimetres, as given by the caller; pageSize() applies the orientation.
    QSizeF paper{210, 297};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{6.35, 6.35, 6.35, 6.35};
    DataCursor *cursor = nullptr;

    Band title{BandKind::Title, QStringLiteral("Title")};
    Band pageHeader{BandKind::PageHeader, QStringLiteral("PageHeader")};
    Band detail{BandKind::Detail, QStringLiteral("Detail")};
    Band pageFooter{BandKind::PageFooter, QStringLiteral("PageFooter")};
    Band summary{BandKind::Summary, QStringLiteral("Summary")};
    std::vector<std::unique_ptr<Group>> groups;

    QString device = QStringLiteral("Screen");
    QString textFileName;
    bool showPrintDialog = true;
    bool allowPrintToFile = false;
    // Created by printer() on first use and kept, so the settings of one run are still there in
    // the next.
    std::unique_ptr<QPrinter> printer;
    // Not owned. A QPointer turns null when its viewer is deleted, so every loop over the list
    // tests the entry first.
    QList<QPointer<Viewer>> viewers;
    QString documentTitle;
    QString author;
    bool cancelled = false;
};

Report::Report() : d(std::make_unique<Private>()) {}

Report::~Report()
{
    // A listed viewer may be gone or may show another report by now; only those still pointing
    // here are cleared, so that none keeps a dangling pointer.
    for (const QPointer<Viewer> &v : std::as_const(d->viewers))
        if (v && v->report() == this)
            v->setReport(nullptr);
}

QSizeF Report::paperSize() const { return d->paper; }
void Report::setPaperSize(const QSizeF &mm) { d->paper = mm; }
QPageLayout::Orientation Report::orientation() const { return d->orientation; }
void Report::setOrientation(QPageLayout::Orientation o) { d->orientation = o; }
QMarginsF Report::margins() const { return d->margins; }
void Report::setMargins(const QMarginsF &mm) { d->margins = mm; }

// Sorts the two sides instead of swapping them, so paper given already turned is not turned twice:
// 210 x 297 and 297 x 210 both give 297 x 210 in landscape.
QSizeF Report::pageSize() const
{
    const QSizeF p = d->paper;
    return d->orientation == QPageLayout::Landscape ? QSizeF(std::max(p.width(), p.height()), std::min(p.width(), p.height()))
                                                    : QSizeF(std::min(p.width(), p.height()), std::max(p.width(), p.height()));
}

void Report::setDataCursor(DataCursor *cursor) { d->cursor = cursor; }
DataCursor *Report::dataCursor() const { return d->cursor; }

Band &Report::title() { return d->title; }
Band &Report::pageHeader() { return d->pageHeader; }
Band &Report::detail() { return d->detail; }
Band &Report::pageFooter() { return d->pageFooter; }
Band &Report::summary() { return d->summary; }

Group &Report::addGroup(const QString &name, const QString &breakField)
{
    // Groups are held by pointer, so the returned reference stays valid when later additions make
    // the vector grow.
    d->groups.push_back(std::make_unique<Group>(name));
    d->groups.back()->setBreakField(breakField);
    return *d->groups.back();
}

// Returns the first group of that name, or null when there is none.
Group *Report::group(const QString &name) const
{
    for (const auto &g : d->groups)
        if (g->name() == name)
            return g.get();
    return nullptr;
}

const std::vector<std::unique_ptr<Group>> &Report::groups() const { return d->groups; }

// Lists the bands with group footers mirroring the headers. Groups A and B give title, page
// header, A header, B header, detail, B footer, A footer, summary, page footer: nine entries, as
// reserved.
std::vector<Band *> Report::bands() const
{
    std::vector<Band *> out;
    out.reserve(5 + 2 * d->groups.size());
    out.push_back(&d->title);
    out.push_back(&d->pageHeader);
    for (const auto &g : d->groups)
        out.push_back(&g->header());
    out.push_back(&d->detail);
    for (auto it = d->groups.rbegin(); it != d->groups.rend(); ++it)
        out.push_back(&(*it)->footer());
    out.push_back(&d->summary);
    out.push_back(&d->pageFooter);
    return out;
}

// Searches in the order of bands(), so when two bands hold an element of the same name the earlier
// band wins. Returns null when no band has it.
Element *Report::findElement(const QString &name) const
{
    for (Band *b : bands())
        if (Element *e = b->findElement(name))
            return e;
    return nullptr;
}

void Report::throwMissing(const QString &name)
{
    throw ReportError(QStringLiteral("O relatório não tem o elemento \"%1\".").arg(name));
}

QString Report::documentTitle() const { return d->documentTitle; }
void Report::setDocumentTitle(const QString &title) { d->documentTitle = title; }
QString Report::author() const { return d->author; }
void Report::setAuthor(const QString &author) { d->author = author; }

QString Report::creator()
{
    return QStringLiteral("Romaneio - BRENDOLA Software");
}

bool Report::cancelled() const { return d->cancelled; }

void Report::setProgressFactory(ProgressFactory factory)
{
    progressFactory() = std::move(factory);
}

std::unique_ptr<Progress> Report::makeProgress()
{
    std::unique_ptr<Progress> p;
    // A factory may be absent or return null; the terminal counter then takes over, so callers
    // always get an object.
    if (progressFactory())
        p = progressFactory()(*this);
    if (!p)
        p = std::make_unique<TerminalProgress>();
    return p;
}

QString Report::deviceType() const { return d->device; }

// Accepts any letter case but stores the known spelling, "pdffile" becoming "PDFFile", because
// print() compares exactly. An unknown name throws and leaves the current device as it was.
void Report::setDeviceType(const QString &type)
{
    static const QStringList known{QStringLiteral("Screen"), QStringLiteral("Printer"), QStringLiteral("PDFFile")};
    for (const QString &k : known) {
        if (k.compare(type, Qt::CaseInsensitive) == 0) {
            d->device = k;
            return;
        }
    }
    throw ReportError(QStringLiteral("Dispositivo de impressão desconhecido: \"%1\".").arg(type));
}

QString Report::textFileName() const { return d->textFileName; }
void Report::setTextFileName(const QString &path) { d->textFileName = path; }
bool Report::showPrintDialog() const { return d->showPrintDialog; }
void Report::setShowPrintDialog(bool show) { d->showPrintDialog = show; }
bool Report::allowPrintToFile() const { return d->allowPrintToFile; }
void Report::setAllowPrintToFile(bool allow) { d->allowPrintToFile = allow; }

QPrinter &Report::printer()
{
    if (!d->printer)
        d->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *d->printer;
}

void Report::setScreenPreview(ScreenPreview preview)
{
    screenPreview() = std::move(preview);
}

void Report::attachViewer(Viewer *viewer)
{
    // Null and repeated viewers are ignored; a viewer listed twice would have its run started
    // twice by printToDevices().
    if (viewer && !d->viewers.contains(viewer))
        d->viewers.append(viewer);
}

void Report::detachViewer(Viewer *viewer)
{
    d->viewers.removeAll(viewer);
}

// Clears the flag of an earlier run first. The device type can only be one of three names, so the
// last branch is the screen.
void Report::print()
{
    d->cancelled = false;
    if (d->device == QLatin1String("PDFFile"))
        printToPdf();
    else if (d->device == QLatin1String("Printer"))
        printToPrinter();
    else
        printToScreen();
}

void Report::printToDevices()
{
    bool any = false;
    for (const QPointer<Viewer> &v : std::as_const(d->viewers)) {
        if (v) {
            v->startRun();
            any = true;
        }
    }
    // Viewers deleted since they were attached do not count, so a list of null entries throws as
    // an empty one does.
    if (!any)
        throw ReportError(QStringLiteral("Nenhum visualizador está ligado ao relatório."));
}

void Report::printToPdf()
{
    // Checked before the device or the generator is made, so a missing name costs no work.
    if (d->textFileName.isEmpty())
        throw ReportError(QStringLiteral("Informe o nome do arquivo PDF."));
    PdfDevice pdf(d->textFileName, pageSize());
    std::unique_ptr<Progress> progress = makeProgress();
    // Made before the document's description is written, so that BeforePrint
    // (which may set the author) has run.
    Generator gen(*this);
    PagePlan page;
    // The page count is known only when nextPage() returns false, so progress gets a total of 0.
    // It is asked before the page is made: a report of three pages also asks for page 4 before the
    // loop ends.
    for (int n = 1;; ++n) {
        if (!progress->page(n, 0)) {
            d->cancelled = true;
            return;   // the device's destructor drops what was written
        }
        if (!gen.nextPage(page))
            break;
        renderPage(*this, page, gen.images(), pdf.newPage());
    }
    // The bookmarks go over at the end, and the engine's copy of each goes
    // as cairo takes its own: on a long report the two copies are the run's
    // largest holding. Passed on page by page they cost more, as cairo's
    // copies then lie among each page's passing allocations.
    pdf.addOutline(gen.takeOutline());
    // The title and author are read only now, after the run, so values set while the pages were
    // made are the ones written.
    pdf.finish(PdfInfo{d->documentTitle, d->author, creator(), gen.startTime()});
}

// Prints the pages that makePage produces until it returns false or the chosen range ends. Returns
// false when the dialog is refused or the run is cancelled, and only the latter sets the cancelled
// flag; a printer that fails throws.
bool Report::printPages(const std::function<bool(int)> &makePage, const std::function<void(int, QPainter &)> &drawPage,
                        const std::function<int()> &total)
{
    QPrinter &pr = printer();
    pr.setFullPage(true);
    // With full page set and no margins the painter's origin is the paper's corner, so the
    // report's own coordinates are not shifted by the printer's margins.
    pr.setPageLayout(QPageLayout(QPageSize(d->paper, QPageSize::Millimeter), d->orientation, QMarginsF()));
    if (d->showPrintDialog) {
        QPrintDialog dialog(&pr);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, d->allowPrintToFile);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setMinMax(1, 99999);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    } else {
        // The printer object survives between runs, so a range chosen in an earlier dialog would
        // otherwise still apply.
        pr.setPrintRange(QPrinter::AllPages);
    }
    d->cancelled = false;
    // An upper limit of 0 means no limit: the loop then runs until makePage returns false.
    const bool range = pr.printRange() == QPrinter::PageRange;
    const int from = range ? std::max(1, pr.fromPage()) : 1;
    const int to = range ? pr.toPage() : 0;

    QPainter p;
    if (!p.begin(&pr))
        throw ReportError(QStringLiteral("Não foi possível abrir a impressora \"%1\".").arg(pr.printerName()));
    // Declared after the painter, so it is destroyed first and still has a live painter to end
    // when something below throws.
    PainterGuard guard{p};
    // Converts report units to printer dots: at 254 dpi there are 10 dots per millimetre, divided
    // by the units per millimetre.
    const double scale = pr.resolution() / 25.4 / kUnitsPerMm;
    p.scale(scale, scale);
    std::unique_ptr<Progress> progress = makeProgress();
    bool first = true;
    for (int n = 1; to == 0 || n <= to; ++n) {
        if (!progress->page(n, total ? total() : 0)) {
            // What was sent stays sent; the printer gets no more pages.
            d->cancelled = true;
            pr.abort();
            return false;
        }
        // Pages before the range are made as well, since they come in sequence, but they are not
        // drawn. A range of 3 to 5 makes five pages and prints three.
        if (!makePage(n))
            break;
        if (n < from)
            continue;
        // The printer already stands on a blank page after begin(), so a new one is asked for only
        // from the second printed page on; otherwise the output would start with an empty sheet.
        if (!first && !pr.newPage())
            throw ReportError(QStringLiteral("A impressora recusou uma nova página."));
        first = false;
        // Saved and restored around each page, so what drawPage changes in the painter cannot
        // disturb the scale of the next.
        p.save();
        drawPage(n, p);
        p.restore();
    }
    // Ended here and not left to the guard, which would drop the result and hide a job that failed
    // at its close.
    if (!p.end())
        throw ReportError(QStringLiteral("A impressão não foi concluída."));
    return true;
}

// The generator is made at the first makePage call, after the dialog has been accepted and the
// printer opened, so a refused dialog starts no run. Both callbacks share page: the first fills it
// and the second draws it, which works because printPages() makes each page before drawing it.
void Report::printToPrinter()
{
    std::unique_ptr<Generator> gen;
    PagePlan page;
    printPages(
        [&](int) {
            if (!gen)
                gen = std::make_unique<Generator>(*this);
            return gen->nextPage(page);
        },
        [&](int, QPainter &p) { renderPage(*this, page, gen->images(), p); });
}

// Tries attached viewers first, then the installed preview, and last a plain dialog of its own.
void Report::printToScreen()
{
    bool attached = false;
    for (const QPointer<Viewer> &v : std::as_const(d->viewers))
        attached = attached || v;
    if (attached) {
        printToDevices();
        return;
    }
    if (screenPreview()) {
        screenPreview()(*this);
        return;
    }
    // No preview window installed: a plain one with the viewer alone.
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Visualização"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // Owned by the dialog as its child, so it is not deleted here.
    auto *viewer = new Viewer(&dialog);
    layout->addWidget(viewer);
    viewer->setReport(this);
    // There may be no primary screen; the dialog then keeps its default size.
    if (QScreen *s = QGuiApplication::primaryScreen())
        dialog.resize(s->availableSize() * 0.8);
    viewer->startRun();
    dialog.exec();
    // Detached while both still exist, before the dialog destroys the viewer on return.
    viewer->setReport(nullptr);
}

} // namespace romaneio::report
