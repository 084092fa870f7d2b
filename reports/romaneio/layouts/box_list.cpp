/*
 * Turns the rows of the box statement into the printed text of each product row. load reads the
 * rows into a map keyed by lot number, lot text and product sequence, and textFor then formats the
 * boxes under one key without touching the database. The caller must therefore assign the query's
 * parameters and call load before it asks for a row's text.
 */
#include "box_list.h"

#include <romaneio/data/query.h>
#include <romaneio/report/displayformat.h>

namespace romaneio::packinglist {

namespace {

// A month of a large plant lists half a million boxes: the two formats are
// read once.
struct EntryFormats
{
    report::DisplayFormat peso{QStringLiteral("#,##0.000")};
    report::DisplayFormat pecas{QStringLiteral("00")};
};

const EntryFormats &entryFormats()
{
    static const EntryFormats formats;
    return formats;
}

void appendEntry(QString &text, double peso, double pecas, const QLocale &locale)
{
    const EntryFormats &f = entryFormats();
    text += QLatin1Char(' ');
    text += f.peso.number(peso, locale);
    text += QLatin1String(" - ");
    text += f.pecas.number(pecas, locale);
    // With a decimal point locale, 12.5 and 3 give " 12.500 - 03 | "; the last entry keeps its bar
    // too.
    text += QLatin1String(" | ");
}

} // namespace

QString boxListEntry(double peso, double pecas, const QLocale &locale)
{
    QString text;
    appendEntry(text, peso, pecas, locale);
    return text;
}

void BoxLists::load(data::Query &q)
{
    QVariantList params;
    for (int i = 0; i < q.paramCount(); ++i)
        params << q.param(i).value();
    if (m_loaded && params == m_params)
        return;
    // Emptied before the query opens, and marked loaded only after the last row, so a database
    // error midway leaves m_loaded false and the next load runs again.
    clear();
    q.close();
    q.open();
    const int numero = q.fieldIndex(QStringLiteral("NUMERO_LOTE"));
    const int lote = q.fieldIndex(QStringLiteral("LOTE"));
    const int sequencial = q.fieldIndex(QStringLiteral("SEQUENCIAL_PRODUTO"));
    const int peso = q.fieldIndex(QStringLiteral("PESO"));
    const int pecas = q.fieldIndex(QStringLiteral("QUANTIDADE_PECA"));
    for (; !q.eof(); q.next()) {
        // A row's lot number and sequence are bound values, which a NULL
        // never equals.
        if (q.field(numero).isNull() || q.field(sequencial).isNull())
            continue;
        // The numbers are compared exactly, so textFor must be given the same values as the
        // statement returns.
        const Key key{q.field(numero).asFloat(), q.field(lote).asString(), q.field(sequencial).asFloat()};
        m_boxes[key].push_back({q.field(peso).asFloat(), q.field(pecas).asFloat()});
    }
    q.close();
    m_params = params;
    m_loaded = true;
}

QString BoxLists::textFor(const Row &row, const QLocale &locale) const
{
    QString text;
    const auto it = m_boxes.find(Key{row.numeroLote, row.lote, row.sequencialProduto});
    if (it == m_boxes.end())
        return text;
    for (const Box &b : it->second)
        appendEntry(text, b.peso, b.pecas, locale);
    return text;
}

void BoxLists::clear()
{
    m_loaded = false;
    m_params.clear();
    m_boxes.clear();
}

} // namespace romaneio::packinglist
