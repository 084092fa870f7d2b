#pragma once
// The packing-list figures worked out in plain C++ from a list of boxes, to
// check the statements against. Each box carries what the statements join in
// (lot, product, material, order, line, company), so the rules read as they
// are stated for one box rather than as SQL.

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>
#include <optional>
#include <tuple>

namespace romaneio::server {
struct Plant;
}

namespace romaneio::packinglist::expected {

struct Box
{
    qint64 id = 0;
    double dataProducao = 0;        // day counts, as the server keeps dates
    double dataEtiqueta = 0;
    double peso = 0;
    double quantidade = 0;          // pieces in the box
    int producao = 1;
    int cancelado = 0;
    std::optional<double> dataCancelamento;
    int expedido = 0;
    bool requisitada = false;       // has ID_REQUISICAO_PRODUTO_ITEM
    bool naPesagemDesossa = false;  // named by a deboning weighing
    bool noInventario = false;      // in INVENTARIO_CANCELADAS
    std::optional<qint64> idLocal;
    bool almoxarifadoExiste = true;

    // lot
    bool loteExiste = true;
    double numeroLote = 0;
    QString descricaoLote;
    // product, material, commercial line
    bool produtoExiste = true;
    qint64 sequencialProduto = 0;
    qint64 codigoProduto = 0;
    QString descricaoProduto;
    bool materialExiste = true;
    qint64 codigoFamilia = 0;
    qint64 codigoGrupo = 0;
    bool linhaExiste = true;
    QString codigoLinha;
    // production order and its line
    std::optional<qint64> idTabelaPcp;  // set only when the order exists
    std::optional<qint64> idLinhaProducao;  // set only when the line exists
    qint64 codigoEmpresa = 0;           // of the production line
};

struct Filters
{
    QDate de, ate;
    double empresa = 0, linhaProducao = 0, lote = 0, familia = 0, grupo = 0, ordem = 0, local = 0;
    QString linha = QStringLiteral("0");
    qint64 produto = 0;
    bool listaCaixa = true;
};

// Whether the report statements count the box.
bool inReport(const Box &b, const Filters &f, const QSet<qint64> &permitted);

struct Figures
{
    double peso = 0;
    double pecas = 0;
    qint64 caixas = 0;
    void add(const Box &b)
    {
        peso += b.peso;
        pecas += b.quantidade;
        ++caixas;
    }
    void add(const Figures &o)
    {
        peso += o.peso;
        pecas += o.pecas;
        caixas += o.caixas;
    }
};

QString loteText(const Box &b);     // "12 - Lote da manhã"
QString produtoText(const Box &b);  // " 00000123 - Picanha"

// One row of the by-date statement, with the lot and product totals it must carry.
struct DataRow
{
    double data = 0;
    QString lote;
    std::optional<qint64> local;
    qint64 sequencial = 0;
    QString produto;
    Figures linha, porLote, porProduto;
};
using DataKey = std::tuple<double, QString, qint64, qint64>;  // date, lote, local (-1 none), sequence
QMap<DataKey, DataRow> byDate(const QVector<Box> &boxes, const Filters &f, const QSet<qint64> &permitted);

// One row of the by-period statement.
struct PeriodRow
{
    QString lote;
    std::optional<qint64> local;
    qint64 sequencial = 0;
    QString produto;
    Figures porProduto;
};
using PeriodKey = std::tuple<QString, qint64, qint64>;  // lote, local (-1 none), sequence
QMap<PeriodKey, PeriodRow> byPeriod(const QVector<Box> &boxes, const Filters &f, const QSet<qint64> &permitted);

// The boxes the box lists show on one production date, of every lot and
// product (Q_Peso's own rules), in the plant's order.
QVector<const Box *> boxListOfDate(const QVector<Box> &boxes, const Filters &f, double dataProducao,
                                   const QSet<qint64> &permitted);

// A report row the label times are asked for: its lot (by number and
// description, as the report groups lots), date and product.
struct PesoRow
{
    double numeroLote = 0;
    double dataProducao = 0;
    qint64 sequencial = 0;
    QString descricaoLote;
};
// The boxes of one report row among those of its date.
QVector<const Box *> boxList(const QVector<Box> &boxes, const Filters &f, const PesoRow &row,
                             const QSet<qint64> &permitted);

// The plant's boxes with everything the statements join in, and the
// companies its demo user may see.
QVector<Box> boxesOf(const server::Plant &plant);
QSet<qint64> permittedOf(const server::Plant &plant);

} // namespace romaneio::packinglist::expected
