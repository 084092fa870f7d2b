#pragma once
// Builders of the three packing-list layouts: the page header and footer the
// three share, and the groups and bands of each. Geometry in millimetres
// inside the margins of an A4 portrait page (197.3 mm of printable width).
// Handlers are attached by PackingListLayouts, not here.

#include <QString>

namespace romaneio::report {
class Report;
class Band;
class Group;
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

// A4 portrait, 6.35 mm margins, the screen as device, PDF as the file type.
void setUpPage(report::Report &r);
void buildPageHeader(report::Report &r, const HeaderNames &names);
void buildPageFooter(report::Report &r, const HeaderNames &names);

// Makes each group of `g` an entry of the report's outline, worded as the
// field prints without a format.
void outlineEntry(report::Report &r, report::Group &g, const char *field);

void buildAnalitico(report::Report &r);
void buildSinteticoPorData(report::Report &r);
void buildSinteticoPorPeriodo(report::Report &r);

// Names of the elements of the by-period band that are filled at print time.
inline QString periodoValueName() { return QStringLiteral("ppPeriodoProducao"); }

} // namespace romaneio::packinglist::layout
