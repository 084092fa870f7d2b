#pragma once
// The box list that "Analítico" prints under each product row.
//
// An entry is, for each box, a blank, its weight as "#,##0.000", " - ", its
// pieces as "00" and " | ", with the separators of the given locale (the
// process's by default, read at each call). The weights come as numbers and
// are formatted here only: the session's numeric characters never reach the
// page.
//
// BoxLists reads the boxes of a whole production date with one run of Q_Peso
// and hands each report row of that date its own boxes, in the order the
// statement gives them.

#include <QLocale>
#include <QString>
#include <QVariantList>

#include <map>
#include <tuple>
#include <vector>

namespace romaneio::data {
class Query;
}

namespace romaneio::packinglist {

QString boxListEntry(double peso, double pecas, const QLocale &locale = QLocale());

class BoxLists
{
public:
    // A report row as Q_Peso's rows name it: the lot by number and by its
    // "number - name" text (a number alone may stand for several lots
    // on one day), and the product sequence.
    struct Row
    {
        double numeroLote = 0;
        QString lote;
        double sequencialProduto = 0;
    };

    // Runs `pesoQuery`, parameterised for a date and the filters, and keeps
    // its boxes; with the same parameter values as the boxes kept, it keeps
    // them without running anything. The query is closed again.
    void load(data::Query &pesoQuery);

    // The row's entries, one after another; empty when it has no box.
    QString textFor(const Row &row, const QLocale &locale = QLocale()) const;

    // Forgets the boxes: the next load runs the statement whatever its values.
    void clear();

private:
    using Key = std::tuple<double, QString, double>;
    struct Box
    {
        double peso;
        double pecas;
    };
    bool m_loaded = false;
    QVariantList m_params;
    std::map<Key, std::vector<Box>> m_boxes;
};

} // namespace romaneio::packinglist
