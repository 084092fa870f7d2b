#pragma once
// Builders of the three packing-list layouts: the page header and footer the
// three share, and the groups and bands of each. Geometry in millimetres
// inside the margins of an A4 portrait page (197.3 mm of printable width).
// Handlers are attached by PackingListLayouts, not here.

#include <QString>

namespace romaneio::report {
class Report;
class Band;
class CheckBox;
class Group;
class Image;
class Label;
class Memo;
}

namespace romaneio::packinglist::layout {

constexpr double kWidth = 197.3;   // 210 mm less two margins of 6.35 mm

// The names of the header and footer elements of one layout.
struct HeaderNames
{
    QString title;
    QString image;        // ppImage1..3
    QString linhaProducao;  // Q_Linha's DESCRICAO
    QString empresa;      // ppLabel106, 108, 110
    QString dataInicial;  // empty for the by-period layout
    QString dataFinal;
    QString lote, familia, grupo, linha, produto, ordem;
    QString checkBox;     // myCheckBox1..3
    QString userLabel;    // ppNomeUsuario, ppNomeUsuario1, ppNomeUsuario2
    bool periodoDaProducao = false;  // the by-period band
};

// The header elements that are filled when a layout is printed; null where
// the layout has no such element.
struct HeaderHandles
{
    report::Image *image = nullptr;
    report::Label *linhaProducao = nullptr;
    report::Label *empresa = nullptr;
    report::Label *dataInicial = nullptr;
    report::Label *dataFinal = nullptr;
    report::Label *lote = nullptr, *familia = nullptr, *grupo = nullptr, *linha = nullptr, *produto = nullptr,
                  *ordem = nullptr;
    report::CheckBox *checkBox = nullptr;
};

// The bands and elements of a layout's body that its handlers reach.
struct BodyHandles
{
    report::Band *dateHeader = nullptr;    // ppGroup3/ppGroup4's header
    report::Label *inicio = nullptr;       // the date's first and last label time
    report::Label *termino = nullptr;
    report::Band *placeHeader = nullptr;   // ppGroup6/8/9's header
    report::Memo *boxes = nullptr;         // "Analítico"'s ppMemo1
};

// A4 portrait, 6.35 mm margins, the screen as device, PDF as the file type.
void setUpPage(report::Report &r);
HeaderHandles buildPageHeader(report::Report &r, const HeaderNames &names);
// Returns the user label.
report::Label *buildPageFooter(report::Report &r, const HeaderNames &names);

// Makes each group of `g` an entry of the report's outline, worded as the
// field prints without a format.
void outlineEntry(report::Report &r, report::Group &g, const char *field);

BodyHandles buildAnalitico(report::Report &r);
BodyHandles buildSinteticoPorData(report::Report &r);
BodyHandles buildSinteticoPorPeriodo(report::Report &r);

// The by-period band's period, the report query's PERIODO_PRODUCAO.
inline QString periodoValueName() { return QStringLiteral("ppPeriodoProducao"); }

} // namespace romaneio::packinglist::layout
