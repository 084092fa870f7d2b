#pragma once
// A banded report: page setup, bands, groups, the data cursor and the device
// the next Print() goes to.
//
// DeviceType:
//   "Screen"  - the pages go to the attached viewers (PrintToDevices); with no
//               viewer attached, Print() opens the screen preview.
//   "Printer" - QPrinter; the print dialog first, unless ShowPrintDialog is
//               false; a cancelled dialog prints nothing.
//   "PDFFile" - a PDF file (PdfDevice) into TextFileName, without asking anything.
// Engine errors (bad device, no file name, a device that cannot be opened, an
// exception from an event) arrive as exceptions; ReportError for the engine's
// own.
//
// Fields of the page header and footer print the current row: the first row
// on page one, the last row printed once no row is left (a last page with
// only totals).
//
// The report's BeforePrint runs once per run, before the first page. Pages are
// made one at a time: the file devices draw each page and forget it, the
// viewer asks for the pages it shows.
//
// A PDF is written whole or not at all: into a temporary file beside the
// target, renamed over it once complete, carrying the report's title, author,
// creator and creation date and its outline as bookmarks. A write error (a
// full disk) is a ReportError; an error or a cancelled run leaves the earlier
// file as it was.
//
// Printing and writing a PDF report their progress before each page through
// the installed progress (a dialog with Cancel, installed by the form layer);
// without one, or when it declines (nothing shown on screen), the page count
// goes to stderr when stderr is a terminal. A cancelled run ends print()
// normally with cancelled() true.

#include "romaneio/report/band.h"
#include "romaneio/report/group.h"
#include "romaneio/report/outline.h"
#include "romaneio/report/report_error.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace romaneio::report {

class DataCursor;
class Viewer;

// Follows one run to the printer or a PDF file.
class Progress
{
public:
    virtual ~Progress();
    // Before page n is made; total is the page count when known, else 0.
    // False cancels the run.
    virtual bool page(int n, int total) = 0;
};

class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Page, in millimetres; A4 portrait with 6.35 mm margins by default.
    QSizeF paperSize() const;
    void setPaperSize(const QSizeF &mm);
    QPageLayout::Orientation orientation() const;
    void setOrientation(QPageLayout::Orientation o);
    QMarginsF margins() const;
    void setMargins(const QMarginsF &mm);
    // The oriented page and the printable body between the margins, in mm.
    QSizeF pageSize() const;

    // Rows; not owned. Without a cursor the report prints one page of its
    // fixed bands.
    void setDataCursor(DataCursor *cursor);
    DataCursor *dataCursor() const;

    Band &title();
    Band &pageHeader();
    Band &detail();
    Band &pageFooter();
    Band &summary();
    // Groups, outermost first.
    Group &addGroup(const QString &name, const QString &breakField = {});
    Group *group(const QString &name) const;
    const std::vector<std::unique_ptr<Group>> &groups() const;

    // Every band in a fixed order: title, page header, group headers (outer
    // first), detail, group footers (inner first), summary, page footer.
    std::vector<Band *> bands() const;

    // Element lookup by name over every band; nullptr when absent.
    Element *findElement(const QString &name) const;
    template <typename T>
    T *find(const QString &name) const
    {
        return dynamic_cast<T *>(findElement(name));
    }
    // Throws ReportError when absent or of another kind.
    template <typename T>
    T &element(const QString &name) const
    {
        if (T *e = find<T>(name))
            return *e;
        throwMissing(name);
    }

    std::function<void()> beforePrint;

    // What a PDF says about itself; the author is usually set in BeforePrint.
    QString documentTitle() const;
    void setDocumentTitle(const QString &title);
    QString author() const;
    void setAuthor(const QString &author);
    static QString creator();

    // Devices.
    QString deviceType() const;
    void setDeviceType(const QString &type);   // throws ReportError for an unknown type
    QString textFileName() const;
    void setTextFileName(const QString &path);
    bool showPrintDialog() const;
    void setShowPrintDialog(bool show);
    bool allowPrintToFile() const;
    void setAllowPrintToFile(bool allow);
    // The printer the "Printer" device uses; callers may preset it.
    QPrinter &printer();

    void print();
    // Whether the last print() was cancelled by the user.
    bool cancelled() const;

    // Makes the progress of a run; may return null to leave it to stderr.
    using ProgressFactory = std::function<std::unique_ptr<Progress>(Report &)>;
    static void setProgressFactory(ProgressFactory factory);
    // The installed progress, or the terminal's; never null.
    std::unique_ptr<Progress> makeProgress();
    // Starts a new run into every attached viewer.
    void printToDevices();

    // Opens the screen preview for Print() on "Screen" without a viewer; the
    // form layer installs its preview window here.
    using ScreenPreview = std::function<void(Report &)>;
    static void setScreenPreview(ScreenPreview preview);

    // Viewer side.
    void attachViewer(Viewer *viewer);
    void detachViewer(Viewer *viewer);

    // Sends pages to the printer, asking the print dialog first when the
    // report says so: makePage(n) makes page n (from 1) and says whether it
    // exists, drawPage(n, painter) draws it with 1/100 mm units. Pages before
    // the chosen range are made but not drawn. False when the dialog was
    // cancelled or the progress was cancelled. total() gives the page count
    // once known (0 before). Used by the "Printer" device and by the viewer.
    bool printPages(const std::function<bool(int)> &makePage,
                    const std::function<void(int, QPainter &)> &drawPage,
                    const std::function<int()> &total = {});

private:
    [[noreturn]] static void throwMissing(const QString &name);
    void printToPdf();
    void printToPrinter();
    void printToScreen();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace romaneio::report
