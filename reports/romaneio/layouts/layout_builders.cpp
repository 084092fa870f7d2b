// The bands, groups and elements of the three packing-list layouts. What each
// band holds follows the printed packing list the plants know; sizes are
// chosen so that a header line fits the longest name labels at 9 points.
#include "layout_builders.h"

#include <romaneio/report/datacursor.h>
#include <romaneio/report/displayformat.h>
#include <romaneio/report/report.h>

#include <QStandardPaths>

namespace romaneio::packinglist::layout {

using report::Align;
using report::Band;
using report::Font;
using report::Report;

namespace {

// The part after the semicolon formats negative values. The 0 before the decimals keeps a leading
// digit, so 0.5 reads 0.500, and the comma groups thousands.
const QString kWeightFormat = QStringLiteral("#,0.000;-#,0.000");
const QString kCountFormat = QStringLiteral("#,0;-#,0");

Font font(double size, bool bold = false, bool italic = false)
{
    Font f;
    f.pointSize = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// Adds a fixed heading in bold 9 points. The height of 4.5 is shared with valueLabel and field, so
// that a heading and its value given the same top sit on one line.
report::Label *caption(Band &b, const QString &name, const QString &text, double left, double top,
                       double width, Align align = Align::Left)
{
    auto *l = b.addLabel(name, text, left, top, width, 4.5, align);
    l->setFont(font(9, true));
    return l;
}

// Adds an empty label in plain 9 points, whose text is set later. The callers below keep the
// returned pointer in their handles, since nothing here fills it.
report::Label *valueLabel(Band &b, const QString &name, double left, double top, double width,
                          Align align = Align::Left)
{
    auto *l = b.addLabel(name, QString(), left, top, width, 4.5, align);
    l->setFont(font(9));
    return l;
}

// Adds an element bound to a column of the report rows. An empty format leaves the value without a
// display format of its own.
report::DBText *field(Band &b, const QString &name, const QString &dataField, const QString &format,
                      double left, double top, double width, Align align = Align::Left, bool bold = false)
{
    auto *t = b.addField(name, dataField, format, left, top, width, 4.5, align);
    t->setFont(font(9, bold));
    return t;
}

// The frame starts at the left margin and spans the whole printable width; only its top and height
// vary.
report::Shape *frame(Band &b, const QString &name, double top, double height)
{
    auto *s = b.add<report::Shape>(name);
    s->setGeometry(0, top, kWidth, height);
    return s;
}

// "Data de Produção:" with the date as it stands, and the first and last
// label time of the date, filled by the band's handler.
void dateHeader(Band &b, const QString &inicio, const QString &termino, BodyHandles &h)
{
    // Hands the band back beside its two time labels, so that the code that wires the handlers can
    // reach them without searching by name.
    h.dateHeader = &b;
    b.setHeight(8);
    caption(b, QStringLiteral("ppCapDataProducao"), QStringLiteral("Data de Produção:"), 0, 1.5, 35);
    // Room for " (continuação)" after the date.
    field(b, QStringLiteral("ppDataProducao"), QStringLiteral("DATA_PRODUCAO"), QString(), 35, 1.5, 42.5,
          Align::Left, true);
    caption(b, QStringLiteral("ppCapInicio"), QStringLiteral("Início:"), 78, 1.5, 13);
    h.inicio = valueLabel(b, inicio, 91, 1.5, 42);
    caption(b, QStringLiteral("ppCapTermino"), QStringLiteral("Término:"), 136, 1.5, 17);
    // Ends at 153 + 44.3 = 197.3, which is the 210 of the paper less two margins of 6.35. A wider
    // label would run past the right margin.
    h.termino = valueLabel(b, termino, 153, 1.5, 44.3);
}

// A framed "Lote:" box; `height` leaves room for column titles below it.
void lotHeader(Band &b, bool columnTitles)
{
    // Without titles the band ends just below the frame, which reaches 1 + 7 = 8. With them it
    // must also hold the titles, which end at 9.5 + 4.5 = 14, and the rule at 14.5.
    b.setHeight(columnTitles ? 15.5 : 9);
    frame(b, QStringLiteral("ppFrameLote"), 1, 7);
    caption(b, QStringLiteral("ppCapLoteGrupo"), QStringLiteral("Lote:"), 2, 2.3, 12);
    field(b, QStringLiteral("ppLote"), QStringLiteral("LOTE"), QString(), 14, 2.3, 180, Align::Left, true);
    if (columnTitles) {
        // These lefts and widths go with the columns of productLine: weight at 105, pieces at 140,
        // boxes at 170. Move a column in both places, or its title no longer stands over its
        // figures.
        caption(b, QStringLiteral("ppCapColProduto"), QStringLiteral("Produto"), 0, 9.5, 100);
        caption(b, QStringLiteral("ppCapColPeso"), QStringLiteral("Peso"), 105, 9.5, 30, Align::Right);
        caption(b, QStringLiteral("ppCapColPecas"), QStringLiteral("Peças"), 140, 9.5, 25, Align::Right);
        caption(b, QStringLiteral("ppCapColCaixas"), QStringLiteral("Caixas"), 170, 9.5, 25, Align::Right);
        b.addLine(QStringLiteral("ppLineColunas"), 0, 14.5, kWidth);
    }
}

// The framed lot totals. The three value elements are added by the caller
// (fields of the row, or running sums) at the positions given here.
struct TotalsSlots
{
    // Each value starts where its caption in lotTotalsCaptions ends: 2 + 22 = 24, 68 + 25 = 93 and
    // 133 + 27 = 160. A caption made wider there needs its slot moved here.
    double top = 2.3;
    double pesoLeft = 24, pesoWidth = 36;
    double pecasLeft = 93, pecasWidth = 30;
    double caixasLeft = 160, caixasWidth = 30;
};

// Draws the frame and the captions only. Both ways of filling the totals, lotTotalsFromRow and the
// running sums of the by-period layout, start from it and so look the same.
void lotTotalsCaptions(Band &b, const TotalsSlots &s)
{
    b.setHeight(9);
    frame(b, QStringLiteral("ppFrameTotais"), 1, 7);
    caption(b, QStringLiteral("ppCapTotalPeso"), QStringLiteral("Total Peso:"), 2, s.top, 22);
    caption(b, QStringLiteral("ppCapTotalPecas"), QStringLiteral("Total Peças:"), 68, s.top, 25);
    caption(b, QStringLiteral("ppCapTotalCaixas"), QStringLiteral("Total Caixas:"), 133, s.top, 27);
}

// Prints totals that the row already carries for its whole lot, so nothing is added up here. It
// suits the two by-date layouts, whose rows have the _POR_LOTE columns and may repeat a product's
// figures, which a sum would count twice.
void lotTotalsFromRow(Band &b)
{
    const TotalsSlots s;
    lotTotalsCaptions(b, s);
    field(b, QStringLiteral("ppPesoPorLote"), QStringLiteral("PESO_POR_LOTE"), kWeightFormat, s.pesoLeft, s.top,
          s.pesoWidth, Align::Right, true);
    field(b, QStringLiteral("ppPecasPorLote"), QStringLiteral("QUANTIDADE_PECA_POR_LOTE"), kCountFormat,
          s.pecasLeft, s.top, s.pecasWidth, Align::Right, true);
    field(b, QStringLiteral("ppCaixasPorLote"), QStringLiteral("QUANTIDADE_POR_LOTE"), kCountFormat, s.caixasLeft,
          s.top, s.caixasWidth, Align::Right, true);
}

// "Local Produção:" and the place's description; shown only with a place
// filter (the band's handler decides).
Band *placeHeader(Band &b)
{
    // The band is built in each layout whatever the filter is, and returned so that a handler can
    // show or hide it at print time. Its place group breaks the rows either way.
    b.setHeight(7);
    caption(b, QStringLiteral("ppCapLocal"), QStringLiteral("Local Produção:"), 0, 1, 30);
    field(b, QStringLiteral("ppLocal"), QStringLiteral("DESCRICAO_LOCAL_PRODUCAO"), QString(), 30, 1, 165);
    b.addLine(QStringLiteral("ppLineLocal"), 0, 6, kWidth);
    return &b;
}

// One line per product under the column titles of the lot header.
void productLine(Band &b, const QString &pecasFormat)
{
    // Fills whichever band the caller chooses: the product group's footer in "Sintético por Data",
    // the detail band in "Sintético por Período". The format of the pieces is a parameter because
    // the two differ there.
    b.setHeight(5);
    field(b, QStringLiteral("ppProduto"), QStringLiteral("PRODUTO"), QString(), 0, 0.5, 103);
    field(b, QStringLiteral("ppPesoPorProduto"), QStringLiteral("PESO_POR_PRODUTO"), kWeightFormat, 105, 0.5, 30,
          Align::Right);
    field(b, QStringLiteral("ppPecasPorProduto"), QStringLiteral("QUANTIDADE_PECA_POR_PRODUTO"), pecasFormat, 140,
          0.5, 25, Align::Right);
    field(b, QStringLiteral("ppCaixasPorProduto"), QStringLiteral("QUANTIDADE_POR_PRODUTO"), kCountFormat, 170,
          0.5, 25, Align::Right);
}

// A date or lot that runs onto further pages says so at their top, with
// " (continuação)" after its value; and it is an entry of the outline,
// worded as its header prints it.
void continuesOnEveryPage(Report &r, report::Group &g, const QString &valueElement, const char *field)
{
    // valueElement must name an element of this group's own header, as the suffix is put after
    // that element's value; field is the column the outline reads. The header has to repeat, or a
    // further page would have no place to show the suffix.
    g.setRepeatHeader(true);
    g.setContinuedText(valueElement, QStringLiteral(" (continuação)"));
    outlineEntry(r, g, field);
}

} // namespace

void outlineEntry(Report &r, report::Group &g, const char *field)
{
    // The caption is worked out when the engine asks for it, from the row current at that moment,
    // and is empty without a cursor or past the last row. The closure keeps a reference to the
    // report and the bare pointer to the column name, so both must outlive the group; the callers
    // here pass string literals.
    g.outlineCaption = [&r, field] {
        const report::DataCursor *c = r.dataCursor();
        // Trimmed: TO_CHAR leaves the sign's blank before a product code.
        return c && !c->eof() ? report::formatValue(c->value(QLatin1String(field)), QString()).trimmed() : QString();
    };
}

void setUpPage(Report &r)
{
    // Sizes are in millimetres, A4 upright. The positions in the bands count on these margins,
    // which leave 210 - 12.7 = 197.3 across, so a change of paper or margin means going through
    // the bands as well.
    r.setPaperSize(QSizeF(210, 297));
    r.setOrientation(QPageLayout::Portrait);
    r.setMargins(QMarginsF(6.35, 6.35, 6.35, 6.35));
    r.setDeviceType(QStringLiteral("Screen"));
    r.setAllowPrintToFile(true);
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Only a starting name for output to a file, in the user's documents folder.
    r.setTextFileName(docs + QStringLiteral("/Report.pdf"));
}

// Builds the header shared by the three layouts; the names passed in are what differs. The value
// labels are created empty and returned as handles for later filling. The date pair appears only
// if dataInicial has a name, and the production period only if periodoDaProducao is set. Both are
// drawn from capR at height 21, so a layout should ask for one of them, or they overprint.
HeaderHandles buildPageHeader(Report &r, const HeaderNames &n)
{
    HeaderHandles h;
    Band &b = r.pageHeader();
    b.setHeight(48);

    auto *logo = b.add<report::Image>(n.image);
    logo->setGeometry(0, 0, 38, 18);
    h.image = logo;

    auto *title = b.addLabel(QStringLiteral("ppTitulo"), n.title, 42, 1, kWidth - 42, 7);
    title->setFont(font(14, true));

    caption(b, QStringLiteral("ppCapLinhaProducao"), QStringLiteral("Linha de Produção:"), 42, 11, 40);
    h.linhaProducao = valueLabel(b, n.linhaProducao, 83, 11, kWidth - 83);

    // Two columns of filters under the title.
    // The left values end short of the right captions: a value that does
    // not fit is cut there, never printed over "Período:".
    const double capL = 0, valL = 28;
    const double capR = 108, valR = 142, valRW = kWidth - 142;
    // Gives 108 - 2 - 28 = 78, so the left values end at 106, two short of the right captions.
    const double valW = capR - 2 - valL;

    caption(b, QStringLiteral("ppCapEmpresa"), QStringLiteral("Empresa:"), capL, 21, 28);
    h.empresa = valueLabel(b, n.empresa, valL, 21, valW);
    if (!n.dataInicial.isEmpty()) {
        caption(b, QStringLiteral("ppCapPeriodo"), QStringLiteral("Período:"), capR, 21, 17);
        // The three parts adjoin: the first date runs from 129 to 150, the "à" from 150 to 155 and
        // the second date from 155 to 176.
        h.dataInicial = valueLabel(b, n.dataInicial, 129, 21, 21, Align::Center);
        b.addLabel(QStringLiteral("ppCapA"), QStringLiteral("à"), 150, 21, 5, 4.5, Align::Center)
            ->setFont(font(9));
        h.dataFinal = valueLabel(b, n.dataFinal, 155, 21, 21, Align::Center);
    }
    if (n.periodoDaProducao) {
        caption(b, QStringLiteral("ppCapPeriodoProducao"), QStringLiteral("Período da Produção:"), capR, 21, 42);
        // The report query's PERIODO_PRODUCAO: the engine gives a page header
        // the row being printed, the first on page one and the last once the
        // rows have run out (a last page with the lot totals only).
        field(b, periodoValueName(), QStringLiteral("PERIODO_PRODUCAO"), QString(), 150, 21, kWidth - 150);
    }

    caption(b, QStringLiteral("ppCapLote"), QStringLiteral("Lote:"), capL, 26, 28);
    h.lote = valueLabel(b, n.lote, valL, 26, valW);
    caption(b, QStringLiteral("ppCapFamilia"), QStringLiteral("Família:"), capR, 26, 34);
    h.familia = valueLabel(b, n.familia, valR, 26, valRW);

    caption(b, QStringLiteral("ppCapGrupo"), QStringLiteral("Grupo:"), capL, 31, 28);
    h.grupo = valueLabel(b, n.grupo, valL, 31, valW);
    caption(b, QStringLiteral("ppCapLinha"), QStringLiteral("Linha:"), capR, 31, 34);
    h.linha = valueLabel(b, n.linha, valR, 31, valRW);

    caption(b, QStringLiteral("ppCapProduto"), QStringLiteral("Produto:"), capL, 36, 28);
    h.produto = valueLabel(b, n.produto, valL, 36, valW);
    caption(b, QStringLiteral("ppCapOrdem"), QStringLiteral("Ordem Produção:"), capR, 36, 34);
    h.ordem = valueLabel(b, n.ordem, valR, 36, valRW);

    auto *check = b.add<report::CheckBox>(n.checkBox,
                                          QStringLiteral("Listar Caixas Estornadas pela Requisição de Produtos"));
    check->setGeometry(0, 41.5, 120, 4.5);
    check->setFont(font(9));
    h.checkBox = check;

    if (n.periodoDaProducao) {
        // Kept with the period band but never printed.
        const QString names[] = {QStringLiteral("ppCapInicioPeriodo"), QStringLiteral("ppInicioPeriodo"),
                                 QStringLiteral("ppCapTerminoPeriodo"), QStringLiteral("ppTerminoPeriodo")};
        // Parallel to names: even positions are captions, set in bold below, and odd ones are
        // their empty values.
        const QString texts[] = {QStringLiteral("Início:"), QString(), QStringLiteral("Término:"), QString()};
        for (int i = 0; i < 4; ++i) {
            // Steps of 19 put the four at 122, 141, 160 and 179; the last ends at 197, still
            // inside the printable width. They share the check box's line, which ends at 120.
            auto *l = b.addLabel(names[i], texts[i], 122 + i * 19, 41.5, 18);
            l->setFont(font(9, i % 2 == 0));
            l->setVisible(false);
        }
    }

    b.addLine(QStringLiteral("ppLineCabecalho"), 0, 47, kWidth);
    return h;
}

// Returns the user label, which is left empty here for the caller to fill. The date of issue and
// the page number are system variables that the engine supplies itself.
report::Label *buildPageFooter(Report &r, const HeaderNames &n)
{
    Band &b = r.pageFooter();
    b.setHeight(8);
    b.addLine(QStringLiteral("ppLineRodape"), 0, 0.5, kWidth);
    b.addLabel(QStringLiteral("ppBrendola"), QStringLiteral("BRENDOLA Software"), 0, 2, 40, 4)
        ->setFont(font(8, false, true));
    auto *user = b.addLabel(n.userLabel, QString(), 42, 2, 70, 4);
    user->setFont(font(8));
    b.addLabel(QStringLiteral("ppCapEmissao"), QStringLiteral("Emissão"), 114, 2, 15, 4)->setFont(font(8, true));
    auto *when = b.add<report::SystemVariable>(QStringLiteral("ppEmissao"),
                                               report::SystemVariable::Variable::PrintDateTime);
    when->setGeometry(129, 2, 37, 4);
    when->setFont(font(8));
    b.addLabel(QStringLiteral("ppCapPagina"), QStringLiteral("Pagina"), 168, 2, 12, 4)->setFont(font(8, true));
    auto *page = b.add<report::SystemVariable>(QStringLiteral("ppPagina"),
                                               report::SystemVariable::Variable::PageNumber);
    page->setGeometry(180, 2, kWidth - 180, 4);
    page->setAlignment(Align::Right);
    page->setFont(font(8));
    return user;
}

// Groups are added from the outermost inwards: date, lot, place, product. That order is the
// nesting, so the rows have to arrive sorted the same way, or a group would break and print its
// header again for a value already seen.
BodyHandles buildAnalitico(Report &r)
{
    BodyHandles h;
    report::Group &data = r.addGroup(QStringLiteral("ppGroup3"), QStringLiteral("DATA_PRODUCAO"));
    data.setNewPage(true);
    dateHeader(data.header(), QStringLiteral("ppLabel17"), QStringLiteral("ppLabel18"), h);
    continuesOnEveryPage(r, data, QStringLiteral("ppDataProducao"), "DATA_PRODUCAO");

    report::Group &lote = r.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("LOTE"));
    lote.setNewPage(true);
    lotHeader(lote.header(), false);
    continuesOnEveryPage(r, lote, QStringLiteral("ppLote"), "LOTE");
    // The footer belongs to the lot inside the date, so a lot produced on two dates gets its
    // totals once under each.
    lotTotalsFromRow(lote.footer());

    report::Group &local = r.addGroup(QStringLiteral("ppGroup6"), QStringLiteral("ID_LOCAL_PRODUCAO"));
    h.placeHeader = placeHeader(local.header());

    report::Group &produto = r.addGroup(QStringLiteral("ppGroup2"), QStringLiteral("PRODUTO"));
    // Asks for a product's header, box list and totals to stay on one page, so that a heading is
    // not left apart from its boxes.
    produto.setKeepTogether(true);
    outlineEntry(r, produto, "PRODUTO");
    Band &ph = produto.header();
    ph.setHeight(7);
    caption(ph, QStringLiteral("ppCapProdutoGrupo"), QStringLiteral("Produto"), 0, 1, 16);
    field(ph, QStringLiteral("ppProduto"), QStringLiteral("PRODUTO"), QString(), 16, 1, 180, Align::Left, true);
    ph.addLine(QStringLiteral("ppLineProduto"), 0, 6, kWidth);

    Band &pf = produto.footer();
    pf.setHeight(7.5);
    caption(pf, QStringLiteral("ppCapPeso"), QStringLiteral("Peso:"), 58, 1, 12);
    field(pf, QStringLiteral("ppPesoPorProduto"), QStringLiteral("PESO_POR_PRODUTO"), kWeightFormat, 70, 1, 32,
          Align::Right);
    caption(pf, QStringLiteral("ppCapPecas"), QStringLiteral("Peças:"), 108, 1, 13);
    // The empty format prints the pieces as the value comes, while weight and boxes have theirs.
    field(pf, QStringLiteral("ppPecasPorProduto"), QStringLiteral("QUANTIDADE_PECA_POR_PRODUTO"), QString(), 121, 1,
          20, Align::Right);
    caption(pf, QStringLiteral("ppCapCaixas"), QStringLiteral("Caixas:"), 148, 1, 15);
    field(pf, QStringLiteral("ppCaixasPorProduto"), QStringLiteral("QUANTIDADE_POR_PRODUTO"), kCountFormat, 163, 1,
          25, Align::Right);
    pf.addLine(QStringLiteral("ppLineTotalProduto"), 0, 6.5, kWidth);

    Band &detail = r.detail();
    detail.setHeight(5);
    // Both the band and the memo must stretch: the memo grows with its wrapped text, and the band
    // grows to hold it. With a fixed height, a box list longer than one line would not fit.
    detail.setStretch(true);
    auto *memo = detail.add<report::Memo>(QStringLiteral("ppMemo1"));
    memo->setGeometry(0, 0.5, kWidth, 4.5);
    memo->setFont(font(8));
    memo->setAlignment(Align::Justify);
    memo->setWordWrap(true);
    memo->setStretch(true);
    // Bound to no column: the text is put in for each row by a handler, through this handle.
    h.boxes = memo;
    return h;
}

// Has the same date, lot and place nesting as buildAnalitico, but a product takes a single line,
// so the lot header carries the column titles and the product group has no header content.
BodyHandles buildSinteticoPorData(Report &r)
{
    BodyHandles h;
    report::Group &data = r.addGroup(QStringLiteral("ppGroup4"), QStringLiteral("DATA_PRODUCAO"));
    data.setNewPage(true);
    dateHeader(data.header(), QStringLiteral("ppLabel24"), QStringLiteral("ppLabel26"), h);
    continuesOnEveryPage(r, data, QStringLiteral("ppDataProducao"), "DATA_PRODUCAO");
    data.footer().setHeight(2);
    data.footer().addLine(QStringLiteral("ppLineData"), 0, 1, kWidth);

    report::Group &lote = r.addGroup(QStringLiteral("ppGroup5"), QStringLiteral("LOTE"));
    lote.setNewPage(true);
    lotHeader(lote.header(), true);
    continuesOnEveryPage(r, lote, QStringLiteral("ppLote"), "LOTE");
    lotTotalsFromRow(lote.footer());

    report::Group &local = r.addGroup(QStringLiteral("ppGroup8"), QStringLiteral("ID_LOCAL_PRODUCAO"));
    h.placeHeader = placeHeader(local.header());

    // A product of two internal sequences comes as two rows, each with the
    // figures of the whole product in the lot: its line prints once, at the
    // end of its rows, or the lines would add up to more than the lot.
    report::Group &produto = r.addGroup(QStringLiteral("ppGroup10"), QStringLiteral("PRODUTO"));
    productLine(produto.footer(), QString());
    // The rows still have to pass through the detail band for the groups to break, but nothing of
    // them is printed there.
    r.detail().setHeight(0);
    r.detail().setVisible(false);
    return h;
}

// There is no date group, so a lot gathers its production of the whole period and the date and
// time handles stay as they were created. The rows carry no lot totals to print here, so these are
// summed from the product lines.
BodyHandles buildSinteticoPorPeriodo(Report &r)
{
    BodyHandles h;
    report::Group &lote = r.addGroup(QStringLiteral("ppGroup7"), QStringLiteral("LOTE"));
    lote.setNewPage(true);
    lotHeader(lote.header(), true);
    continuesOnEveryPage(r, lote, QStringLiteral("ppLote"), "LOTE");

    Band &totals = lote.footer();
    const TotalsSlots s;
    lotTotalsCaptions(totals, s);
    struct Sum
    {
        const char *name;
        const char *field;
        // A reference, which holds because the formats it is bound to are constants of the file.
        const QString &format;
        double left, width;
    };
    const Sum sums[] = {
        {"ppDBCalc1", "PESO_POR_PRODUTO", kWeightFormat, s.pesoLeft, s.pesoWidth},
        {"ppDBCalc2", "QUANTIDADE_PECA_POR_PRODUTO", kCountFormat, s.pecasLeft, s.pecasWidth},
        {"ppDBCalc3", "QUANTIDADE_POR_PRODUTO", kCountFormat, s.caixasLeft, s.caixasWidth},
    };
    for (const Sum &sum : sums) {
        auto *calc = totals.add<report::DBCalc>(QLatin1String(sum.name), QLatin1String(sum.field), sum.format);
        calc->setGeometry(sum.left, s.top, sum.width, 4.5);
        calc->setAlignment(Align::Right);
        calc->setFont(font(9, true));
        // Starts each sum again with the next lot. With lines of 10 and 20 in one lot and 5 in the
        // next, the footers show 30 and 5; without the reset the second would show 35.
        calc->setResetGroup(&lote);
    }

    report::Group &local = r.addGroup(QStringLiteral("ppGroup9"), QStringLiteral("ID_LOCAL_PRODUCAO"));
    h.placeHeader = placeHeader(local.header());

    // One line per row, in the detail band itself, so the sums above add exactly the lines
    // printed. Should the statement return a product's full figures on two rows, both the lines
    // and the totals would count it twice.
    productLine(r.detail(), kCountFormat);
    return h;
}

} // namespace romaneio::packinglist::layout
