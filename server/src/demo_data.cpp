// The demo plant. Everything here is a pure function of DemoOptions (but
// for the default first day, which follows the calendar): the
// random numbers come from a fixed-algorithm generator (not the standard
// library's distributions, whose results differ between libraries), so the
// same seed gives the same plant everywhere.

#include "romaneio/server/demo_data.h"

#include "romaneio/server/day_count.h"

#include <algorithm>
#include <cmath>

namespace romaneio::server {

namespace {

// splitmix64: small, fast and fully specified.
class Rng
{
public:
    // The multiplication wraps modulo 2^64, which is defined for unsigned values. The added
    // constant keeps a seed of 0 from starting at state 0.
    explicit Rng(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    // The state advances first and is then mixed into the result, so each call uses up exactly one
    // step. range, chance and pick each make one call, so adding, removing or reordering a draw
    // changes every value drawn after it.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Inclusive range.
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    // Compares a draw from 1 to 100 with percent: chance(5) is true for 1 to 5, chance(0) is never
    // true and chance(100) always is. A draw is used up whatever the percentage.
    bool chance(int percent) { return range(1, 100) <= percent; }
    template<typename T>
    const T &pick(const QVector<T> &v) { return v.at(range(0, int(v.size()) - 1)); }

private:
    quint64 m_state;
};

struct CompanySeed
{
    const char *razao;
    const char *fantasia;
    const char *cidade;
    const char *uf;
};

// Entry i belongs to company code i + 1. The names are UTF-8 and must be read with fromUtf8, since
// they hold accented letters.
const CompanySeed kCompanies[] = {
    {"Frigorífico Vale do Taquari Ltda", "Vale do Taquari", "Lajeado", "RS"},
    {"Frigorífico São João S.A.", "São João", "Chapecó", "SC"},
    {"Cooperativa Agroindustrial Três Fronteiras", "Três Fronteiras", "Medianeira", "PR"},
    {"Frigorífico Boi Gordo Ltda", "Boi Gordo", "Araguaína", "TO"},
    {"Carnes Pampa Exportação Ltda", "Pampa", "Bagé", "RS"},
    {"Frigorífico Serra Azul S.A.", "Serra Azul", "Rio Verde", "GO"},
};

// familia and grupo together must match a row in the plant's groups, because a group number is
// only unique within its family.
struct CutSeed
{
    const char *nome;
    int familia;
    int grupo;
    int pesoMin; // grams per box
    int pesoMax;
};

// The position is part of the data: entry i becomes product sequence i + 1, code 101 + i and
// material 5001 + i, and makeBox finds the weights again with kCuts[sequencial - 1]. Inserting a
// cut in the middle renumbers the products after it.
const CutSeed kCuts[] = {
    {"PICANHA BOVINA", 1, 1, 12000, 20000},  {"ALCATRA", 1, 1, 18000, 28000},
    {"CONTRA FILE", 1, 1, 18000, 28000},     {"FILE MIGNON", 1, 1, 14000, 22000},
    {"MAMINHA", 1, 1, 12000, 20000},         {"COXAO MOLE", 1, 1, 20000, 30000},
    {"COXAO DURO", 1, 1, 20000, 30000},      {"PATINHO", 1, 1, 18000, 28000},
    {"FRALDINHA", 1, 3, 12000, 20000},       {"COSTELA BOVINA", 1, 3, 20000, 30000},
    {"ACEM", 1, 2, 20000, 30000},            {"PALETA BOVINA", 1, 2, 20000, 30000},
    {"PEITO BOVINO", 1, 2, 18000, 28000},    {"MUSCULO DIANTEIRO", 1, 2, 18000, 28000},
    {"COSTELA SUINA", 2, 2, 15000, 25000},   {"LOMBO SUINO", 2, 2, 15000, 25000},
    {"CARRE SUINO", 2, 2, 15000, 25000},     {"PERNIL SUINO", 2, 1, 18000, 28000},
    {"PALETA SUINA", 2, 1, 18000, 28000},    {"BARRIGA SUINA", 2, 1, 15000, 25000},
    {"FIGADO BOVINO", 3, 1, 10000, 20000},   {"CORACAO BOVINO", 3, 1, 10000, 18000},
    {"LINGUA BOVINA", 3, 2, 10000, 18000},   {"RABADA", 3, 2, 10000, 18000},
};

const char *const kLotNames[] = {
    "Abate de Bovinos Nelore", "Abate de Bovinos Angus", "Abate de Suínos", "Desossa de Matrizes", "Novilhas Precoces",
};

// The case boxes' share of the random bulk, so a demo also shows shipped,
// requisitioned and cancelled boxes scattered through the days.
const BoxCase kRandomCases[] = {
    BoxCase::Shipped, BoxCase::Shipped, BoxCase::Requisitioned, BoxCase::CancelledLaterDay,
    BoxCase::CancelledSameDayDropped, BoxCase::NotProduction,
};

// Writes the low bytes of v in little-endian order, overwriting in place; the caller has already
// sized the array. For example, v = 310 (0x136) with bytes = 2 stores 0x36 and then 0x01.
void putLe(QByteArray &b, int offset, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[offset + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

// The names match the enumerators exactly. A value with no case of its own falls out of the switch
// and gives a null QString.
QString boxCaseName(BoxCase c)
{
    switch (c) {
    case BoxCase::Regular: return QStringLiteral("Regular");
    case BoxCase::Shipped: return QStringLiteral("Shipped");
    case BoxCase::Requisitioned: return QStringLiteral("Requisitioned");
    case BoxCase::CancelledLaterDay: return QStringLiteral("CancelledLaterDay");
    case BoxCase::CancelledSameDayDeboned: return QStringLiteral("CancelledSameDayDeboned");
    case BoxCase::CancelledInventory: return QStringLiteral("CancelledInventory");
    case BoxCase::CancelledSameDayDropped: return QStringLiteral("CancelledSameDayDropped");
    case BoxCase::NotCancelledWithDate: return QStringLiteral("NotCancelledWithDate");
    case BoxCase::NotProduction: return QStringLiteral("NotProduction");
    case BoxCase::WithoutOrder: return QStringLiteral("WithoutOrder");
    case BoxCase::OrderWithoutLine: return QStringLiteral("OrderWithoutLine");
    case BoxCase::SecondSequence: return QStringLiteral("SecondSequence");
    case BoxCase::DuplicateLotNumber: return QStringLiteral("DuplicateLotNumber");
    case BoxCase::HiddenCompany: return QStringLiteral("HiddenCompany");
    case BoxCase::WithPlace: return QStringLiteral("WithPlace");
    }
    return QString();
}

// Builds an uncompressed 24-bit BMP in memory: a 14-byte file header, a 40-byte info header, then
// the pixels. The result depends only on the size and the seed, so the same arguments give the
// same bytes.
QByteArray drawLogo(int width, int height, quint32 seed)
{
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets 16; a
    // width of 160 needs 480 and gets no padding.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int dataSize = rowBytes * height;
    // The zero fill matters: the header fields not written below (reserved, compression, palette
    // counts) must be 0 for this format, and so are the padding bytes at the end of each row.
    QByteArray b(54 + dataSize, '\0');
    b[0] = 'B';
    b[1] = 'M';
    putLe(b, 2, quint32(b.size()), 4);
    // The offset of the pixel data from the start of the file: 14 + 40 bytes of headers, with no
    // palette in between. The pixel loop uses the same 54.
    putLe(b, 10, 54, 4);
    putLe(b, 14, 40, 4);
    putLe(b, 18, quint32(width), 4);
    putLe(b, 22, quint32(height), 4); // positive: rows stored bottom-up
    putLe(b, 26, 1, 2);
    putLe(b, 28, 24, 2);
    putLe(b, 34, quint32(dataSize), 4);
    putLe(b, 38, 2835, 4); // 72 dpi
    putLe(b, 42, 2835, 4);

    // A generator of its own, so drawing a logo takes nothing from the sequence that generatePlant
    // draws from. Red starts from a higher range than green and blue, which keeps the colours on
    // the warm side.
    Rng rng(seed);
    const int r0 = rng.range(90, 200), g0 = rng.range(20, 90), b0 = rng.range(20, 90);
    // Both centre coordinates come from the height, which puts the emblem in a square at the left
    // end. For 160 x 64 the centre is (32, 32) and the radius 25, and the stripe covers the rows
    // with |dy| below 6.
    const int cx = height / 2, cy = height / 2, radius = height * 2 / 5;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A band shading from the company colour to white, and a round
            // emblem with a stripe at the left.
            int r = r0 + (255 - r0) * x / std::max(1, width - 1);
            // Linear blend for each channel: x = 0 gives the base colour and x = width - 1 gives
            // 255. The max keeps a width of 1 from dividing by zero.
            int g = g0 + (255 - g0) * x / std::max(1, width - 1);
            int bl = b0 + (255 - b0) * x / std::max(1, width - 1);
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy <= radius * radius) {
                r = 255;
                g = 250;
                bl = 235;
                if (std::abs(dy) < radius / 4)
                    r = r0, g = g0, bl = b0;
            }
            // Comes after the band and the emblem so that the dark border of three rows at the top
            // and bottom wins over both.
            if (y < 3 || y >= height - 3)
                r = g = bl = 40;
            // A pixel is stored as blue, green, red. The row step is rowBytes and not width * 3,
            // or rows with padding would come out skewed.
            const int o = 54 + y * rowBytes + x * 3;
            b[o] = char(bl);
            b[o + 1] = char(g);
            b[o + 2] = char(r);
        }
    }
    return b;
}

// Gives the codes in the order of companies. In a generated plant the last company is the one left
// out, so three companies give 1 and 2.
QList<int> Plant::visibleCompanies() const
{
    QList<int> out;
    for (const Company &c : companies)
        if (c.visivel)
            out << c.codigo;
    return out;
}

// Linear search that returns the first match, or nullptr when there is none. The pointer leads
// into the vector itself, so it holds only as long as that vector is neither changed nor
// destroyed.
template<typename T, typename K>
static const T *findBy(const QVector<T> &v, K T::*member, K key)
{
    for (const T &x : v)
        if (x.*member == key)
            return &x;
    return nullptr;
}

// Searches by the internal sequence and not by codigo, because two products share one codigo.
const Product *Plant::product(int sequencial) const { return findBy(products, &Product::sequencial, sequencial); }
// Searches by id, since numero does not identify a lot: two lots of the first company carry the
// same one.
const Lot *Plant::lot(int id) const { return findBy(lots, &Lot::id, id); }
const ProductionOrder *Plant::order(int id) const { return findBy(orders, &ProductionOrder::id, id); }
// Callers must expect nullptr: the order of the disabled line refers to a line id that no row has.
const ProductionLine *Plant::line(int id) const { return findBy(lines, &ProductionLine::id, id); }
const Material *Plant::material(int codigo) const { return findBy(materials, &Material::codigo, codigo); }

// Builds the master data first, then gathers it into pools per company, and last makes the boxes
// day by day from those pools. All random choices for the boxes come from one generator in this
// order, so the order of the steps is part of the result for a given seed.
Plant generatePlant(const DemoOptions &in)
{
    Plant p;
    p.options = in;
    // A reference into the plant, so the limits applied below and the chosen first day are stored
    // in p.options and the caller can read the values really used.
    DemoOptions &o = p.options;
    // The first company takes most of the case boxes and the last one is hidden, so at least two
    // are needed to keep these roles apart.
    o.companies = std::max(2, o.companies);
    o.days = std::max(1, o.days);
    o.boxesPerDay = std::max(0, o.boxesPerDay);
    o.boxesPerCase = std::max(1, o.boxesPerCase);
    // The default period ends today: with 10 days it starts 9 days ago.
    if (!o.firstDay.isValid())
        o.firstDay = QDate::currentDate().addDays(-(o.days - 1));
    Rng rng(o.seed);
    const double day0 = toDayCount(o.firstDay);

    // Companies: the first works by production place, the second has no logo,
    // the last is hidden from the demo user and has no parameter row.
    for (int i = 0; i < o.companies; ++i) {
        Company c;
        c.codigo = i + 1;
        const int n = int(sizeof kCompanies / sizeof kCompanies[0]);
        // Past the end of the table the names are made from the code, so the seventh company
        // becomes "Frigorífico Unidade 7 Ltda".
        if (i < n) {
            c.razaoSocial = QString::fromUtf8(kCompanies[i].razao);
            c.nomeFantasia = QString::fromUtf8(kCompanies[i].fantasia);
            c.cidade = QString::fromUtf8(kCompanies[i].cidade);
            c.uf = QString::fromUtf8(kCompanies[i].uf);
        } else {
            c.razaoSocial = QStringLiteral("Frigorífico Unidade %1 Ltda").arg(c.codigo);
            c.nomeFantasia = QStringLiteral("Unidade %1").arg(c.codigo);
            c.cidade = QStringLiteral("Lajeado");
            c.uf = QStringLiteral("RS");
        }
        // The company code is mixed into the seed so that companies of one plant get different
        // logo seeds.
        if (i != 1)
            c.logotipo = drawLogo(160, 64, o.seed ^ quint32(c.codigo * 7919));
        c.visivel = i != o.companies - 1;
        // Three states: 1 for the first company, 0 for the other visible ones, and unset for the
        // hidden one. Readers below use value_or(0), which treats unset as 0.
        if (i == 0)
            c.producaoPorLocal = 1;
        else if (c.visivel)
            c.producaoPorLocal = 0;
        p.companies << c;
    }

    // The order is tied to the family codes: makeBox takes line familia - 1, so beef, pork and
    // offal must stay in this order.
    const char *const lineNames[] = {"Desossa Bovinos", "Desossa Suínos", "Miúdos e Subprodutos"};
    const char *const placeNames[] = {"Sala de Cortes 1", "Sala de Cortes 2", "Túnel de Congelamento"};
    // These counters run on across all companies, so an id is unique in the whole plant and not
    // just within one company.
    int lineId = 0, placeId = 0, lotId = 0, orderId = 0;
    for (const Company &c : p.companies) {
        const int nLines = c.codigo == 1 ? 3 : 2;
        for (int k = 0; k < nLines; ++k)
            p.lines << ProductionLine{++lineId, c.codigo, QString::fromUtf8(lineNames[k])};
        if (c.producaoPorLocal.value_or(0) == 1)
            for (const char *name : placeNames)
                p.places << Place{++placeId, c.codigo, QString::fromUtf8(name)};
        // Numbers carry the company code: company 2 gets lots 201 to 204. The date given to each
        // lot is the day before the first production day.
        for (int k = 0; k < 4; ++k)
            p.lots << Lot{++lotId, c.codigo, 100 * c.codigo + k + 1, QString::fromUtf8(kLotNames[k]), day0 - 1};
        // The chilled room must come first and the frozen room second, because makeBox chooses
        // between them by position.
        p.warehouses << Warehouse{c.codigo * 100 + 1, c.codigo, QStringLiteral("Câmara de Resfriados")}
                     << Warehouse{c.codigo * 100 + 2, c.codigo, QStringLiteral("Câmara de Congelados")};
    }
    // Two lots of the first company under one number, told apart only by
    // their description.
    const Lot &firstLot = p.lots.first();
    const Lot twinLot{++lotId, firstLot.empresa, firstLot.numero, firstLot.descricao + QStringLiteral(" - Turno B"),
                      firstLot.dataAbate};
    p.lots << twinLot;

    for (const ProductionLine &l : p.lines) {
        // Each line gets two orders in a row, one dated on the first day and one with no date.
        // Braced initialisers are evaluated from left to right, so arg(orderId) already sees the
        // increased id: the first order is "OP 0001 - Desossa Bovinos".
        p.orders << ProductionOrder{++orderId, l.empresa, l.id,
                                    QStringLiteral("OP %1 - %2").arg(orderId, 4, 10, QLatin1Char('0')).arg(l.descricao),
                                    day0};
        p.orders << ProductionOrder{++orderId, l.empresa, l.id,
                                    QStringLiteral("OP %1 - %2 (contínua)").arg(orderId, 4, 10, QLatin1Char('0')).arg(l.descricao),
                                    std::nullopt};
    }
    // lineId is the highest line id by now, so lineId + 900 matches no line. With three companies
    // there are 7 lines and this order points to 907.
    const ProductionOrder lineless{++orderId, 1, lineId + 900,
                                   QStringLiteral("OP %1 - Linha Desativada").arg(orderId, 4, 10, QLatin1Char('0')),
                                   day0};
    p.orders << lineless;

    p.families << Family{1, QStringLiteral("Bovinos")} << Family{2, QStringLiteral("Suínos")}
               << Family{3, QStringLiteral("Miúdos")};
    // The key is the pair of family and group number; group 1 exists once in each family.
    p.groups << Group{1, 1, QStringLiteral("Traseiro")} << Group{1, 2, QStringLiteral("Dianteiro")}
             << Group{1, 3, QStringLiteral("Ponta de Agulha")} << Group{2, 1, QStringLiteral("Pernil e Paleta")}
             << Group{2, 2, QStringLiteral("Carré e Lombo")} << Group{3, 1, QStringLiteral("Vísceras")}
             << Group{3, 2, QStringLiteral("Cabeça e Cauda")};
    p.commercialLines << CommercialLine{1, QStringLiteral("1"), QStringLiteral("Resfriados")}
                      << CommercialLine{2, QStringLiteral("2"), QStringLiteral("Congelados")}
                      << CommercialLine{3, QStringLiteral("3"), QStringLiteral("Exportação")};
    const int nCuts = int(sizeof kCuts / sizeof kCuts[0]);
    // The commercial line cycles through 1, 2, 3 with i, so the first cut is chilled, the second
    // frozen, the third export and the fourth chilled again.
    for (int i = 0; i < nCuts; ++i) {
        const QString nome = QString::fromLatin1(kCuts[i].nome);
        p.materials << Material{5001 + i, nome, kCuts[i].familia, kCuts[i].grupo};
        p.products << Product{i + 1, 101 + i, nome, 5001 + i, i % 3 + 1};
    }
    // The export version of the first cut: same code and description, its
    // own internal sequence.
    const Product &firstProduct = p.products.first();
    const Product twinProduct{nCuts + 1, firstProduct.codigo, firstProduct.descricao, firstProduct.material, 3};
    p.products << twinProduct;

    // Leaves out the twin lot, so a random pick cannot land on it and it stays reserved for the
    // DuplicateLotNumber boxes.
    auto lotsOf = [&](int empresa) {
        QVector<Lot> v;
        for (const Lot &l : p.lots)
            if (l.empresa == empresa && l.id != twinLot.id)
                v << l;
        return v;
    };
    // Leaves out the order without a line; it reaches a box only through the OrderWithoutLine
    // case.
    auto ordersOf = [&](int empresa) {
        QVector<ProductionOrder> v;
        for (const ProductionOrder &x : p.orders)
            if (x.empresa == empresa && x.id != lineless.id)
                v << x;
        return v;
    };
    auto placesOf = [&](int empresa) {
        QVector<Place> v;
        for (const Place &x : p.places)
            if (x.empresa == empresa)
                v << x;
        return v;
    };
    auto warehousesOf = [&](int empresa) {
        QVector<Warehouse> v;
        for (const Warehouse &x : p.warehouses)
            if (x.empresa == empresa)
                v << x;
        return v;
    };
    struct CompanyPools
    {
        QVector<Lot> lots;
        QVector<ProductionOrder> orders;
        QVector<Place> places;
        QVector<Warehouse> warehouses;
        QVector<QVector<ProductionOrder>> ordersByLine; // in the order of the company's lines
    };
    // Filled in the order of p.companies, so one index serves both lists; makeBox relies on that.
    QVector<CompanyPools> pools;
    for (const Company &c : p.companies) {
        CompanyPools pool{lotsOf(c.codigo), ordersOf(c.codigo), placesOf(c.codigo), warehousesOf(c.codigo), {}};
        for (const ProductionLine &l : p.lines) {
            if (l.empresa != c.codigo)
                continue;
            QVector<ProductionOrder> ofLine;
            for (const ProductionOrder &x : pool.orders)
                if (x.linhaProducao == l.id)
                    ofLine << x;
            // Empty lists are not added, so the modulo by lineOrders.size() in makeBox cannot
            // divide by zero.
            if (!ofLine.isEmpty())
                pool.ordersByLine << ofLine;
        }
        pools << pool;
    }
    // Drops the export twin, which was appended last. Its sequence is one past the end of kCuts,
    // so makeBox would read outside the table if it could be picked.
    QVector<Product> regularProducts = p.products;
    regularProducts.removeLast();

    qint64 boxId = 0;
    qint64 debId = 0;
    qint64 invId = 0;
    // companyIndex is a position in p.companies, not a company code. day must be a whole day
    // count, and latestHour is the last hour a label may have, so it must be at least 5.
    auto makeBox = [&](int companyIndex, double day, bool withPlace, int latestHour) {
        const Company &c = p.companies.at(companyIndex);
        const CompanyPools &pool = pools.at(companyIndex);
        const Product &prod = rng.pick(regularProducts);
        const CutSeed &cut = kCuts[prod.sequencial - 1];
        Box b;
        b.id = ++boxId;
        b.empresa = c.codigo;
        b.lote = rng.pick(pool.lots).id;
        b.sequencialProduto = prod.sequencial;
        // A cut is packed on the line of its family (offal on the beef line
        // where a company has no offal line), under one of that line's two
        // orders, which take turns by day and cut; chilled cuts go to the
        // first room, frozen and export cuts to the second.
        const int family = cut.familia;
        // A beef cut takes index 0 and a pork cut index 1. Offal wants index 2, which exists only
        // for the first company; elsewhere it falls back to index 0.
        const auto &lineOrders =
            pool.ordersByLine.at(family - 1 < pool.ordersByLine.size() ? family - 1 : 0);
        // Day 45000 with sequence 1 gives 45001 % 2 = 1, the undated order; on the next day the
        // same cut gets index 0, the dated one.
        b.tabelaPcp = lineOrders.at((qint64(day) + prod.sequencial) % lineOrders.size()).id;
        b.almoxarifado = pool.warehouses.at(prod.sequencialLinha == 1 || pool.warehouses.size() < 2 ? 0 : 1).codigo;
        // Without places, or without withPlace, localProducao stays unset and no random number is
        // drawn.
        if (withPlace && !pool.places.isEmpty())
            b.localProducao = rng.pick(pool.places).id;
        b.dataProducao = day;
        // Seconds since midnight turned into a fraction of a day: with latestHour 22 the label
        // falls between 05:00 and 22:00 inclusive.
        b.dataEtiqueta = day + rng.range(5 * 3600, latestHour * 3600) / 86400.0;
        b.peso = rng.range(cut.pesoMin, cut.pesoMax) / 1000.0;
        b.quantidade = rng.range(1, 40);
        return b;
    };
    // Same day as the label, a little later; labels of case boxes end by
    // 19:00, so this never crosses midnight.
    auto sameDayLater = [&](const Box &b) { return b.dataEtiqueta + rng.range(600, 4 * 3600) / 86400.0; };
    // Besides changing the box, two of the cases append a row to another list of the plant, so it
    // must run only once for a box, and after makeBox has given the box its id.
    auto applyCase = [&](Box &b, BoxCase caso) {
        b.caso = caso;
        switch (caso) {
        case BoxCase::Shipped: b.expedido = 1; break;
        // Adding the box id gives each requisitioned box an item number of its own.
        case BoxCase::Requisitioned: b.requisicaoItem = 700000 + b.id; break;
        case BoxCase::CancelledLaterDay:
            b.cancelado = 1;
            // Between 07:00 and 18:00 on the day after production. For a box of the last day this
            // lies past the generated period.
            b.dataCancelamento = b.dataProducao + 1 + rng.range(7 * 3600, 18 * 3600) / 86400.0;
            break;
        case BoxCase::CancelledSameDayDeboned:
            b.cancelado = 1;
            b.dataCancelamento = sameDayLater(b);
            // The weighing repeats the cancellation time and the weight of the box, and points
            // back to it by id, so the two records agree exactly.
            p.deboning << DeboningWeighing{++debId, b.id, *b.dataCancelamento, b.peso};
            break;
        case BoxCase::CancelledInventory:
            b.cancelado = 1;
            b.dataCancelamento = sameDayLater(b);
            p.inventoryCancellations << InventoryCancellation{++invId, b.id, *b.dataCancelamento};
            break;
        // Sets the same fields as the deboning and inventory cases but adds no row elsewhere; that
        // missing row is the only thing, besides caso, that tells them apart.
        case BoxCase::CancelledSameDayDropped:
            b.cancelado = 1;
            b.dataCancelamento = sameDayLater(b);
            break;
        case BoxCase::NotCancelledWithDate: b.dataCancelamento = sameDayLater(b); break;
        case BoxCase::NotProduction: b.producao = 0; break;
        case BoxCase::WithoutOrder: b.tabelaPcp.reset(); break;
        case BoxCase::OrderWithoutLine: b.tabelaPcp = lineless.id; break;
        // The remaining cases differ in what was chosen before this call, such as the company or
        // the place, so only caso is recorded here.
        default: break;
        }
    };

    // The position matters: it decides the day on which a case starts. Moving an entry moves its
    // boxes to other days and changes the random sequence.
    const BoxCase allCases[] = {
        BoxCase::Shipped,          BoxCase::Requisitioned,      BoxCase::CancelledLaterDay,
        BoxCase::CancelledSameDayDeboned, BoxCase::CancelledInventory, BoxCase::CancelledSameDayDropped,
        BoxCase::NotCancelledWithDate, BoxCase::NotProduction,   BoxCase::WithoutOrder,
        BoxCase::OrderWithoutLine, BoxCase::SecondSequence,     BoxCase::DuplicateLotNumber,
        BoxCase::HiddenCompany,    BoxCase::WithPlace,
    };
    const int nCases = int(sizeof allCases / sizeof allCases[0]);
    // The extra box per case covers the pair cases, which make two boxes even when boxesPerCase is
    // 1.
    p.boxes.reserve(o.days * o.boxesPerDay + nCases * (o.boxesPerCase + 1));

    // Days form the outer loop, so box ids rise together with the production day, and within a day
    // the bulk comes before the case boxes.
    for (int d = 0; d < o.days; ++d) {
        const double day = day0 + d;
        for (int i = 0; i < o.boxesPerDay; ++i) {
            // Half of the production is the first company's.
            const int ci = rng.chance(50) ? 0 : rng.range(0, o.companies - 1);
            // The second draw happens only for a company that works by place, because && stops
            // early. About 80 in 100 of that company's bulk boxes then get a place.
            const bool byPlace = p.companies.at(ci).producaoPorLocal.value_or(0) == 1 && rng.chance(80);
            Box b = makeBox(ci, day, byPlace, 22);
            // A sameDayLater cancellation comes at most 4 hours after the label, so a label held
            // at 19:00 is cancelled by 23:00 at the latest.
            if (b.dataEtiqueta - day > 19.0 / 24) // keep room for a same-day cancellation
                b.dataEtiqueta = day + 19.0 / 24;
            // About 5 in 100 bulk boxes become a case box. Shipped stands twice among the six
            // entries, so it comes up in a third of them.
            if (rng.chance(5))
                applyCase(b, kRandomCases[rng.range(0, int(sizeof kRandomCases / sizeof kRandomCases[0]) - 1)]);
            p.boxes << b;
        }
        for (int k = 0; k < nCases; ++k) {
            const BoxCase caso = allCases[k];
            const bool pairCase = caso == BoxCase::SecondSequence || caso == BoxCase::DuplicateLotNumber;
            // A pair needs both members, so boxesPerCase = 1 still makes two boxes here.
            const int count = pairCase ? std::max(2, o.boxesPerCase) : o.boxesPerCase;
            for (int j = 0; j < count; ++j) {
                // Pairs stay on one day; the others spread over the days.
                const int caseDay = pairCase ? k % o.days : (k + j) % o.days;
                // Every j is visited on each day but matches exactly one, so count boxes are made
                // in total. With 3 days, k = 2 puts j = 0, 1, 2 on days 2, 0, 1, while a pair with
                // k = 10 stays whole on day 1.
                if (caseDay != d)
                    continue;
                const int ci = caso == BoxCase::HiddenCompany ? o.companies - 1 : 0;
                // The 19:00 limit is passed in directly, so no later cut of the label time is
                // needed. Only WithPlace asks for a place.
                Box b = makeBox(ci, day, caso == BoxCase::WithPlace, 19);
                if (pairCase) {
                    // Both members on one lot of the first company (or on
                    // the two lots of one number), one product, one order.
                    b.lote = caso == BoxCase::DuplicateLotNumber ? (j % 2 ? twinLot.id : firstLot.id) : firstLot.id;
                    b.sequencialProduto = caso == BoxCase::SecondSequence
                                              ? (j % 2 ? twinProduct.sequencial : firstProduct.sequencial)
                                              : firstProduct.sequencial;
                    // Replaces the order makeBox chose, which depends on the randomly picked cut
                    // and could differ between the two boxes.
                    b.tabelaPcp = pools.first().orders.first().id;
                }
                // Has to come before the append, which stores a copy: changes made to b afterwards
                // would not reach the plant.
                applyCase(b, caso);
                p.boxes << b;
            }
        }
    }
    return p;
}

} // namespace romaneio::server
