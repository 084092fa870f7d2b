#pragma once
// The demo plant: a deterministic generator of a meat-processing plant's
// production data (a pure function of DemoOptions, once firstDay is set) and
// the writer that turns it into a database folder. The demo database, the benchmarks and the test
// fixture are all built by this code, so tests can compute the figures they
// expect from the same structs with plain loops.
//
// Dates are day counts (day_count.h). DATA_PRODUCAO of a box is its
// production day at 00:00; DATA_ETIQUETA is the date and time its label was
// printed, on the same day.

#include "romaneio/server/embedded_server.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace romaneio::server {

struct DemoOptions
{
    quint32 seed = 7852;
    // Left invalid, the plant's last day is today, so a fresh demo shows
    // boxes on the dates a report opens with; set it for a repeatable plant.
    QDate firstDay;
    int days = 30;
    int boxesPerDay = 200;   // random boxes per day, over every company
    int companies = 3;       // at least 2; the last one is hidden from the demo user
    int boxesPerCase = 3;    // boxes written on purpose for each BoxCase but Regular
};

struct Company
{
    int codigo = 0;
    QString razaoSocial;
    QString nomeFantasia;
    QString cidade;
    QString uf;
    QByteArray logotipo;         // a BMP file; empty means NULL
    bool visivel = true;         // in EMPRESAS_PERMITIDAS of the demo user
    std::optional<int> producaoPorLocal; // VELOR_PCP.PARAMETROS; nullopt: no row
};

struct ProductionLine { int id = 0; int empresa = 0; QString descricao; };
struct Lot { int id = 0; int empresa = 0; int numero = 0; QString descricao; double dataAbate = 0; };
struct Family { int codigo = 0; QString nome; };
struct Group { int familia = 0; int codigo = 0; QString nome; };
struct CommercialLine { int sequencial = 0; QString codigo; QString descricao; };
struct Material { int codigo = 0; QString descricao; int familia = 0; int grupo = 0; };
struct Product { int sequencial = 0; int codigo = 0; QString descricao; int material = 0; int sequencialLinha = 0; };
struct Warehouse { int codigo = 0; int empresa = 0; QString descricao; };
struct ProductionOrder
{
    int id = 0;
    int empresa = 0;
    int linhaProducao = 0;          // may name a line that does not exist
    QString descricao;
    std::optional<double> dataProgramacao;
};
struct Place { int id = 0; int empresa = 0; QString descricao; };

// Why a box is in the plant. Regular boxes are the random bulk; every other
// case is written on purpose, boxesPerCase times, for the report's rules.
enum class BoxCase {
    Regular,
    Shipped,                   // EXPEDIDO = 1
    Requisitioned,             // ID_REQUISICAO_PRODUTO_ITEM set
    CancelledLaterDay,         // CANCELADO = 1, cancelled on a later day: still counted
    CancelledSameDayDeboned,   // CANCELADO = 1 same day, with a deboning weighing: counted
    CancelledInventory,        // CANCELADO = 1 same day, with an inventory cancellation: counted
    CancelledSameDayDropped,   // CANCELADO = 1 same day, neither: drops out
    NotCancelledWithDate,      // CANCELADO = 0 with a same-day DATA_CANCELAMENTO: drops out of the report
    NotProduction,             // PRODUCAO = 0
    WithoutOrder,              // ID_TABELA_PCP NULL
    OrderWithoutLine,          // its order names a production line that does not exist
    SecondSequence,            // the second SEQUENCIAL_PRODUTO of a product code
    DuplicateLotNumber,        // a lot sharing its number (and date) with another lot
    HiddenCompany,             // a company the demo user may not see
    WithPlace,                 // a production place set, in a company that works by place
};
QString boxCaseName(BoxCase c);

struct Box
{
    qint64 id = 0;                        // ID_LOTE_ENTRADA
    BoxCase caso = BoxCase::Regular;
    int empresa = 0;                      // company of its lot (and order)
    int lote = 0;                         // ID_PARAMETRO_LOTE
    int sequencialProduto = 0;
    int almoxarifado = 0;
    std::optional<int> tabelaPcp;
    std::optional<int> localProducao;
    double dataProducao = 0;              // the day, 00:00
    double dataEtiqueta = 0;              // label date and time, to the second
    double peso = 0;                      // kg, three decimals
    int quantidade = 0;                   // pieces
    int producao = 1;
    int cancelado = 0;
    std::optional<double> dataCancelamento;
    int expedido = 0;
    std::optional<qint64> requisicaoItem;
};

struct DeboningWeighing { qint64 id = 0; qint64 loteEntrada = 0; double data = 0; double peso = 0; };
struct InventoryCancellation { qint64 id = 0; qint64 loteEntrada = 0; double data = 0; };

struct Plant
{
    DemoOptions options;
    QVector<Company> companies;
    QVector<ProductionLine> lines;
    QVector<Lot> lots;
    QVector<Family> families;
    QVector<Group> groups;
    QVector<CommercialLine> commercialLines;
    QVector<Material> materials;
    QVector<Product> products;
    QVector<Warehouse> warehouses;
    QVector<ProductionOrder> orders;
    QVector<Place> places;
    QVector<Box> boxes;
    QVector<DeboningWeighing> deboning;
    QVector<InventoryCancellation> inventoryCancellations;

    // Codes of the companies the demo user may see.
    QList<int> visibleCompanies() const;
    const Product *product(int sequencial) const;
    const Lot *lot(int id) const;
    const ProductionOrder *order(int id) const;
    const ProductionLine *line(int id) const;
    const Material *material(int codigo) const;
};

Plant generatePlant(const DemoOptions &options);

// A 24-bit Windows bitmap (BMP file bytes) drawn in code: a colour band and
// a simple emblem, distinct per seed.
QByteArray drawLogo(int width, int height, quint32 seed);

// Who the database is created for. The passwords are stored hashed only;
// they come from the caller's settings.
struct Credentials
{
    QString user;
    QString password;
    QString rolePassword;    // of the role VELOR_USER
};

struct WriteOptions
{
    bool force = false;      // replace an existing folder
    // Called now and then with (done, total) rows; may be empty.
    std::function<void(qint64, qint64)> progress;
};

// Writes `plant` as a new database folder at `dir`, creating the user of
// `credentials` (who sees every visible company) and the role VELOR_USER.
// The folder is built beside `dir` and renamed into place at the end, so a
// failure leaves nothing behind. A creation that was killed leaves its
// hidden working folder; the next creation of the same `dir` removes it (and
// puts back a previous database caught between the two renames of a
// replacement). Throws ServerError when `dir` exists and force is off, when
// another process is creating the same `dir`, or when writing fails.
void createDatabase(const QString &dir, const Plant &plant, const Credentials &credentials,
                    const WriteOptions &options = {});

} // namespace romaneio::server
