#pragma once
// The statements of the production packing list and the two steps that make a
// report query out of them: assigning the parameters from the filter values,
// and switching the optional sections for the filters that are set (the
// before-open handler of Q_Relatorio). Free of widgets: the form reads its
// fields into Filters and calls these.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>

namespace romaneio::data {
class Query;
}

namespace romaneio::packinglist {

// The three print options of the form, in the order of its radio group.
enum class Layout { Analitico = 0, SinteticoPorData = 1, SinteticoPorPeriodo = 2 };

// The three layouts, in that order.
constexpr std::array<Layout, 3> kLayouts{Layout::Analitico, Layout::SinteticoPorData, Layout::SinteticoPorPeriodo};

// One T for each layout, reached by the layout itself rather than by a
// number standing for it.
template <typename T>
class PerLayout
{
public:
    T &operator[](Layout layout) { return m_items[position(layout)]; }
    const T &operator[](Layout layout) const { return m_items[position(layout)]; }
    T *begin() { return m_items.data(); }
    T *end() { return m_items.data() + m_items.size(); }

private:
    static constexpr std::size_t position(Layout layout) { return std::size_t(layout); }
    std::array<T, kLayouts.size()> m_items{};
};

// Statement texts, as stored in the resources.
QString relDataSql();      // Q_RelData: "Analítico" and "Sintético por Data"
QString relPeriodoSql();   // Q_RelPeriodo: "Sintético por Período"
QString pesoSql();         // Q_Peso: the boxes of one production date
QString horarioSql();      // Q_Horario: first and last label time
QString linhaSql();        // Q_Linha: production lines of a company, "0 - TODAS" first

// The layout of a radio-group index: 2, or anything outside 0 and 1, is the
// by-period layout.
Layout layoutFromIndex(int radioIndex);

// The template that Q_Relatorio runs for a layout.
QString reportTemplateFor(Layout layout);

// The section names in the order they are switched off.
QStringList sectionNames();

// The values of the filter panel, as the form reads them. Code fields keep the
// text the user typed where the statement takes the text (Produto, Linha);
// the others are the numeric edits' values (0 = all).
struct Filters
{
    double empresa = 0;
    QDate dataInicial;
    QDate dataFinal;
    double linhaProducao = 0;   // ID_LINHA_PRODUCAO of the selected Q_Linha row
    double lote = 0;
    double familia = 0;
    double grupo = 0;
    QString linha = QStringLiteral("0");
    QString produto = QStringLiteral("0");
    double ordem = 0;
    double local = 0;
    bool listaCaixa = true;      // "Listar caixas estornadas pela requisição de produtos"

    // The Produto field's value as its numeric edit reads it (empty = 0).
    double produtoValue() const;
};

// Parses a numeric edit's text as the edit does: blanks around are ignored,
// the locale's or C's decimal point is accepted, and anything that is no
// number (an empty field included) reads as 0.
double numericValue(const QString &text);

// Assigns every parameter of the report query by name, with the declared
// types: dates as dates, CODIGO_PRODUTO and CODIGO_LINHA as text, LISTA_CAIXA
// as an integer, the other codes as floats. The query's text must already be
// one of the report templates.
void assignReportParams(data::Query &query, const Filters &filters);

// Assigns the parameters of the box list (Q_Peso) for one production date,
// with the declared types: the date and time as it is, LISTA_CAIXA as an
// integer, the codes as floats. The label times (Q_Horario) take the same,
// beside the report row's lot and product.
void assignBoxListParams(data::Query &query, const QDateTime &dataProducao, const Filters &filters);

// Q_RelatorioBeforeOpen: every section off in one call, then each section on
// again, one call each, for the filters that are set.
void switchReportSections(data::Query &query, const Filters &filters);

// The sections switchReportSections leaves on for these filters, in the order
// it switches them on.
QStringList sectionsOnFor(const Filters &filters);

// Copies the template for `layout` into `query`, assigns the parameters and
// installs the before-open handler that switches the sections; the caller
// then opens the query.
void prepareReport(data::Query &query, Layout layout, const Filters &filters);

} // namespace romaneio::packinglist
