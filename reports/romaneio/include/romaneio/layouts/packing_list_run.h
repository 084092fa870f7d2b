#pragma once
// One run of the packing list: the report statement, the cursor that feeds
// its rows to the layouts, and the layouts with their side queries. open()
// prepares and opens the statement for a layout with the panel's filters and
// fills the layout's page header; the layout's report then goes to a device
// (the screen, the printer, a PDF file) or its rows to a workbook. The form,
// the layout tests and the benchmarks run the packing list through this one
// class, so that none of them can run it differently.

#include <romaneio/statements.h>

#include <memory>

namespace romaneio::data {
class Query;
}

namespace romaneio::report {
class Report;
}

namespace romaneio::packinglist {

class FilterPanel;
class PackingListLayouts;

class PackingListRun
{
public:
    // `panel` must outlive the run.
    explicit PackingListRun(const FilterPanel &panel);
    ~PackingListRun();
    PackingListRun(const PackingListRun &) = delete;
    PackingListRun &operator=(const PackingListRun &) = delete;

    // Closes what an earlier run left open, prepares and opens the report
    // statement for layout with the panel's filters and fills the layout's
    // page header. Returns the layout's report, its rows ready.
    report::Report &open(Layout layout);
    // The report statement and the side queries closed.
    void close();

    // The report open() returned written to a PDF file, without asking
    // anything.
    void toPdf(const QString &path);
    // The same report on the printer: its dialog first (which may offer a
    // file) unless the report is told otherwise.
    void toPrinter();

    // Q_Relatorio: the report statement.
    data::Query &query();
    PackingListLayouts &layouts();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace romaneio::packinglist
