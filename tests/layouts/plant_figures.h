#pragma once
// What the packing list must print, worked out from the fixture's plant with
// plain loops over its boxes: which boxes the report counts, which the box
// list shows, and the texts the statements build for lots and products.

#include "romaneio/server/demo_data.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QVector>

namespace romaneio::test {

struct RunFilters
{
    QDate de, ate;
    int empresa = 0;          // company of the order's production line; 0 = all permitted
    int local = 0;            // production place; 0 = all
    bool listaCaixa = true;
};

struct Sums
{
    double peso = 0;
    qint64 pecas = 0;
    qint64 caixas = 0;
    void add(const server::Box &b)
    {
        peso += b.peso;
        pecas += b.quantidade;
        ++caixas;
    }
};

class PlantFigures
{
public:
    explicit PlantFigures(const server::Plant &plant) : m_plant(plant) {}

    // The report statements' rules for one box.
    bool counted(const server::Box &b, const RunFilters &f) const;
    // The box list's own rules (another cancellation rule, no date range).
    bool listed(const server::Box &b, const RunFilters &f) const;
    // The boxes Q_Peso lists for one report row: its date, its lot as the
    // report groups lots (the LOTE text), its product sequence.
    QVector<const server::Box *> listedFor(const RunFilters &f, const QDate &day, const QString &lote,
                                           int sequencial) const;

    QDate day(const server::Box &b) const;
    int lotNumber(const server::Box &b) const;
    QString lotText(const server::Box &b) const;       // "12 - Lote da manhã"
    QString productText(const server::Box &b) const;   // " 00000123 - Picanha"
    QString placeText(const server::Box &b) const;     // the place's description

    QVector<const server::Box *> countedBoxes(const RunFilters &f) const;

    // For boxes a test adds: an order of a line of `company` (0 when it has
    // none), and a plain box with an order to take product and warehouse from.
    int orderOf(int company) const;
    const server::Box *regularBox() const;

private:
    const server::Plant &m_plant;
};

// Number texts as the layouts print them in a Brazilian locale.
QString weightText(double v);          // "#,0.000"
QString countText(qint64 v);           // "#,0"
QString boxEntry(double peso, int pecas);  // " 1.234,500 - 04 | "

} // namespace romaneio::test
