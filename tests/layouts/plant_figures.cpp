/*
 * Works out from a server::Plant, by linear scans, which boxes and texts a run with given filters
 * should show. counted() and listed() both start from orderVisible() and listaCaixaAllows(), then
 * differ over cancellation; counted() alone also checks dates, product and lot. The gathering
 * methods return pointers into the plant's own boxes, so the plant must outlive them and its boxes
 * must stay in place. lotText(), lotNumber() and productText() dereference what they look up, so
 * the box's lot or product must exist in the plant.
 */
#include "plant_figures.h"

#include "romaneio/server/day_count.h"

#include <cmath>

namespace romaneio::test {

namespace {

bool isDeboned(const server::Plant &p, qint64 id)
{
    for (const auto &w : p.deboning)
        if (w.loteEntrada == id)
            return true;
    return false;
}

bool isInventoryCancelled(const server::Plant &p, qint64 id)
{
    for (const auto &c : p.inventoryCancellations)
        if (c.loteEntrada == id)
            return true;
    return false;
}

// The order, its production line and the line's company seen by the user
// (and chosen, when the run names one): both statements need all three.
bool orderVisible(const server::Plant &p, const server::Box &b, const RunFilters &f)
{
    if (!b.tabelaPcp)
        return false;
    const server::ProductionOrder *order = p.order(*b.tabelaPcp);
    if (!order)
        return false;
    const server::ProductionLine *line = p.line(order->linhaProducao);
    return line && p.visibleCompanies().contains(line->empresa) && (f.empresa == 0 || line->empresa == f.empresa);
}

bool listaCaixaAllows(const server::Box &b, const RunFilters &f)
{
    // With listaCaixa on, expedido and requisicaoItem do not matter; with it off, either one being
    // set excludes the box.
    return f.listaCaixa || (b.expedido == 0 && !b.requisicaoItem);
}

} // namespace

bool PlantFigures::counted(const server::Box &b, const RunFilters &f) const
{
    if (b.producao != 1 || !orderVisible(m_plant, b, f) || !listaCaixaAllows(b, f))
        return false;
    // A cancellation on a later day than production still counts: produced at 100.75 and cancelled
    // at 101.2, floor gives 101 > 100.75. Cancelled the same day at 100.9, floor gives 100, and
    // the box needs a deboning or inventory entry to stay.
    const bool cancelOk = !b.dataCancelamento || std::floor(*b.dataCancelamento) > b.dataProducao
                          || (b.cancelado == 1 && isDeboned(m_plant, b.id))
                          || (b.cancelado == 1 && isInventoryCancelled(m_plant, b.id));
    if (!cancelOk)
        return false;
    const double from = server::toDayCount(f.de);
    // The fraction of a day takes in the whole last day: 23:59:59 is 86399/86400, about 0.999988,
    // still below 0.99999.
    const double to = server::toDayCount(f.ate) + 0.99999;
    if (b.dataProducao < from || b.dataProducao > to)
        return false;
    // A box without a place reads as 0, so it fails any chosen place.
    if (f.local != 0 && b.localProducao.value_or(0) != f.local)
        return false;
    return m_plant.product(b.sequencialProduto) && m_plant.lot(b.lote);
}

bool PlantFigures::listed(const server::Box &b, const RunFilters &f) const
{
    if (b.producao != 1 || !orderVisible(m_plant, b, f) || !listaCaixaAllows(b, f))
        return false;
    // Here cancelado decides and the cancellation date is ignored; a deboning entry does not bring
    // a cancelled box back.
    if (!(b.cancelado == 0 || (b.cancelado == 1 && isInventoryCancelled(m_plant, b.id))))
        return false;
    return f.local == 0 || b.localProducao.value_or(0) == f.local;
}

QVector<const server::Box *> PlantFigures::listedFor(const RunFilters &f, const QDate &day, const QString &lote,
                                                     int sequencial) const
{
    QVector<const server::Box *> out;
    // Lots are compared by text, so two lots with equal number and description fall together. The
    // parameter day hides the method, hence this->day.
    for (const auto &b : m_plant.boxes)
        if (listed(b, f) && this->day(b) == day && lotText(b) == lote && b.sequencialProduto == sequencial)
            out << &b;
    return out;
}

QDate PlantFigures::day(const server::Box &b) const
{
    return server::fromDayCount(b.dataProducao).date();
}

int PlantFigures::lotNumber(const server::Box &b) const
{
    return m_plant.lot(b.lote)->numero;
}

QString PlantFigures::lotText(const server::Box &b) const
{
    const server::Lot *lot = m_plant.lot(b.lote);
    return QString::number(lot->numero) + QStringLiteral(" - ") + lot->descricao;
}

QString PlantFigures::productText(const server::Box &b) const
{
    const server::Product *p = m_plant.product(b.sequencialProduto);
    return QStringLiteral(" %1 - %2").arg(p->codigo, 8, 10, QLatin1Char('0')).arg(p->descricao);
}

QString PlantFigures::placeText(const server::Box &b) const
{
    for (const auto &place : m_plant.places)
        if (b.localProducao && place.id == *b.localProducao)
            return place.descricao;
    return {};
}

QVector<const server::Box *> PlantFigures::countedBoxes(const RunFilters &f) const
{
    QVector<const server::Box *> out;
    for (const auto &b : m_plant.boxes)
        if (counted(b, f))
            out << &b;
    return out;
}

int PlantFigures::orderOf(int company) const
{
    for (const auto &o : m_plant.orders)
        if (const server::ProductionLine *l = m_plant.line(o.linhaProducao); l && l->empresa == company)
            return o.id;
    return 0;
}

const server::Box *PlantFigures::regularBox() const
{
    // The loop runs to the end, so the last matching box wins; null when none matches.
    const server::Box *model = nullptr;
    for (const auto &b : m_plant.boxes)
        if (b.caso == server::BoxCase::Regular && b.tabelaPcp)
            model = &b;
    return model;
}

QString weightText(double v)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 3);
}

QString countText(qint64 v)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v);
}

QString boxEntry(double peso, int pecas)
{
    return QLatin1Char(' ') + weightText(peso) + QStringLiteral(" - ")
           + QStringLiteral("%1").arg(pecas, 2, 10, QLatin1Char('0')) + QStringLiteral(" | ");
}

} // namespace romaneio::test
