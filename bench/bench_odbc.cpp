// The packing list's "Analítico" month printed to PDF on the embedded backend
// and through ODBC (the same plant folder through Debian's SQLite ODBC driver
// with the server extension loaded), with the statements each run executes.
//
//   bench_odbc [--days N] [--boxes-per-day N] [--companies N] [--seed N] [--repetitions N] [--driver PATH]
//
// Both runs share bench_report's cached plant. Each backend prints the month
// --repetitions times (2 by default) in this process and its fastest run
// counts. Target: ODBC <= 1.5 x embedded.

#include <romaneio/data/connection_module.h>
#include <romaneio/data/database.h>
#include <romaneio/data/odbc.h>
#include <romaneio/data/query.h>
#include <romaneio/layouts/packing_list_layouts.h>
#include <romaneio/layouts/packing_list_run.h>
#include <romaneio/report/report.h>
#include <romaneio/statements.h>

#include "bench_panel.h"
#include "bench_plant.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace romaneio;

namespace {

using Options = bench::PlantOptions;

using bench::BenchPanel;

struct Run
{
    double seconds = std::numeric_limits<double>::max();
    double cpuSeconds = std::numeric_limits<double>::max();
    qint64 statements = 0;
    qint64 pdfBytes = 0;
};

// Processor time of this process so far, in seconds: on a machine shared
// with other work it moves far less than the wall clock.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One print of the month on the connection `settings` describe.
Run printMonth(const Options &o, const data::ConnectionSettings &settings, const QString &pdf)
{
    data::ConnectionModule module(settings);
    module.Database1().open();
    BenchPanel panel(o);
    packinglist::PackingListRun packingList(panel);
    packinglist::PackingListLayouts &layouts = packingList.layouts();

    Run run;
    const auto count = [&run](data::Query &) { ++run.statements; };
    packingList.query().beforeOpen = count;
    layouts.Q_Peso().beforeOpen = count;
    layouts.Q_Horario().beforeOpen = count;

    const double cpu0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    packingList.open(packinglist::Layout::Analitico);
    packingList.toPdf(pdf);
    run.seconds = t.nsecsElapsed() / 1e9;
    run.cpuSeconds = cpuSeconds() - cpu0;
    run.pdfBytes = QFileInfo(pdf).size();
    packingList.close();
    return run;
}

// The fastest of a backend's runs, by wall clock and by processor time.
void keepFastest(Run &best, const Run &r)
{
    best.statements = r.statements;
    best.pdfBytes = r.pdfBytes;
    best.seconds = std::min(best.seconds, r.seconds);
    best.cpuSeconds = std::min(best.cpuSeconds, r.cpuSeconds);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOptions({
        {QStringLiteral("days"), QStringLiteral("Days of the month."), QStringLiteral("N")},
        {QStringLiteral("boxes-per-day"), QStringLiteral("Boxes per day."), QStringLiteral("N")},
        {QStringLiteral("companies"), QStringLiteral("Companies."), QStringLiteral("N")},
        {QStringLiteral("seed"), QStringLiteral("Generator seed."), QStringLiteral("N")},
        {QStringLiteral("repetitions"), QStringLiteral("Prints per backend; the fastest counts (2)."),
         QStringLiteral("N")},
        {QStringLiteral("driver"), QStringLiteral("The SQLite ODBC driver (name or library path)."),
         QStringLiteral("PATH")},
    });
    cl.process(app);
    Options o;
    if (cl.isSet(QStringLiteral("days")))
        o.days = cl.value(QStringLiteral("days")).toInt();
    if (cl.isSet(QStringLiteral("boxes-per-day")))
        o.boxesPerDay = cl.value(QStringLiteral("boxes-per-day")).toInt();
    if (cl.isSet(QStringLiteral("companies")))
        o.companies = cl.value(QStringLiteral("companies")).toInt();
    if (cl.isSet(QStringLiteral("seed")))
        o.seed = cl.value(QStringLiteral("seed")).toUInt();
    const int repetitions =
        cl.isSet(QStringLiteral("repetitions")) ? std::max(1, cl.value(QStringLiteral("repetitions")).toInt()) : 2;
    const QString driver = cl.isSet(QStringLiteral("driver")) ? cl.value(QStringLiteral("driver"))
                                                              : QStringLiteral(ROMANEIO_SQLITE_ODBC_DRIVER);
    try {
        const data::ConnectionSettings embedded = bench::preparePlant(o);
        data::ConnectionSettings odbc = embedded;
        odbc.driver = QStringLiteral("odbc");
        odbc.serverName = data::embeddedOdbcConnectionString(embedded.serverName, driver);

        QTemporaryDir tmp;
        // The backends take turns, so that the machine's other work weighs on both alike.
        Run e, d;
        for (int i = 0; i < repetitions; ++i) {
            keepFastest(e, printMonth(o, embedded, tmp.filePath(QStringLiteral("embedded.pdf"))));
            keepFastest(d, printMonth(o, odbc, tmp.filePath(QStringLiteral("odbc.pdf"))));
        }

        std::printf("\"Analitico\", %d days of %d boxes a day, %d companies; fastest of %d prints each\n", o.days,
                    o.boxesPerDay, o.companies, repetitions);
        std::printf("%-28s %10s %12s %12s %12s\n", "", "seconds", "cpu seconds", "statements", "PDF bytes");
        std::printf("%-28s %10.2f %12.2f %12lld %12lld\n", "embedded backend", e.seconds, e.cpuSeconds,
                    qlonglong(e.statements), qlonglong(e.pdfBytes));
        std::printf("%-28s %10.2f %12.2f %12lld %12lld\n", "ODBC, SQLite ODBC driver", d.seconds, d.cpuSeconds,
                    qlonglong(d.statements), qlonglong(d.pdfBytes));
        const double ratio = e.seconds > 0 ? d.seconds / e.seconds : 0;
        const double cpuRatio = e.cpuSeconds > 0 ? d.cpuSeconds / e.cpuSeconds : 0;
        std::printf("target ODBC <= 1.5 x embedded, wall clock: %.2f x: %s\n", ratio, ratio <= 1.5 ? "met" : "MISSED");
        std::printf("target ODBC <= 1.5 x embedded, processor time: %.2f x: %s\n", cpuRatio,
                    cpuRatio <= 1.5 ? "met" : "MISSED");
    } catch (const data::DatabaseError &err) {
        std::fprintf(stderr, "bench_odbc: %s\n", qPrintable(err.message()));
        return 1;
    } catch (const std::exception &err) {
        std::fprintf(stderr, "bench_odbc: %s\n", err.what());
        return 1;
    }
    return 0;
}
