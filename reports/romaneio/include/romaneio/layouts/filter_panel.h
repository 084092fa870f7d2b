#pragma once
// What the packing-list layouts read from the filter panel of the form that
// owns them. The print-time handlers call it while pages are generated, so
// every answer is what the panel shows at that moment (the original reads
// its fields at print time too), never a copy taken when the run started.

#include <romaneio/statements.h>

#include <QString>

namespace romaneio::packinglist {

// The bold name labels beside the code fields, whose texts the report headers
// print ("<Todos>", "<Todas>" or the name found).
enum class NameLabel {
    Lote,      // Label3
    Familia,   // Label9
    Grupo,     // Label10
    Linha,     // Label14
    Produto,   // Label8
    Ordem,     // Label12
};

class FilterPanel
{
public:
    virtual ~FilterPanel() = default;

    // The field values: Lote, Família, Grupo, Linha, Produto, Ordem Produção,
    // Local de Produção, the two dates, cbListaCaixa, and in linhaProducao the
    // ID_LINHA_PRODUCAO of Q_Linha's current row (0 for "0 - TODAS").
    virtual Filters filterValues() const = 0;

    // The current text of one of the name labels.
    virtual QString nameLabelText(NameLabel label) const = 0;

    // The text of edtEmpresa as the user sees it, and of lblNomeEmpresa.
    virtual QString empresaText() const = 0;
    virtual QString empresaNameText() const = 0;

    // DESCRICAO of Q_Linha's current row ("<id> - <description>", or
    // "0 - TODAS"); empty when Q_Linha is not open.
    virtual QString linhaProducaoDescricao() const = 0;
};

} // namespace romaneio::packinglist
