// The packing list's report statement over a month of a large plant, against
// the floor: one plain scan that only counts and sums the same boxes.
// Prints both times and their ratio; the statement aims at 3 or less.
//
//   bench_statements [--days N] [--boxes-per-day N] [--companies N] [--seed N] [--repetitions N]
//
// The plant is written once into a folder under the temporary directory,
// named after the options, and reused by later runs. Its throwaway login is
// kept beside it in a config file readable only by its owner.

#include <romaneio/data/connection_module.h>
#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/data/settings.h>
#include <romaneio/server/demo_data.h>
#include <romaneio/server/embedded_server.h>
#include <romaneio/statements.h>

#include "bench_plant.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace romaneio;

namespace {

// Days, boxes per day, companies and seed come from the base and shape the plant; repetitions only
// sets how often things are timed.
struct Options : bench::PlantOptions
{
    int repetitions = 3;
};

// What one run brought back. The checksum means different things per statement (non-null fields
// plus weights for the report, the summed PESO for the floor), so the two are not comparable with
// each other.
struct Reading
{
    qint64 rows = 0;
    double checksum = 0;
};

// Preparing, opening, reading to the last row and closing all happen in here, so a timing around
// this call covers the whole trip and not just the first row.
Reading runReport(const packinglist::Filters &f)
{
    data::Query q;
    packinglist::prepareReport(q, packinglist::Layout::Analitico, f);
    q.open();
    Reading r;
    const int n = q.fieldCount();
    for (; !q.eof(); q.next()) {
        ++r.rows;
        // Asking for each field makes the loop pay for reading the full row. A row of 10 fields
        // with 2 null and a weight of 12.5 adds 8 + 12.5 = 20.5.
        for (int i = 0; i < n; ++i)
            r.checksum += q.field(i).asVariant().isNull() ? 0 : 1;
        r.checksum += q.fieldByName(QStringLiteral("PESO_POR_PRODUTO")).asFloat();
    }
    q.close();
    return r;
}

Reading runFloor(const packinglist::Filters &f)
{
    data::Query q;
    // The 0.99999 of a day added to the last date reaches 23:59:59.136, so boxes stamped with a
    // time on the final day still count.
    q.setSqlText(QStringLiteral("SELECT COUNT(1) CAIXAS, SUM(PESO) PESO, SUM(QUANTIDADE) PECAS\n"
                                "  FROM VELOR_PCP.LOTE_ENTRADA\n"
                                " WHERE DATA_PRODUCAO BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL)+0.99999\n"
                                "   AND PRODUCAO = 1"));
    q.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(f.dataInicial);
    q.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(f.dataFinal);
    q.open();
    Reading r;
    // An aggregate without GROUP BY yields exactly one row even when no box matches, so the fields
    // are read without a loop or an eof test.
    r.rows = q.fieldByName(QStringLiteral("CAIXAS")).asInteger();
    r.checksum = q.fieldByName(QStringLiteral("PESO")).asFloat();
    q.close();
    return r;
}

// Returns the shortest time in milliseconds, while last holds the reading of the final run, which
// need not be the fastest. With repetitions below 1 it would return 1e300 and leave last
// untouched; the option parsing keeps the count at 1 or more.
template <typename F>
double bestOf(int repetitions, F &&f, Reading &last)
{
    double best = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer t;
        t.start();
        last = f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Prints only the last column of each plan row, which is where SQLite puts the readable detail.
void printPlan(const QString &sql)
{
    data::Query q;
    q.setSqlText(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    // Not every server explains; the figures matter more.
    try {
        q.open();
        for (; !q.eof(); q.next())
            std::printf("  plan: %s\n", qPrintable(q.field(q.fieldCount() - 1).asString()));
    } catch (const std::exception &) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("days"), QStringLiteral("Days of production."), QStringLiteral("N")},
        {QStringLiteral("boxes-per-day"), QStringLiteral("Boxes per day."), QStringLiteral("N")},
        {QStringLiteral("companies"), QStringLiteral("Companies."), QStringLiteral("N")},
        {QStringLiteral("seed"), QStringLiteral("Generator seed."), QStringLiteral("N")},
        {QStringLiteral("repetitions"), QStringLiteral("Runs of each; the best counts."), QStringLiteral("N")},
        {QStringLiteral("plan"), QStringLiteral("Print the query plans of the report statement and of --statement.")},
        {QStringLiteral("statement"),
         QStringLiteral("Also time the SELECT in FILE (DATA_INICIAL and DATA_FINAL bound to the month)."),
         QStringLiteral("FILE")},
    });
    p.process(app);
    Options o;
    // An absent option keeps its default. Text that is not a number parses as 0 and is raised to
    // 1, as are zero and negative values, so the loops and the date range below never get an empty
    // count.
    auto intOpt = [&](const char *name, int &target) {
        if (p.isSet(QLatin1String(name)))
            target = std::max(1, p.value(QLatin1String(name)).toInt());
    };
    intOpt("days", o.days);
    intOpt("boxes-per-day", o.boxesPerDay);
    intOpt("companies", o.companies);
    intOpt("repetitions", o.repetitions);
    if (p.isSet(QStringLiteral("seed")))
        o.seed = p.value(QStringLiteral("seed")).toUInt();

    try {
        // Remembered instead of returned at once, so that a missed target still lets --statement
        // run before the exit code is set.
        bool missed = false;
        const data::ConnectionSettings login = bench::preparePlant(o);
        // Lives to the end of the try block, so it outlasts every query made below.
        data::ConnectionModule module(login);
        module.Database1().open();

        packinglist::Filters f;
        f.dataInicial = o.firstDay;
        // Both ends are inclusive, hence the minus one: 30 days from the 1st end on the 30th.
        f.dataFinal = f.dataInicial.addDays(o.days - 1);

        if (p.isSet(QStringLiteral("plan"))) {
            data::Query q;
            packinglist::prepareReport(q, packinglist::Layout::Analitico, f);
            packinglist::switchReportSections(q, f);
            printPlan(q.sql().join(QLatin1Char('\n')));
        }

        Reading report, floor;
        // One untimed run of each warms the page cache the same way for both.
        runFloor(f);
        runReport(f);
        // The two run in turns, so that a slow spell of a shared machine
        // weighs on both; each pair also gives a ratio of its own.
        double floorMs = 1e300, reportMs = 1e300;
        std::vector<double> pairRatios;
        for (int i = 0; i < o.repetitions; ++i) {
            // One run per call keeps floor and report alternating; the minimum over all turns is
            // gathered just below.
            const double fl = bestOf(1, [&] { return runFloor(f); }, floor);
            const double rp = bestOf(1, [&] { return runReport(f); }, report);
            floorMs = std::min(floorMs, fl);
            reportMs = std::min(reportMs, rp);
            // A floor too short to measure would divide by zero, so that pair is dropped and the
            // printed count of runs can be lower than repetitions.
            if (fl > 0)
                pairRatios.push_back(rp / fl);
        }
        std::sort(pairRatios.begin(), pairRatios.end());
        // With an even count this takes the upper of the two middle values: index 2 of 4.
        const double medianRatio = pairRatios.empty() ? 0.0 : pairRatios[pairRatios.size() / 2];
        std::printf("boxes in range (PRODUCAO = 1): %lld\n", static_cast<long long>(floor.rows));
        std::printf("Q_RelData, all filters at 0: %.1f ms (%lld rows read)\n", reportMs,
                    static_cast<long long>(report.rows));
        std::printf("floor, COUNT/SUM scan:        %.1f ms\n", floorMs);
        // The two minima may come from different turns. Floors of 10 and 12 ms with reports of 33
        // and 30 ms give 30 / 10 = 3.00, which is met, while the pair ratios are 3.3 and 2.5 and
        // their median prints as 3.30. Only this figure decides the exit code.
        const double fastest = floorMs > 0 ? reportMs / floorMs : 0.0;
        std::printf("target Q_RelData <= 3 x the COUNT/SUM scan, fastest runs: %.2f: %s\n", fastest,
                    fastest <= 3 ? "met" : "MISSED");
        if (fastest > 3)
            missed = true;
        std::printf("median ratio of %d runs in turn: %.2f\n", int(pairRatios.size()), medianRatio);

        if (p.isSet(QStringLiteral("statement"))) {
            QFile file(p.value(QStringLiteral("statement")));
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read the statement file");
            const QString sql = QString::fromUtf8(file.readAll());
            if (p.isSet(QStringLiteral("plan")))
                printPlan(sql);
            Reading other;
            // These runs follow one another instead of alternating with the floor, and count rows
            // without reading fields.
            const double ms = bestOf(o.repetitions, [&] {
                data::Query q;
                q.setSqlText(sql);
                // Either parameter may be missing from the file's statement; only those found are
                // bound.
                if (data::Param *prm = q.findParam(QStringLiteral("DATA_INICIAL")))
                    prm->setAsDate(f.dataInicial);
                if (data::Param *prm = q.findParam(QStringLiteral("DATA_FINAL")))
                    prm->setAsDate(f.dataFinal);
                q.open();
                Reading r;
                for (; !q.eof(); q.next())
                    ++r.rows;
                return r;
            }, other);
            // Compared with the fastest floor from the turns above; the floor is not run again
            // here.
            std::printf("statement: %.1f ms (%lld rows, %.2f x the floor)\n", ms,
                        static_cast<long long>(other.rows), floorMs > 0 ? ms / floorMs : 0.0);
        }
        // A missed target and an error both exit with 1; only an error writes to stderr.
        if (missed)
            return 1;
    } catch (const data::DatabaseError &e) {
        std::fprintf(stderr, "bench_statements: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_statements: %s\n", e.what());
        return 1;
    }
    return 0;
}
