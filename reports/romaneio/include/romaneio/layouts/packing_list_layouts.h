#pragma once
// The three layouts of the production packing list and their print-time
// handlers:
//   ppReport1 "Analítico"             - date, lot, place, product, the boxes
//   ppReport2 "Sintético por Data"    - date, lot, place, one line per product
//   ppReport3 "Sintético por Período" - lot, place, one line per product
// Each reads the rows of the report query through the cursor given to
// setDataCursor (ppBDEPipeline1) and the filter panel through FilterPanel.
//
// The object also owns the two side queries the handlers run while pages are
// generated: Q_Peso (the boxes of a production date, read once for the
// detail rows of "Analítico" on that date, each row printing its own) and
// Q_Horario (the first and last label time of each production date). A
// database error in them propagates out of the page generation.
//
// The owner (the packing-list form) keeps this object for its whole life: the
// logo is loaded once per layout and kept (through each image's Tag), and the
// header labels keep what fillHeader last wrote.

#include <romaneio/statements.h>

#include <functional>
#include <memory>

namespace romaneio::data {
class Query;
}

namespace romaneio::report {
class DataCursor;
class Report;
}

namespace romaneio::packinglist {

class FilterPanel;

class PackingListLayouts
{
public:
    // `panel` must outlive this object.
    explicit PackingListLayouts(const FilterPanel &panel);
    ~PackingListLayouts();
    PackingListLayouts(const PackingListLayouts &) = delete;
    PackingListLayouts &operator=(const PackingListLayouts &) = delete;

    report::Report &ppReport1();
    report::Report &ppReport2();
    report::Report &ppReport3();
    // ppReport1, ppReport2 or ppReport3.
    report::Report &reportFor(Layout layout);

    // The rows of the report query for the three layouts; not owned.
    void setDataCursor(report::DataCursor *cursor);

    // Fills the header of `layout` from the filter panel: the check box from cbListaCaixa, the two dates (by-date layouts),
    // the Família/Grupo/Linha/Lote/Produto/Ordem Produção name labels and the
    // company ("<edtEmpresa> - <lblNomeEmpresa>").
    void fillHeader(Layout layout);

    data::Query &Q_Peso();
    data::Query &Q_Horario();

    // What a run of `layout` asks of the database and the box lists, without
    // laying out a page: over the data cursor's rows, from the current one to
    // the end, the date header's event at each production date's first row
    // (the label times) and the detail band's events at every row (the box
    // list of "Analítico"), as the pages run them. `eachRow` runs between a
    // row's before- and after-print events, while the row's box list is in
    // ppMemo1. No other band's event runs. The benchmarks time the
    // statements with it, apart from the engine.
    void runRowEvents(Layout layout, const std::function<void()> &eachRow = {});

private:
    // Print-time handlers, wired to the reports' events by the constructor.
    void ppReport1BeforePrint();
    void ppReport2BeforePrint();
    void ppReport3BeforePrint();
    void ppDetailBand1BeforePrint();
    void ppDetailBand1AfterPrint();
    void ppGroupHeaderBand3BeforePrint();
    void ppGroupHeaderBand4BeforePrint();
    void ppGroupHeaderBand6BeforePrint();
    void ppGroupHeaderBand8BeforePrint();
    void ppGroupHeaderBand9BeforePrint();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace romaneio::packinglist
