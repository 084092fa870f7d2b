/*
 * Runs one packing list at a time: it opens the report query with the panel's filters and sends
 * the chosen layout to a PDF file or a printer. open() has to come first, as it selects the layout
 * that toPdf() and toPrinter() print and fills its header. The three reports share one query
 * through one cursor, so opening another layout replaces the rows of the one before.
 */
#include <romaneio/layouts/packing_list_run.h>

#include <romaneio/layouts/filter_panel.h>
#include <romaneio/layouts/packing_list_layouts.h>

#include <romaneio/data/query.h>
#include <romaneio/forms/querycursor.h>
#include <romaneio/report/report.h>

namespace romaneio::packinglist {

struct PackingListRun::Private
{
    explicit Private(const FilterPanel &p) : panel(p), layouts(p), cursor(relatorio)
    {
        layouts.setDataCursor(&cursor);
    }
    // Members are destroyed in reverse order, the cursor before the layouts, so the reports let go
    // of it here while it still exists.
    ~Private() { layouts.setDataCursor(nullptr); }

    const FilterPanel &panel;
    data::Query relatorio;
    PackingListLayouts layouts;
    forms::QueryCursor cursor;
    Layout layout = Layout::Analitico;
};

PackingListRun::PackingListRun(const FilterPanel &panel) : d(std::make_unique<Private>(panel)) {}

PackingListRun::~PackingListRun()
{
    close();
}

report::Report &PackingListRun::open(Layout layout)
{
    d->relatorio.close();
    prepareReport(d->relatorio, layout, d->panel.filterValues());
    d->relatorio.open();
    // Recorded after the query has opened: if that throws, the earlier choice stays.
    d->layout = layout;
    d->layouts.fillHeader(layout);
    return d->layouts.reportFor(layout);
}

void PackingListRun::close()
{
    d->relatorio.close();
    d->layouts.Q_Peso().close();
    d->layouts.Q_Horario().close();
}

void PackingListRun::toPdf(const QString &path)
{
    report::Report &r = d->layouts.reportFor(d->layout);
    r.setDeviceType(QStringLiteral("PDFFile"));
    r.setShowPrintDialog(false);
    r.setTextFileName(path);
    r.print();
}

void PackingListRun::toPrinter()
{
    report::Report &r = d->layouts.reportFor(d->layout);
    r.setAllowPrintToFile(true);
    r.setDeviceType(QStringLiteral("Printer"));
    r.print();
}

data::Query &PackingListRun::query()
{
    return d->relatorio;
}

PackingListLayouts &PackingListRun::layouts()
{
    return d->layouts;
}

} // namespace romaneio::packinglist
