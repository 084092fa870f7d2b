// The demo plant: the same options give the same plant, every case the
// packing list's rules tell apart is present, and the written folder holds
// exactly the plant.

#include "bitmap_file.h"
#include "fixture.h"
#include "sql_helpers.h"

#include "romaneio/server/day_count.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>

using namespace romaneio;
using romaneio::test::Fixture;
using server::BoxCase;

namespace {

// Position matters here: box i of one plant is compared with box i of the other, so the same boxes
// in another order count as different. The doubles are compared exactly, because a repeated
// generation has to give identical values, not merely close ones.
bool sameBoxes(const QVector<server::Box> &a, const QVector<server::Box> &b)
{
    // The sizes must match before the loop, which indexes b with positions taken from a.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const server::Box &x = a.at(i), &y = b.at(i);
        if (x.id != y.id || x.caso != y.caso || x.lote != y.lote || x.sequencialProduto != y.sequencialProduto
            || x.peso != y.peso || x.quantidade != y.quantidade || x.dataEtiqueta != y.dataEtiqueta
            || x.tabelaPcp != y.tabelaPcp || x.localProducao != y.localProducao || x.dataCancelamento != y.dataCancelamento)
            return false;
    }
    return true;
}

// Copies the matching boxes in plant order. A case with no boxes gives an empty vector, so callers
// must check before using first() outside a loop over the result.
QVector<server::Box> boxesOf(const server::Plant &p, BoxCase c)
{
    QVector<server::Box> out;
    for (const server::Box &b : p.boxes)
        if (b.caso == c)
            out << b;
    return out;
}

// One day of a couple of boxes: enough for what the writer does with a folder.
server::Plant tinyPlant()
{
    // Starting from the fixture's options keeps its other settings, so this plant differs from the
    // shared one just in its size.
    server::DemoOptions o = Fixture::options();
    o.days = 1;
    o.boxesPerDay = 2;
    o.boxesPerCase = 1;
    return server::generatePlant(o);
}

// The first two values are the user and password that the login checks below use again. The forced
// replacement changes the user alone, which lets a login tell the new database from the old one.
server::Credentials credentials()
{
    return {QStringLiteral("demo"), QStringLiteral("senha"), QStringLiteral("papel")};
}

} // namespace

TEST(DemoPlant, SameOptionsGiveTheSamePlant)
{
    // The generator runs twice from one unchanged options object, so any difference would have to
    // come from state outside the options.
    const server::DemoOptions o = Fixture::options();
    const server::Plant a = server::generatePlant(o);
    const server::Plant b = server::generatePlant(o);
    EXPECT_TRUE(sameBoxes(a.boxes, b.boxes));
    ASSERT_EQ(a.companies.size(), b.companies.size());
    EXPECT_EQ(a.companies.first().logotipo, b.companies.first().logotipo);
    EXPECT_EQ(a.deboning.size(), b.deboning.size());

    // A seed one higher must change at least one compared box field. Without this check, a
    // generator that ignored its seed would still pass the comparisons above.
    server::DemoOptions other = o;
    other.seed += 1;
    EXPECT_FALSE(sameBoxes(a.boxes, server::generatePlant(other).boxes));
}

TEST(DemoPlant, SizesFollowTheOptions)
{
    // Default options are used instead of the fixture's, so that the first day stays unset and the
    // last checks can see how the generator fills it in.
    server::DemoOptions o;
    o.days = 4;
    o.boxesPerDay = 25;
    o.companies = 4;
    o.boxesPerCase = 3;
    const server::Plant p = server::generatePlant(o);
    EXPECT_EQ(p.companies.size(), 4);
    EXPECT_EQ(boxesOf(p, BoxCase::WithPlace).size(), 3);
    // Counts boxes of the six cases listed in the loop. The check is a minimum: 4 days of 25 boxes
    // need at least 100, and a few more boxes of these cases do no harm.
    int random = 0;
    // A set of doubles can count days because production days are whole numbers, as the next test
    // checks. With a time of day in them, two boxes of one day would count as two days.
    QSet<double> days;
    for (const server::Box &b : p.boxes) {
        days.insert(b.dataProducao);
        if (b.caso == BoxCase::Regular || b.caso == BoxCase::Shipped || b.caso == BoxCase::Requisitioned
            || b.caso == BoxCase::CancelledLaterDay || b.caso == BoxCase::CancelledSameDayDropped
            || b.caso == BoxCase::NotProduction)
            ++random;
    }
    EXPECT_GE(random, 4 * 25);
    EXPECT_EQ(days.size(), 4);
    // Without a first day the plant ends today.
    EXPECT_EQ(p.options.firstDay, QDate::currentDate().addDays(-3));
    // The first day is read from the plant's own options, where the generator has filled it in,
    // since o still has none. Four days ending today begin three days back, and the earliest box
    // must fall on that day.
    EXPECT_EQ(*std::min_element(days.begin(), days.end()), server::toDayCount(p.options.firstDay));
}

TEST(DemoPlant, EveryCaseIsPresentAsDescribed)
{
    const server::Plant &p = Fixture::instance().plant();
    // Despite its name, loteEntrada in these records holds a box id, not the id in the box's lote
    // field. That is why both lookups are called with b.id.
    auto isDeboned = [&](qint64 id) {
        return std::any_of(p.deboning.begin(), p.deboning.end(), [&](const auto &w) { return w.loteEntrada == id; });
    };
    auto isInventoried = [&](qint64 id) {
        return std::any_of(p.inventoryCancellations.begin(), p.inventoryCancellations.end(),
                           [&](const auto &c) { return c.loteEntrada == id; });
    };
    // Walks the enumerators by integer value, so it relies on the cases lying without gaps between
    // these two. A case added outside that range would not be checked for presence here.
    for (int c = int(BoxCase::Shipped); c <= int(BoxCase::WithPlace); ++c)
        EXPECT_FALSE(boxesOf(p, BoxCase(c)).isEmpty()) << server::boxCaseName(BoxCase(c)).toStdString();

    for (const server::Box &b : p.boxes) {
        const std::string name = server::boxCaseName(b.caso).toStdString();
        // The first operand guards the dereference, so a box with no cancellation date gives
        // false. Flooring drops the time of day: a cancellation at 46083.75 of a box produced on
        // 46083 counts as the same day.
        const bool sameDayCancel = b.dataCancelamento && std::floor(*b.dataCancelamento) == b.dataProducao;
        // Production day at midnight, label later the same day.
        EXPECT_EQ(b.dataProducao, std::floor(b.dataProducao));
        // Flooring the label time must give the production day back, so a label printed after
        // midnight would fail.
        EXPECT_EQ(std::floor(b.dataEtiqueta), b.dataProducao) << name;
        // Weights in grams.
        EXPECT_NEAR(b.peso * 1000, std::round(b.peso * 1000), 1e-6);
        // Each branch checks the flags that set its case apart. SecondSequence and
        // DuplicateLotNumber go to the default branch because they are properties of a group of
        // boxes, checked after the loop.
        switch (b.caso) {
        case BoxCase::Regular:
            EXPECT_FALSE(b.dataCancelamento);
            EXPECT_EQ(b.cancelado, 0);
            EXPECT_EQ(b.expedido, 0);
            EXPECT_FALSE(b.requisicaoItem);
            EXPECT_EQ(b.producao, 1);
            break;
        case BoxCase::Shipped: EXPECT_EQ(b.expedido, 1); break;
        case BoxCase::Requisitioned: EXPECT_TRUE(b.requisicaoItem); break;
        case BoxCase::CancelledLaterDay:
            EXPECT_EQ(b.cancelado, 1);
            // ASSERT is needed here because the next line dereferences the optional; a missing
            // date ends the test instead of reading an empty value.
            ASSERT_TRUE(b.dataCancelamento);
            EXPECT_GT(std::floor(*b.dataCancelamento), b.dataProducao);
            break;
        // The box must be in the deboning records and not among the inventory cancellations. With
        // both, the packing list query would keep it for either reason, and a mistake in one of
        // its EXISTS conditions could go unseen.
        case BoxCase::CancelledSameDayDeboned:
            EXPECT_EQ(b.cancelado, 1);
            EXPECT_TRUE(sameDayCancel);
            EXPECT_TRUE(isDeboned(b.id));
            EXPECT_FALSE(isInventoried(b.id));
            break;
        case BoxCase::CancelledInventory:
            EXPECT_EQ(b.cancelado, 1);
            EXPECT_TRUE(sameDayCancel);
            EXPECT_TRUE(isInventoried(b.id));
            EXPECT_FALSE(isDeboned(b.id));
            break;
        // Same flag and same day as the two cases above. What makes this box drop out of the list
        // is the absence of a record in both tables.
        case BoxCase::CancelledSameDayDropped:
            EXPECT_EQ(b.cancelado, 1);
            EXPECT_TRUE(sameDayCancel);
            EXPECT_FALSE(isDeboned(b.id) || isInventoried(b.id));
            break;
        // A same-day cancellation date with the flag at 0. In the query below, such a box fails
        // the date conditions and also the CANCELADO = 1 conditions, so it must not be listed.
        case BoxCase::NotCancelledWithDate:
            EXPECT_EQ(b.cancelado, 0);
            EXPECT_TRUE(sameDayCancel);
            break;
        case BoxCase::NotProduction: EXPECT_EQ(b.producao, 0); break;
        case BoxCase::WithoutOrder: EXPECT_FALSE(b.tabelaPcp); break;
        // The box has an order and the order is found, but the production line that order names is
        // not. This differs from WithoutOrder, where the box holds no order id at all.
        case BoxCase::OrderWithoutLine:
            ASSERT_TRUE(b.tabelaPcp);
            EXPECT_EQ(p.line(p.order(*b.tabelaPcp)->linhaProducao), nullptr);
            break;
        // The box and its lot must name the same company, so that hiding the company hides both
        // consistently.
        case BoxCase::HiddenCompany: {
            const auto visible = p.visibleCompanies();
            EXPECT_FALSE(visible.contains(b.empresa));
            EXPECT_EQ(p.lot(b.lote)->empresa, b.empresa);
            break;
        }
        case BoxCase::WithPlace: EXPECT_TRUE(b.localProducao); break;
        default: break;
        }
    }

    // Two sequences of one product code and description, both on one day and lot.
    const auto seconds = boxesOf(p, BoxCase::SecondSequence);
    // Collects the distinct sequences. Calling first() inside the loop is fine even with no boxes,
    // because the body then never runs, and the size check afterwards reports the failure.
    QSet<int> sequences;
    for (const server::Box &b : seconds) {
        sequences.insert(b.sequencialProduto);
        EXPECT_EQ(b.dataProducao, seconds.first().dataProducao);
        EXPECT_EQ(b.lote, seconds.first().lote);
    }
    // Exactly two are required before indexing 0 and 1. The order of values() is unspecified,
    // which does not matter since the comparisons below are symmetric.
    ASSERT_EQ(sequences.size(), 2);
    const auto seqs = sequences.values();
    EXPECT_EQ(p.product(seqs[0])->codigo, p.product(seqs[1])->codigo);
    EXPECT_EQ(p.product(seqs[0])->descricao, p.product(seqs[1])->descricao);

    // Two lots of one number with different descriptions, on one date.
    const auto twins = boxesOf(p, BoxCase::DuplicateLotNumber);
    QSet<int> lotIds;
    for (const server::Box &b : twins) {
        lotIds.insert(b.lote);
        EXPECT_EQ(b.dataProducao, twins.first().dataProducao);
    }
    // Two different lot ids must share one number, so code that groups boxes by lot number alone
    // would merge them. The size check must come before the indexing below.
    ASSERT_EQ(lotIds.size(), 2);
    const auto ids = lotIds.values();
    EXPECT_EQ(p.lot(ids[0])->numero, p.lot(ids[1])->numero);
    EXPECT_NE(p.lot(ids[0])->descricao, p.lot(ids[1])->descricao);
}

TEST(DemoPlant, CompaniesCoverTheHeaderCases)
{
    // The checks go by position: the first, second and last companies carry the special traits.
    // Reordering the generated companies breaks this test even if every trait is still present.
    const server::Plant &p = Fixture::instance().plant();
    // An accented lower-case name, a company with no logo, one by place, one
    // without a parameter row, one hidden.
    EXPECT_TRUE(p.companies.first().razaoSocial.contains(QStringLiteral("í")));
    EXPECT_TRUE(p.companies.at(1).logotipo.isEmpty());
    // The fallback of -1 separates a missing value from a real 0 or 1, so an absent setting fails
    // here instead of passing for "not by place".
    EXPECT_EQ(p.companies.first().producaoPorLocal.value_or(-1), 1);
    EXPECT_EQ(p.companies.at(1).producaoPorLocal.value_or(-1), 0);
    EXPECT_FALSE(p.companies.last().producaoPorLocal);
    EXPECT_FALSE(p.companies.last().visivel);

    EXPECT_EQ(test::bmpSize(p.companies.first().logotipo), QSize(160, 64));
}

TEST(DemoDatabase, HoldsExactlyThePlant)
{
    const Fixture &f = Fixture::instance();
    const server::Plant &p = f.plant();
    auto db = f.connect();
    // Expected totals are computed from the plant in memory. Comparing sums as well as row counts
    // catches values altered or swapped for others while the number of rows stays right.
    double weight = 0;
    qint64 pieces = 0;
    for (const server::Box &b : p.boxes) {
        weight += b.peso;
        pieces += b.quantidade;
    }
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM VELOR_PCP.LOTE_ENTRADA")), QString::number(p.boxes.size()));
    // The sum of weights needs a tolerance because adding doubles in another order can change the
    // last digits. The piece count is an integer sum and is compared exactly.
    EXPECT_NEAR(test::run(db.get(), QStringLiteral("SELECT SUM(PESO) FROM VELOR_PCP.LOTE_ENTRADA")).value.toDouble(), weight, 1e-6);
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT SUM(QUANTIDADE) FROM VELOR_PCP.LOTE_ENTRADA")), QString::number(pieces));
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM VELOR_PEC.PESAGEM_DESOSSA")), QString::number(p.deboning.size()));
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM VELOR_PCP.INVENTARIO_CANCELADAS")),
              QString::number(p.inventoryCancellations.size()));
    // The second company's empty logo must be stored as NULL, not as a zero-length value, which IS
    // NULL would not count.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM VELOR_FIS.EMPRESA WHERE LOGOTIPO IS NULL")), QStringLiteral("1"));
    // One less than the number of companies, because one of them has no parameter row; in the
    // plant it is the last, whose producaoPorLocal is empty.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM VELOR_PCP.PARAMETROS")), QString::number(p.companies.size() - 1));
    // Every box of a case keeps its flags once written.
    for (const server::Box &b : boxesOf(p, BoxCase::CancelledSameDayDeboned)) {
        EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM VELOR_PCP.LOTE_ENTRADA T WHERE T.ID_LOTE_ENTRADA = ? "
                                                      "AND T.CANCELADO = 1 AND TRUNC(T.DATA_CANCELAMENTO) = T.DATA_PRODUCAO "
                                                      "AND EXISTS (SELECT 1 FROM VELOR_PEC.PESAGEM_DESOSSA P WHERE P.ID_LOTE_ENTRADA = T.ID_LOTE_ENTRADA)"),
                             {b.id}),
                  QStringLiteral("1"));
    }
    // Weights read back exactly as generated.
    const server::Box &first = p.boxes.first();
    // Exact equality is intended here: SQLite stores a REAL as an 8-byte double, so a single
    // weight comes back bit for bit, unlike the sum above.
    EXPECT_EQ(test::run(db.get(), QStringLiteral("SELECT PESO FROM VELOR_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = ?"), {first.id})
                  .value.toDouble(),
              first.peso);
}

TEST(DemoDatabase, CreationRefusesToClobber)
{
    // The steps build on each other: a first creation, two refusals, a forced replacement, then a
    // forced refusal. Each needs the folder contents that the previous ones left.
    QTemporaryDir parent;
    const QString dir = QDir(parent.path()).filePath(QStringLiteral("banco"));
    const server::Plant plant = tinyPlant();
    server::createDatabase(dir, plant, credentials());
    EXPECT_TRUE(server::isDatabaseFolder(dir));
    // No temporary folders are left beside it.
    EXPECT_EQ(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("banco")});

    EXPECT_THROW(server::createDatabase(dir, plant, credentials()), server::ServerError);
    // A trailing slash must not make the same folder look like a new path.
    EXPECT_THROW(server::createDatabase(dir + QLatin1Char('/'), plant, credentials()), server::ServerError);
    // Forced, a database folder is replaced: the new user logs in.
    server::Credentials other = credentials();
    other.user = QStringLiteral("outro");
    // The braces turn force on and leave the progress callback empty.
    server::createDatabase(dir + QLatin1Char('/'), plant, other, {true, {}});
    EXPECT_NO_THROW(server::connect(dir, {QStringLiteral("outro"), QStringLiteral("senha")}));
    // The old user must be rejected. If the forced run had added to the existing database instead
    // of replacing it, both logins would work.
    EXPECT_THROW(server::connect(dir, {QStringLiteral("demo"), QStringLiteral("senha")}), server::ServerError);
    EXPECT_EQ(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("banco")});

    // Even forced, a folder with other files is left alone.
    const QString docs = QDir(parent.path()).filePath(QStringLiteral("documentos"));
    // This folder exists but holds no database, so force does not apply to it.
    QDir().mkpath(docs);
    QFile keep(QDir(docs).filePath(QStringLiteral("importante.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("x");
    keep.close();
    EXPECT_THROW(server::createDatabase(docs, plant, credentials(), {true, {}}), server::ServerError);
    // The exception alone would not show that the folder was untouched, since the file could have
    // been deleted before the throw.
    EXPECT_TRUE(QFile::exists(QDir(docs).filePath(QStringLiteral("importante.txt"))));
}

TEST(DemoDatabase, CasesFallOnTheRightSideOfThePackingListRules)
{
    // The box conditions of the packing list, as the server runs them, keep
    // exactly the boxes whose case says they count.
    const Fixture &f = Fixture::instance();
    const server::Plant &p = f.plant();
    auto db = f.connect();
    // The inner join on LP follows the left join on TP and compares TP's line id, so a box without
    // an order has NULL there and is dropped, as is one whose line is missing. On dates, a box
    // produced on 46083 and cancelled at 46084.1 stays, because 46084 is later; cancelled at
    // 46083.75 it needs a deboning or inventory record.
    const QString sql = QStringLiteral(
        "SELECT T.ID_LOTE_ENTRADA FROM VELOR_PCP.LOTE_ENTRADA T "
        "JOIN VELOR_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = T.ID_PARAMETRO_LOTE "
        "JOIN VELOR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO "
        "JOIN VELOR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL "
        "JOIN VELOR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO "
        "JOIN VELOR_VEN.LINHA L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA "
        "LEFT JOIN VELOR_PCP.TABELA_PCP TP ON TP.ID_TABELA_PCP = T.ID_TABELA_PCP "
        "JOIN VELOR_PCP.LINHA_PRODUCAO LP ON TP.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO "
        "WHERE T.PRODUCAO = 1 "
        "AND (T.DATA_CANCELAMENTO IS NULL OR TRUNC(T.DATA_CANCELAMENTO) > T.DATA_PRODUCAO "
        "  OR (T.CANCELADO = 1 AND EXISTS (SELECT 1 FROM VELOR_PEC.PESAGEM_DESOSSA D WHERE D.ID_LOTE_ENTRADA = T.ID_LOTE_ENTRADA)) "
        "  OR (T.CANCELADO = 1 AND EXISTS (SELECT 1 FROM VELOR_PCP.INVENTARIO_CANCELADAS I WHERE I.ID_LOTE_ENTRADA = T.ID_LOTE_ENTRADA))) "
        "AND T.DATA_PRODUCAO BETWEEN TRUNC(?) AND TRUNC(?) + 0.99999 "
        "AND LP.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM VELOR.EMPRESAS_PERMITIDAS)");
    const double first = server::toDayCount(p.options.firstDay);
    // The range includes both ends, hence the minus one: four days from 46083 end on 46086.
    const double last = first + p.options.days - 1;
    QSet<qint64> got;
    sqlite3_stmt *s = nullptr;
    // A statement that fails to prepare ends the test here, before any binding, with SQLite's
    // message in the output.
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), sql.toUtf8().constData(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
    // Afternoon times: TRUNC must bring them back to the first and last day.
    sqlite3_bind_double(s, 1, first + 0.6);
    // With days 46083 to 46086, the bounds are bound as 46083.6 and 46086.6. If the lower one were
    // not truncated, boxes of the first day, stored at midnight as 46083, would be lost.
    sqlite3_bind_double(s, 2, last + 0.6);
    while (sqlite3_step(s) == SQLITE_ROW)
        got.insert(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);

    const QList<int> visible = p.visibleCompanies();
    for (const server::Box &b : p.boxes) {
        // The expectation starts from the visibility of the box's company, and the switch then
        // turns off the cases that the rules exclude. Cases in the default branch keep the
        // starting value.
        bool counts = visible.contains(b.empresa);
        switch (b.caso) {
        case BoxCase::CancelledSameDayDropped:
        case BoxCase::NotCancelledWithDate:
        case BoxCase::NotProduction:
        case BoxCase::WithoutOrder:
        case BoxCase::OrderWithoutLine:
        case BoxCase::HiddenCompany: counts = false; break;
        default: break;
        }
        // Comparing both ways catches boxes wrongly dropped as well as boxes wrongly kept.
        EXPECT_EQ(got.contains(b.id), counts) << "box " << b.id << " " << server::boxCaseName(b.caso).toStdString();
    }
}

TEST(DemoDatabase, AFailedWriteLeavesNothingBehind)
{
    QTemporaryDir parent;
    const QString dir = QDir(parent.path()).filePath(QStringLiteral("banco"));
    server::DemoOptions o = Fixture::options();
    o.days = 1;
    o.boxesPerDay = 3;
    server::Plant plant = server::generatePlant(o);
    plant.boxes.first().lote = 999999; // a lot that does not exist

    // Starting at -1 separates a callback that never ran from one that reported zero.
    qint64 lastDone = -1, lastTotal = -1;
    server::WriteOptions w;
    // The lambda holds references to the two counters, so it must not be called after they go out
    // of scope. The same options serve both the failing and the mended creation.
    w.progress = [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
    };
    EXPECT_THROW(server::createDatabase(dir, plant, credentials(), w), server::ServerError);
    // The listing includes hidden entries, so neither the target nor a dot-named working folder
    // may remain.
    EXPECT_TRUE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // The same plant, mended, is written and reports its progress to the end.
    plant.boxes.first().lote = plant.lots.first().id;
    // Writing to the same path also shows that the failed attempt left nothing that blocks a later
    // one.
    server::createDatabase(dir, plant, credentials(), w);
    EXPECT_TRUE(server::isDatabaseFolder(dir));
    // The total is counted in boxes, not in rows of all tables, and the last report must reach it.
    EXPECT_EQ(lastTotal, plant.boxes.size());
    EXPECT_EQ(lastDone, lastTotal);
}

namespace {

// Runs a creation of dir in a child process that is killed with SIGKILL once
// the rows are written, before the folder is renamed into place.
void killedCreation(const QString &dir, const server::Plant &plant, bool force)
{
    // ASSERT macros return from the enclosing function, which is why this helper returns void.
    // After the fork the child must never get back into the test runner, or the remaining tests
    // would run twice.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        server::WriteOptions w;
        w.force = force;
        // The last report is the moment of the kill. SIGKILL cannot be caught, so no destructor or
        // cleanup code runs and the disk stays as an abrupt stop would leave it.
        w.progress = [](qint64 done, qint64 total) {
            if (done == total)
                ::kill(::getpid(), SIGKILL);
        };
        // An exception is swallowed so that it cannot unwind into the test framework inside the
        // child. The child then leaves with code 3, which the parent can tell from a kill.
        try {
            server::createDatabase(dir, plant, credentials(), w);
        } catch (...) {
        }
        ::_exit(3);
    }
    int status = 0;
    // Waiting for the child makes sure it has ended before the caller inspects the folder, and
    // collects its exit status.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the creation was not killed";
}

// Hidden entries are included because the working folders begin with a dot. QDir sorts by name by
// default, so the result can be compared with a fixed list.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST(DemoDatabase, AKilledCreationIsClearedByTheNextOne)
{
    QTemporaryDir parent;
    const QString dir = QDir(parent.path()).filePath(QStringLiteral("banco"));
    const server::Plant plant = tinyPlant();

    // A hidden folder of someone else's that only looks like ours stays.
    const QString foreign = QDir(parent.path()).filePath(QStringLiteral(".banco-novo-abcdef"));
    // The name follows the pattern of a working folder, but the contents do not match, so the
    // cleanup has to look inside and not just at the name.
    QDir().mkpath(foreign);
    QFile note(QDir(foreign).filePath(QStringLiteral("notas.txt")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();

    killedCreation(dir, plant, false);
    EXPECT_FALSE(QFileInfo::exists(dir));
    // Three entries: the foreign folder and two left by the killed run. This confirms that there
    // is something to clear before the next creation is tried.
    EXPECT_EQ(entries(parent.path()).size(), 3) << entries(parent.path()).join(QLatin1Char(' ')).toStdString();

    server::createDatabase(dir, plant, credentials());
    EXPECT_TRUE(server::isDatabaseFolder(dir));
    // Both leftovers are gone and the foreign folder remains, although its name resembles theirs.
    EXPECT_EQ(entries(parent.path()), (QStringList{QStringLiteral(".banco-novo-abcdef"), QStringLiteral("banco")}));

    // A replacement killed between its two renames: the previous database is
    // out of place, and the next creation puts it back before anything else.
    const QString old = QDir(parent.path()).filePath(QStringLiteral(".banco-antigo-XyZ123"));
    // Renaming by hand reproduces the state on disk: nothing at the target, and the previous
    // database under its set-aside name.
    ASSERT_TRUE(QDir().rename(dir, old));
    // The refusal is the expected sign of recovery. Had the old database not been put back first,
    // this unforced creation would have found the path free and succeeded.
    EXPECT_THROW(server::createDatabase(dir, plant, credentials()), server::ServerError);   // it exists again
    EXPECT_TRUE(server::isDatabaseFolder(dir));
    EXPECT_NO_THROW(server::connect(dir, {credentials().user, credentials().password}));
    // The set-aside folder must be gone, so the old database was moved back and not copied.
    EXPECT_FALSE(QFileInfo::exists(old));
}
