#pragma once
// The packing list's filter panel as the benchmarks leave it: every filter at
// its default over the plant's month.

#include "bench_plant.h"

#include <romaneio/layouts/filter_panel.h>

namespace romaneio::bench {

// The filter panel left at its defaults over the month.
class BenchPanel : public packinglist::FilterPanel
{
public:
    explicit BenchPanel(const PlantOptions &o)
    {
        m_values.dataInicial = o.firstDay;
        m_values.dataFinal = o.firstDay.addDays(o.days - 1);
    }
    packinglist::Filters filterValues() const override { return m_values; }
    QString nameLabelText(packinglist::NameLabel label) const override
    {
        using packinglist::NameLabel;
        return label == NameLabel::Familia || label == NameLabel::Linha || label == NameLabel::Ordem
                   ? QStringLiteral("<Todas>")
                   : QStringLiteral("<Todos>");
    }
    QString empresaText() const override { return QStringLiteral("0"); }
    QString empresaNameText() const override { return QStringLiteral("<Todas>"); }
    QString linhaProducaoDescricao() const override { return QStringLiteral("0 - TODAS"); }

private:
    packinglist::Filters m_values;
};

} // namespace romaneio::bench
