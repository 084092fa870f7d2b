// The packing-list layouts and the handlers that fill them while pages are
// generated. The handlers read the row being printed from the report's data
// cursor and the filters from the panel, each time they run.
#include <romaneio/layouts/packing_list_layouts.h>

#include "box_list.h"
#include <romaneio/layouts/filter_panel.h>
#include "layout_builders.h"

#include <romaneio/data/query.h>
#include <romaneio/data/u_velor.h>
#include <romaneio/report/datacursor.h>
#include <romaneio/report/report.h>
#include <romaneio/statements.h>

#include <QImage>

namespace romaneio::packinglist {

namespace {

// The number that the elements of a layout's report carry in their names
// (ppImage1, myCheckBox2, ...), as its report is ppReport1, 2 or 3.
int reportNumber(Layout l)
{
    // There is no default case, so a compiler can warn when a new layout is added without a
    // number.
    switch (l) {
    case Layout::Analitico:
        return 1;
    case Layout::SinteticoPorData:
        return 2;
    case Layout::SinteticoPorPeriodo:
        break;
    }
    return 3;
}

// The suffix is the layout's report number, so the by-date layout gets ppImage2 and myCheckBox2.
// The ppLabel names follow no such rule and are listed layout by layout. Each layout must name all
// six filter labels and the company label, because fillHeader() writes to them without a null
// test.
layout::HeaderNames headerNames(Layout l)
{
    layout::HeaderNames h;
    const int n = reportNumber(l);
    const QString suffix = QString::number(n);
    h.image = QStringLiteral("ppImage") + suffix;
    h.linhaProducao = QStringLiteral("ppLinhaProducao") + suffix;
    h.checkBox = QStringLiteral("myCheckBox") + suffix;
    // The user labels start without a number: report 1 has ppNomeUsuario, report 2 ppNomeUsuario1
    // and report 3 ppNomeUsuario2.
    h.userLabel = n == 1 ? QStringLiteral("ppNomeUsuario") : QStringLiteral("ppNomeUsuario") + QString::number(n - 1);
    switch (l) {
    case Layout::Analitico:
        h.title = QStringLiteral("Romaneio de Produção - Analítico");
        h.dataInicial = QStringLiteral("ppLabel76");
        h.dataFinal = QStringLiteral("ppLabel77");
        h.familia = QStringLiteral("ppLabel78");
        h.grupo = QStringLiteral("ppLabel79");
        h.linha = QStringLiteral("ppLabel80");
        h.lote = QStringLiteral("ppLabel82");
        h.produto = QStringLiteral("ppLabel84");
        h.ordem = QStringLiteral("ppLabel92");
        h.empresa = QStringLiteral("ppLabel106");
        break;
    case Layout::SinteticoPorData:
        h.title = QStringLiteral("Romaneio de Produção - Sintético por Data");
        h.dataInicial = QStringLiteral("ppLabel71");
        h.dataFinal = QStringLiteral("ppLabel72");
        h.familia = QStringLiteral("ppLabel73");
        h.grupo = QStringLiteral("ppLabel74");
        h.linha = QStringLiteral("ppLabel75");
        h.lote = QStringLiteral("ppLabel94");
        h.produto = QStringLiteral("ppLabel96");
        h.ordem = QStringLiteral("ppLabel98");
        h.empresa = QStringLiteral("ppLabel108");
        break;
    case Layout::SinteticoPorPeriodo:
        h.title = QStringLiteral("Romaneio de Produção - Sintético por Período");
        h.familia = QStringLiteral("ppLabel86");
        h.grupo = QStringLiteral("ppLabel88");
        h.linha = QStringLiteral("ppLabel90");
        h.lote = QStringLiteral("ppLabel104");
        h.produto = QStringLiteral("ppLabel102");
        h.ordem = QStringLiteral("ppLabel100");
        h.empresa = QStringLiteral("ppLabel110");
        // Both date names stay empty in this layout, so fillHeader() finds no date labels and
        // skips their captions.
        h.periodoDaProducao = true;
        break;
    }
    return h;
}

// Without a cursor, or past the last row, the result is an invalid QVariant. The callers'
// conversions turn that into 0, an empty string or an invalid date, so handlers can run with no
// row to read.
QVariant rowValue(const report::Report &r, const char *field)
{
    const report::DataCursor *c = r.dataCursor();
    if (!c || c->eof())
        return {};
    return c->value(QLatin1String(field));
}

QDateTime rowDate(const report::Report &r)
{
    return rowValue(r, "DATA_PRODUCAO").toDateTime();
}

// Q_Horario's: the date's, and the row's lot (number and name) and
// product sequence.
void assignRowParams(data::Query &q, const report::Report &r, const Filters &f)
{
    // The date and the shared filters go first. The lot and product below come from the row and
    // not from the filters: with the lot filter at 0, the query is still given the row's own lot.
    assignBoxListParams(q, rowDate(r), f);
    q.paramByName(QStringLiteral("P_NUMERO_LOTE")).setAsFloat(rowValue(r, "NUMERO_LOTE").toDouble());
    q.paramByName(QStringLiteral("LOTE")).setAsString(rowValue(r, "LOTE").toString());
    q.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(rowValue(r, "SEQUENCIAL_PRODUTO").toDouble());
}

} // namespace

// Keeps the three reports together with the handles to their elements. The constructor fills the
// handles once, and the handlers use them without a null test, so a handler may be attached only
// to a layout whose builder returns the elements it writes to.
struct PackingListLayouts::Private
{
    explicit Private(const FilterPanel &p) : panel(p) {}

    // Held by reference and read again by the handlers, so the panel must outlive this object.
    const FilterPanel &panel;
    PerLayout<report::Report> reports;
    // What each layout's handlers fill, as its builders handed it back.
    PerLayout<layout::HeaderHandles> header;
    PerLayout<report::Label *> userLabel;
    PerLayout<layout::BodyHandles> body;
    data::Query qPeso;
    data::Query qHorario;
    // The boxes of the date being printed, read once for all its rows; a
    // run starts without any, as the boxes may have changed since the last.
    BoxLists boxLists;

    // Start of printing, the same for the three layouts on their own image
    // and user label.
    void beforePrint(Layout l)
    {
        boxLists.clear();
        report::Image &logo = *header[l].image;
        // A tag of 0 means that no load has been tried yet. A hidden logo keeps its 0 and is
        // loaded by the first run that finds it visible. The tag sits on the layout's own image,
        // so each layout makes its own single attempt.
        if (logo.visible() && logo.tag() == 0) {
            // Marked first: a logo that fails to load is not tried again.
            logo.setTag(1);
            try {
                // With no bytes, or with bytes that do not read as a bitmap, the picture stays as
                // it was.
                if (const auto bytes = data::GetLogotipoEmpresa()) {
                    QImage picture;
                    if (picture.loadFromData(*bytes, "BMP"))
                        logo.setPicture(picture);
                }
            } catch (...) {
                // The report prints without a logo (or with the earlier one).
            }
        }
        // This is outside the try block: a failure to get the user, unlike one to get the logo,
        // leaves the handler as an exception.
        const QString user = data::GetUsuarioBanco();
        userLabel[l]->setCaption(QStringLiteral("Usuário: ") + user);
        reports[l].setAuthor(user);
    }

    // Fills the first and last label time in the date header from the row under the cursor. It is
    // attached only to the two layouts with a date header, since the body handles are used
    // unchecked.
    void labelTimes(Layout l)
    {
        const layout::BodyHandles &b = body[l];
        // Closed before the parameters change, so that open() runs the statement for this row and
        // the result of the previous date is not kept.
        qHorario.close();
        assignRowParams(qHorario, reports[l], panel.filterValues());
        qHorario.open();
        b.inicio->setCaption(qHorario.fieldByName(QStringLiteral("DATA_INICIAL")).asString());
        b.termino->setCaption(qHorario.fieldByName(QStringLiteral("DATA_FINAL")).asString());
    }

    void placeHeader(Layout l)
    {
        // A place of 0 means no place filter, the same test by which sectionsOnFor() leaves
        // LOCAL_PR off. The place header is therefore visible only when the rows were selected by
        // place.
        body[l].placeHeader->setVisible(panel.filterValues().local != 0);
    }

    // Q_Linha's line in every page header, as the second pipeline shows it.
    void pageHeader(Layout l)
    {
        header[l].linhaProducao->setCaption(panel.linhaProducaoDescricao());
    }
};

// Builds each layout first and attaches its handlers afterwards, because the handlers hang on
// bands that exist only once the builders have returned. The lambdas capture this, so the object
// must stay where it is for as long as its reports can print.
PackingListLayouts::PackingListLayouts(const FilterPanel &panel) : d(std::make_unique<Private>(panel))
{
    for (const Layout l : kLayouts) {
        report::Report &r = d->reports[l];
        const layout::HeaderNames names = headerNames(l);
        layout::setUpPage(r);
        d->header[l] = layout::buildPageHeader(r, names);
        d->userLabel[l] = layout::buildPageFooter(r, names);
        r.setDocumentTitle(names.title);
        r.pageHeader().beforePrint = [this, l] { d->pageHeader(l); };
    }
    d->body[Layout::Analitico] = layout::buildAnalitico(d->reports[Layout::Analitico]);
    d->body[Layout::SinteticoPorData] = layout::buildSinteticoPorData(d->reports[Layout::SinteticoPorData]);
    d->body[Layout::SinteticoPorPeriodo] = layout::buildSinteticoPorPeriodo(d->reports[Layout::SinteticoPorPeriodo]);

    report::Report &r1 = ppReport1();
    report::Report &r2 = ppReport2();
    report::Report &r3 = ppReport3();
    r1.beforePrint = [this] { ppReport1BeforePrint(); };
    r2.beforePrint = [this] { ppReport2BeforePrint(); };
    r3.beforePrint = [this] { ppReport3BeforePrint(); };
    // Only "Analítico" lists boxes, so only its detail band gets handlers.
    r1.detail().beforePrint = [this] { ppDetailBand1BeforePrint(); };
    r1.detail().afterPrint = [this] { ppDetailBand1AfterPrint(); };
    // The by-period layout gets no handler for a date header; runRowEvents() likewise skips that
    // step when the body has none.
    d->body[Layout::Analitico].dateHeader->beforePrint = [this] { ppGroupHeaderBand3BeforePrint(); };
    d->body[Layout::SinteticoPorData].dateHeader->beforePrint = [this] { ppGroupHeaderBand4BeforePrint(); };
    d->body[Layout::Analitico].placeHeader->beforePrint = [this] { ppGroupHeaderBand6BeforePrint(); };
    d->body[Layout::SinteticoPorData].placeHeader->beforePrint = [this] { ppGroupHeaderBand8BeforePrint(); };
    d->body[Layout::SinteticoPorPeriodo].placeHeader->beforePrint = [this] { ppGroupHeaderBand9BeforePrint(); };

    // The two texts are set once; from here on only the parameters change, from row to row.
    d->qPeso.setSqlText(pesoSql());
    d->qHorario.setSqlText(horarioSql());
}

PackingListLayouts::~PackingListLayouts() = default;

report::Report &PackingListLayouts::ppReport1() { return d->reports[Layout::Analitico]; }
report::Report &PackingListLayouts::ppReport2() { return d->reports[Layout::SinteticoPorData]; }
report::Report &PackingListLayouts::ppReport3() { return d->reports[Layout::SinteticoPorPeriodo]; }

report::Report &PackingListLayouts::reportFor(Layout layout)
{
    return d->reports[layout];
}

// One cursor serves all three reports. It is borrowed: the caller must pass null before destroying
// it, which rowValue() and runRowEvents() both accept.
void PackingListLayouts::setDataCursor(report::DataCursor *cursor)
{
    for (report::Report &r : d->reports)
        r.setDataCursor(cursor);
}

// Copies the filters into the header once per call, whereas the handlers read the panel again
// while printing. The filters must stay unchanged between the two for the header to agree with the
// body.
void PackingListLayouts::fillHeader(Layout layout)
{
    const layout::HeaderHandles &h = d->header[layout];
    const FilterPanel &panel = d->panel;
    const Filters f = panel.filterValues();

    h.checkBox->setChecked(f.listaCaixa);
    // One test covers both labels, as headerNames() names the two dates together or not at all.
    if (h.dataInicial) {
        const QString shortDate = QStringLiteral("dd/MM/yyyy");
        h.dataInicial->setCaption(f.dataInicial.toString(shortDate));
        h.dataFinal->setCaption(f.dataFinal.toString(shortDate));
    }
    const std::pair<report::Label *, NameLabel> nameLabels[] = {
        {h.familia, NameLabel::Familia}, {h.grupo, NameLabel::Grupo},
        {h.linha, NameLabel::Linha},     {h.lote, NameLabel::Lote},
        {h.produto, NameLabel::Produto}, {h.ordem, NameLabel::Ordem},
    };
    for (const auto &[element, label] : nameLabels)
        element->setCaption(panel.nameLabelText(label));
    h.empresa->setCaption(panel.empresaText() + QStringLiteral(" - ") + panel.empresaNameText());
}

data::Query &PackingListLayouts::Q_Peso() { return d->qPeso; }
data::Query &PackingListLayouts::Q_Horario() { return d->qHorario; }

// Fires the date header and detail handlers over the rows without producing pages. It starts at
// the cursor's current row and leaves the cursor at the end, so the caller positions it
// beforehand. The report's own before-print and the place header are not fired.
void PackingListLayouts::runRowEvents(Layout layout, const std::function<void()> &eachRow)
{
    report::Report &r = d->reports[layout];
    report::DataCursor *rows = r.dataCursor();
    if (!rows)
        return;
    // As at the start of a printed run: the boxes may have changed since.
    d->boxLists.clear();
    report::Band *dateHeader = d->body[layout].dateHeader;
    const report::Band &detail = r.detail();
    QDateTime lastDate;
    for (; !rows->eof(); rows->next()) {
        if (dateHeader) {
            const QDateTime day = rowDate(r);
            // Compares with the row just before, time of day included. Rows dated 1, 1, 2 fire the
            // header twice; 1, 2, 1 would fire it three times, so the rows have to come ordered by
            // date.
            if (day != lastDate) {
                lastDate = day;
                if (dateHeader->beforePrint)
                    dateHeader->beforePrint();
            }
        }
        if (detail.beforePrint)
            detail.beforePrint();
        // Called between the two detail handlers, while the memo still holds this row's boxes; the
        // after-print empties it.
        if (eachRow)
            eachRow();
        // As on a page: a band its before-print hid has no after-print.
        if (detail.afterPrint && detail.visible())
            detail.afterPrint();
    }
}

void PackingListLayouts::ppReport1BeforePrint() { d->beforePrint(Layout::Analitico); }
void PackingListLayouts::ppReport2BeforePrint() { d->beforePrint(Layout::SinteticoPorData); }
void PackingListLayouts::ppReport3BeforePrint() { d->beforePrint(Layout::SinteticoPorPeriodo); }

// The query is given only the date and the filters, so its boxes cover the whole date. The row's
// lot number, lot name and product sequence then pick out the text that belongs to this row.
void PackingListLayouts::ppDetailBand1BeforePrint()
{
    const report::Report &r = d->reports[Layout::Analitico];
    assignBoxListParams(d->qPeso, rowDate(r), d->panel.filterValues());
    d->boxLists.load(d->qPeso);
    const BoxLists::Row row{rowValue(r, "NUMERO_LOTE").toDouble(), rowValue(r, "LOTE").toString(),
                            rowValue(r, "SEQUENCIAL_PRODUTO").toDouble()};
    // The text is appended, not assigned, so this relies on ppDetailBand1AfterPrint() having
    // emptied the memo after the previous row.
    d->body[Layout::Analitico].boxes->lines().append(d->boxLists.textFor(row));
}

void PackingListLayouts::ppDetailBand1AfterPrint()
{
    d->body[Layout::Analitico].boxes->lines().clear();
}

void PackingListLayouts::ppGroupHeaderBand3BeforePrint() { d->labelTimes(Layout::Analitico); }
void PackingListLayouts::ppGroupHeaderBand4BeforePrint() { d->labelTimes(Layout::SinteticoPorData); }

void PackingListLayouts::ppGroupHeaderBand6BeforePrint() { d->placeHeader(Layout::Analitico); }
void PackingListLayouts::ppGroupHeaderBand8BeforePrint() { d->placeHeader(Layout::SinteticoPorData); }
void PackingListLayouts::ppGroupHeaderBand9BeforePrint() { d->placeHeader(Layout::SinteticoPorPeriodo); }

} // namespace romaneio::packinglist
