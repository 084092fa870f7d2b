/*
 * Works out from a plain list of boxes the rows and totals the packing-list statements should
 * return, so the tests have figures that owe nothing to SQL. boxesOf flattens the plant into boxes
 * that already carry their lot, product, order and company, and permittedOf gives the companies
 * those boxes are checked against. inReport then judges one box at a time, and byDate and byPeriod
 * group and sum the boxes it lets through. The box lists follow a separate set of conditions in
 * boxListOfDate, which boxList narrows to one report row. Nothing is kept between calls.
 */
#include "expected.h"

#include <romaneio/server/day_count.h>
#include <romaneio/server/demo_data.h>

#include <cmath>

namespace romaneio::packinglist::expected {

namespace {

// The two overloads let inReport write its range test the same way for a filter date and for a box
// date that is already a day count.
double dayCount(const QDate &d)
{
    return server::toDayCount(d);
}

double dayCount(double d)
{
    return d;
}

// With no cancellation date the box counts whatever its flag says. The two exceptions at the end
// need the flag at 1, so a box with a same-day date and the flag at 0 is dropped even if deboning
// or the inventory names it.
bool counted(const Box &b)
{
    // A box cancelled on its own production day drops out, unless deboning
    // or the inventory took it.
    if (!b.dataCancelamento)
        return true;
    // The floor removes the time of day. Produced on 45000 and cancelled at 45000.6 gives 45000,
    // which is not later, while 45001.2 gives 45001 and the box stays.
    if (std::floor(*b.dataCancelamento) > b.dataProducao)
        return true;
    if (b.cancelado == 1 && b.naPesagemDesossa)
        return true;
    return b.cancelado == 1 && b.noInventario;
}

// With listaCaixa set nothing is held back; without it a box must be neither shipped nor
// requisitioned.
bool listed(const Box &b, bool listaCaixa)
{
    return listaCaixa || (b.expedido == 0 && !b.requisitada);
}

// Gives a missing place the value -1 so it can be part of a map key. The tests' placeOf uses the
// same value, and the keys only match while both agree.
qint64 placeKey(const std::optional<qint64> &p)
{
    return p ? *p : -1;
}

} // namespace

QString loteText(const Box &b)
{
    // Fifteen digits keep long lot numbers whole: 1234567 stays 1234567, where the default six
    // digits would give 1.23457e+06.
    return QString::number(b.numeroLote, 'g', 15) + QStringLiteral(" - ") + b.descricaoLote;
}

QString produtoText(const Box &b)
{
    // The code is padded to eight digits, so 123 becomes 00000123; a longer code is not cut. The
    // leading space belongs to the text that is compared.
    return QStringLiteral(" ") + QStringLiteral("%1").arg(b.codigoProduto, 8, 10, QLatin1Char('0'))
           + QStringLiteral(" - ") + b.descricaoProduto;
}

// A filter of zero means no filter. The order of the tests matters in one place: the order and
// line ids must be known to be set before the filters further down dereference them.
bool inReport(const Box &b, const Filters &f, const QSet<qint64> &permitted)
{
    if (!b.materialExiste || !b.produtoExiste || !b.almoxarifadoExiste || !b.loteExiste || !b.linhaExiste)
        return false;
    if (b.producao != 1 || !counted(b))
        return false;
    const double d = dayCount(b.dataProducao);
    // The last day is included up to 0.99999 of a day, about 23:59:59. With a final date of 45000,
    // a box at 45000.5 is in and one at 45001 is out.
    if (d < dayCount(f.de) || d > dayCount(f.ate) + 0.99999)
        return false;
    // The outer join to the order is undone by the conditions on its line.
    if (!b.idTabelaPcp || !b.idLinhaProducao)
        return false;
    if (f.linhaProducao != 0 && double(*b.idLinhaProducao) != f.linhaProducao)
        return false;
    // Applies with or without a company filter, so choosing a forbidden company gives no boxes
    // rather than that company's boxes.
    if (!permitted.contains(b.codigoEmpresa))
        return false;
    if (f.empresa != 0 && double(b.codigoEmpresa) != f.empresa)
        return false;
    if (f.lote != 0 && b.numeroLote != f.lote)
        return false;
    if (f.produto != 0 && b.codigoProduto != f.produto)
        return false;
    if (f.ordem != 0 && double(*b.idTabelaPcp) != f.ordem)
        return false;
    if (f.grupo != 0 && double(b.codigoGrupo) != f.grupo)
        return false;
    if (f.familia != 0 && double(b.codigoFamilia) != f.familia)
        return false;
    if (!f.linha.isEmpty() && f.linha != QLatin1String("0") && b.codigoLinha != f.linha)
        return false;
    // A box without a place fails every place filter.
    if (f.local != 0 && (!b.idLocal || double(*b.idLocal) != f.local))
        return false;
    return listed(b, f.listaCaixa);
}

// Works in two passes, because a row's lot and product totals are complete only after the last box
// has been read.
QMap<DataKey, DataRow> byDate(const QVector<Box> &boxes, const Filters &f, const QSet<qint64> &permitted)
{
    QMap<DataKey, DataRow> rows;
    using LotKey = std::tuple<double, QString, qint64>;
    QMap<LotKey, Figures> lots;
    // Keyed by the product text and not by the sequence, so two sequences with one code and
    // description share a total although each has its own row.
    QMap<std::tuple<double, QString, qint64, QString>, Figures> products;
    for (const Box &b : boxes) {
        if (!inReport(b, f, permitted))
            continue;
        // The place splits rows only when it is filtered on. Otherwise it is left empty and boxes
        // from different places fall into the same row.
        const std::optional<qint64> local = f.local != 0 ? b.idLocal : std::nullopt;
        const DataKey key{b.dataProducao, loteText(b), placeKey(local), b.sequencialProduto};
        DataRow &r = rows[key];
        r.data = b.dataProducao;
        r.lote = loteText(b);
        r.local = local;
        r.sequencial = b.sequencialProduto;
        r.produto = produtoText(b);
        r.linha.add(b);
        lots[LotKey{b.dataProducao, loteText(b), placeKey(local)}].add(b);
        products[{b.dataProducao, loteText(b), placeKey(local), produtoText(b)}].add(b);
    }
    for (DataRow &r : rows) {
        r.porLote = lots.value(LotKey{r.data, r.lote, placeKey(r.local)});
        r.porProduto = products.value({r.data, r.lote, placeKey(r.local), r.produto});
    }
    return rows;
}

// The date is not in the key, so one product of one lot made on three days gives a single row. Its
// product total covers one sequence only, unlike the one in byDate.
QMap<PeriodKey, PeriodRow> byPeriod(const QVector<Box> &boxes, const Filters &f, const QSet<qint64> &permitted)
{
    QMap<PeriodKey, PeriodRow> rows;
    for (const Box &b : boxes) {
        if (!inReport(b, f, permitted))
            continue;
        const std::optional<qint64> local = f.local != 0 ? b.idLocal : std::nullopt;
        PeriodRow &r = rows[PeriodKey{loteText(b), placeKey(local), b.sequencialProduto}];
        r.lote = loteText(b);
        r.local = local;
        r.sequencial = b.sequencialProduto;
        r.produto = produtoText(b);
        r.porProduto.add(b);
    }
    return rows;
}

// The pointers lead into the caller's vector, which must outlive the result and stay unchanged.
// The lot, product and commercial line filters are not applied.
QVector<const Box *> boxListOfDate(const QVector<Box> &boxes, const Filters &f, double dataProducao,
                                   const QSet<qint64> &permitted)
{
    QVector<const Box *> out;
    for (const Box &b : boxes) {
        // Inner joins all round: the order and its line must exist; the
        // commercial line is not read.
        if (!b.loteExiste || !b.almoxarifadoExiste || !b.produtoExiste || !b.materialExiste)
            continue;
        if (!b.idTabelaPcp || !b.idLinhaProducao)
            continue;
        if (f.ordem != 0 && double(*b.idTabelaPcp) != f.ordem)
            continue;
        if (f.familia != 0 && double(b.codigoFamilia) != f.familia)
            continue;
        if (f.grupo != 0 && double(b.codigoGrupo) != f.grupo)
            continue;
        // A box without a place compares as 0, which cannot equal a filter that is not zero, so it
        // drops out.
        if (f.local != 0 && double(b.idLocal.value_or(0)) != f.local)
            continue;
        // An exact comparison with no range: the caller must pass the very day count the boxes
        // carry.
        if (b.dataProducao != dataProducao)
            continue;
        if (f.empresa != 0 && double(b.codigoEmpresa) != f.empresa)
            continue;
        if (b.producao != 1)
            continue;
        // Its own rule: only the inventory keeps a cancelled box in the list.
        if (!(b.cancelado == 0 || (b.cancelado == 1 && b.noInventario)))
            continue;
        if (f.linhaProducao != 0 && double(*b.idLinhaProducao) != f.linhaProducao)
            continue;
        if (!listed(b, f.listaCaixa))
            continue;
        if (!permitted.contains(b.codigoEmpresa))
            continue;
        out << &b;
    }
    return out;
}

// The lot is matched by number and description together, since two lots of one day may share a
// number.
QVector<const Box *> boxList(const QVector<Box> &boxes, const Filters &f, const PesoRow &row,
                             const QSet<qint64> &permitted)
{
    QVector<const Box *> out;
    for (const Box *b : boxListOfDate(boxes, f, row.dataProducao, permitted))
        if (b->numeroLote == row.numeroLote && b->descricaoLote == row.descricaoLote
            && b->sequencialProduto == row.sequencial)
            out << b;
    return out;
}

// The sets and the map are built first so that each box needs only lookups. Boxes keep the plant's
// order, and one with a missing lot or product is kept with its flag cleared, leaving the rules to
// reject it.
QVector<Box> boxesOf(const server::Plant &plant)
{
    QSet<qint64> deboned, inventory;
    for (const auto &w : plant.deboning)
        deboned.insert(w.loteEntrada);
    for (const auto &c : plant.inventoryCancellations)
        inventory.insert(c.loteEntrada);
    QSet<int> warehouses;
    QMap<int, QString> commercial;
    for (const auto &w : plant.warehouses)
        warehouses.insert(w.codigo);
    for (const auto &l : plant.commercialLines)
        commercial.insert(l.sequencial, l.codigo);

    QVector<Box> out;
    out.reserve(plant.boxes.size());
    for (const server::Box &pb : plant.boxes) {
        Box b;
        b.id = pb.id;
        b.dataProducao = pb.dataProducao;
        b.dataEtiqueta = pb.dataEtiqueta;
        b.peso = pb.peso;
        b.quantidade = pb.quantidade;
        b.producao = pb.producao;
        b.cancelado = pb.cancelado;
        b.dataCancelamento = pb.dataCancelamento;
        b.expedido = pb.expedido;
        b.requisitada = pb.requisicaoItem.has_value();
        b.naPesagemDesossa = deboned.contains(pb.id);
        b.noInventario = inventory.contains(pb.id);
        if (pb.localProducao)
            b.idLocal = *pb.localProducao;
        b.almoxarifadoExiste = warehouses.contains(pb.almoxarifado);
        const server::Lot *lot = plant.lot(pb.lote);
        b.loteExiste = lot != nullptr;
        if (lot) {
            b.numeroLote = lot->numero;
            b.descricaoLote = lot->descricao;
        }
        const server::Product *prod = plant.product(pb.sequencialProduto);
        // Without a product the material and commercial line flags keep their default of true, so
        // the rules have to test produtoExiste as well.
        b.produtoExiste = prod != nullptr;
        b.sequencialProduto = pb.sequencialProduto;
        if (prod) {
            b.codigoProduto = prod->codigo;
            b.descricaoProduto = prod->descricao;
            const server::Material *m = plant.material(prod->material);
            b.materialExiste = m != nullptr;
            if (m) {
                b.codigoFamilia = m->familia;
                b.codigoGrupo = m->grupo;
            }
            b.linhaExiste = commercial.contains(prod->sequencialLinha);
            b.codigoLinha = commercial.value(prod->sequencialLinha);
        }
        // An id is copied only when its record is found. A box naming an order that does not exist
        // therefore looks the same as one with no order, as an outer join would leave it.
        if (pb.tabelaPcp) {
            if (const server::ProductionOrder *o = plant.order(*pb.tabelaPcp)) {
                b.idTabelaPcp = o->id;
                if (const server::ProductionLine *l = plant.line(o->linhaProducao)) {
                    b.idLinhaProducao = l->id;
                    b.codigoEmpresa = l->empresa;
                }
            }
        }
        out << b;
    }
    return out;
}

QSet<qint64> permittedOf(const server::Plant &plant)
{
    QSet<qint64> out;
    const QList<int> visible = plant.visibleCompanies();
    for (int c : visible)
        out.insert(c);
    return out;
}

} // namespace romaneio::packinglist::expected
