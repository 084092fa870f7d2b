// The packing list's "Analítico" layout over a month of a large plant, written
// to PDF by the report engine, against a floor program that writes the same
// pages of text straight to QPdfWriter. Also the statements' own time (the
// report statement read to its end, the box list of every row and the label
// times of every date) and the time from the statement having opened until
// the preview window shows its first page.
//
//   bench_report [--days N] [--boxes-per-day N] [--companies N] [--seed N] [--repetitions N] [--keep DIR]
//
// Each figure is measured in a process of its own (this program started again
// with --measure), so that the peak memory of one does not hide in another's;
// each reads its own image's peak (VmHWM), not the one a forked child
// inherits from this parent.
// Every measurement runs --repetitions times (3 by default) and its fastest
// run counts, as a shared machine's noise only ever adds time; peak memory is
// the largest of the runs.
// The plant is the one bench_statements writes for the same options, in the
// same cached folder; it is written here when missing.
//
// Targets: engine PDF time <= 2 x floor + statements; peak memory < 300 MB;
// first preview page < 1 s after the statement has opened.

#include <romaneio/data/connection_module.h>
#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/data/settings.h>
#include <romaneio/forms/querycursor.h>
#include <romaneio/forms/tf_preview.h>
#include <romaneio/layouts/filter_panel.h>
#include <romaneio/layouts/packing_list_layouts.h>
#include <romaneio/report/report.h>
#include <romaneio/report/viewer.h>
#include <romaneio/server/demo_data.h>
#include <romaneio/server/embedded_server.h>
#include <romaneio/statements.h>

#include "bench_panel.h"
#include "bench_plant.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUuid>
#include <QLineEdit>

#include <functional>

#include <sys/resource.h>

#include <cstdio>
#include <stdexcept>

using namespace romaneio;

namespace {

using Options = bench::PlantOptions;
using bench::BenchPanel;
using bench::preparePlant;

data::ConnectionSettings useLogin(const Options &o)
{
    return bench::benchLogin(o);
}

// Processor time of this process so far (user and system), in ms: on a
// machine shared with other work it moves far less than the wall clock.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The peak resident memory of this process image, in KB. Not getrusage's
// ru_maxrss: a child started with fork and exec keeps the parent's peak
// there (the parent holds the plant by then), while VmHWM starts afresh with
// the new image.
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// What one measuring process reports, as "name=value" lines on stdout.
using Figures = QMap<QString, double>;

void printFigures(const Figures &f)
{
    for (auto it = f.cbegin(); it != f.cend(); ++it)
        std::printf("%s=%.3f\n", qPrintable(it.key()), it.value());
    std::fflush(stdout);
}

// A connection of the library's own, the report query and the layouts.
struct Session
{
    explicit Session(const Options &o) : module(useLogin(o)), panel(o), layouts(panel), cursor(relatorio)
    {
        module.Database1().open();
        layouts.setDataCursor(&cursor);
    }
    void openStatement()
    {
        packinglist::prepareReport(relatorio, packinglist::Layout::Analitico, panel.filterValues());
        relatorio.open();
        layouts.fillHeader(packinglist::Layout::Analitico);
    }

    data::ConnectionModule module;
    BenchPanel panel;
    packinglist::PackingListLayouts layouts;
    data::Query relatorio;
    forms::QueryCursor cursor;
};

// The report statement read to its end, the box list of each row and the
// label times of each date: what the statements cost whatever prints them.
Figures measureStatements(const Options &o)
{
    Session s(o);
    const packinglist::Filters f = s.panel.filterValues();
    const double cpu0 = cpuMs();
    QElapsedTimer t;
    t.start();
    s.openStatement();
    const double openMs = t.nsecsElapsed() / 1e6;

    data::Query &peso = s.layouts.Q_Peso();
    data::Query &horario = s.layouts.Q_Horario();
    const auto assign = [&](data::Query &q) {
        q.paramByName(QStringLiteral("P_NUMERO_LOTE")).setAsFloat(s.relatorio.fieldByName(QStringLiteral("NUMERO_LOTE")).asFloat());
        q.paramByName(QStringLiteral("LOTE")).setAsString(s.relatorio.fieldByName(QStringLiteral("LOTE")).asString());
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(f.empresa);
        q.paramByName(QStringLiteral("DATA_PRODUCAO")).setAsDateTime(s.relatorio.fieldByName(QStringLiteral("DATA_PRODUCAO")).asDateTime());
        q.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(s.relatorio.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat());
        q.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(f.linhaProducao);
        q.paramByName(QStringLiteral("CODIGO_FAMILIA")).setAsFloat(f.familia);
        q.paramByName(QStringLiteral("CODIGO_GRUPO")).setAsFloat(f.grupo);
        q.paramByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(f.ordem);
        q.paramByName(QStringLiteral("ID_LOCAL_PRODUCAO")).setAsFloat(f.local);
        q.paramByName(QStringLiteral("LISTA_CAIXA")).setAsInteger(f.listaCaixa ? 1 : 0);
    };
    double rows = 0, boxes = 0, dates = 0;
    QDateTime lastDate;
    for (; !s.relatorio.eof(); s.relatorio.next()) {
        ++rows;
        const QDateTime day = s.relatorio.fieldByName(QStringLiteral("DATA_PRODUCAO")).asDateTime();
        if (day != lastDate) {
            lastDate = day;
            ++dates;
            horario.close();
            assign(horario);
            horario.open();
        }
        peso.close();
        assign(peso);
        peso.open();
        for (; !peso.eof(); peso.next())
            ++boxes;
    }
    return {{QStringLiteral("statement_open_ms"), openMs},
            {QStringLiteral("statements_ms"), t.nsecsElapsed() / 1e6},
            {QStringLiteral("statements_cpu_ms"), cpuMs() - cpu0},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("listed_boxes"), boxes},
            {QStringLiteral("dates"), dates},
            {QStringLiteral("peak_kb"), double(peakRssKb())}};
}

Figures measureEngine(const Options &o, const QString &pdf, bool leftMemo)
{
    Session s(o);
    // Diagnosis: what the fully justified box lists cost against plain ones.
    if (leftMemo)
        s.layouts.ppReport1().element<report::Memo>(QStringLiteral("ppMemo1")).setAlignment(report::Align::Left);
    const double cpu0 = cpuMs();
    QElapsedTimer t;
    t.start();
    s.openStatement();
    const double openMs = t.nsecsElapsed() / 1e6;
    report::Report &r = s.layouts.ppReport1();
    r.setDeviceType(QStringLiteral("PDFFile"));
    r.setTextFileName(pdf);
    r.setShowPrintDialog(false);
    r.print();
    return {{QStringLiteral("statement_open_ms"), openMs},
            {QStringLiteral("engine_ms"), t.nsecsElapsed() / 1e6},
            {QStringLiteral("engine_cpu_ms"), cpuMs() - cpu0},
            {QStringLiteral("peak_kb"), double(peakRssKb())}};
}

// The same pages of text, line by line at the layout's line pitch, painted
// straight onto QPdfWriter: what writing the PDF costs without the engine.
Figures measureFloor(const QString &textFile, const QString &pdf)
{
    QFile in(textFile);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + textFile.toStdString());
    const QStringList pages = QString::fromUtf8(in.readAll()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    in.close();

    const double cpu0 = cpuMs();
    QElapsedTimer t;
    t.start();
    QPdfWriter w(pdf);
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6.35, 6.35, 6.35, 6.35),
                                QPageLayout::Millimeter));
    w.setResolution(1200);
    QPainter p(&w);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    p.setFont(font);
    const double pitch = 1200 * 4.0 / 25.4;   // 4 mm a line
    bool first = true;
    for (const QString &page : pages) {
        if (!first)
            w.newPage();
        first = false;
        double y = pitch;
        for (const QString &line : page.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                p.drawText(QPointF(0, y), line);
            y += pitch;
        }
    }
    p.end();
    return {{QStringLiteral("floor_ms"), t.nsecsElapsed() / 1e6},
            {QStringLiteral("floor_cpu_ms"), cpuMs() - cpu0},
            {QStringLiteral("pages"), double(pages.size())},
            {QStringLiteral("peak_kb"), double(peakRssKb())}};
}

// Until the preview has shown page 1: from the click (the report statement
// prepared and opened, the header filled, the window opened) and from the
// statement having opened.
Figures measurePreview(const Options &o)
{
    Session s(o);
    QElapsedTimer click;
    click.start();
    s.openStatement();
    const double openedMs = click.nsecsElapsed() / 1e6;
    report::Report &r = s.layouts.ppReport1();
    r.setDeviceType(QStringLiteral("Screen"));

    double firstPageMs = -1;
    forms::TF_Preview preview;
    QObject::connect(preview.ppViewer1, &report::Viewer::pageChanged, &preview, [&] {
        if (firstPageMs < 0 && preview.ppViewer1->absolutePageNo() >= 1) {
            firstPageMs = click.nsecsElapsed() / 1e6;
            QTimer::singleShot(0, &preview, [&] { preview.close(); });
        }
    });
    QTimer::singleShot(120000, &preview, [&] { preview.close(); });
    preview.Execute(r);
    return {{QStringLiteral("first_page_ms"), firstPageMs - openedMs},
            {QStringLiteral("first_page_from_click_ms"), firstPageMs},
            {QStringLiteral("peak_kb"), double(peakRssKb())}};
}

// Waits, letting events through, until done() or a minute has passed.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 600000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The preview's outline and search on the whole report: from the first page
// shown, the time until the outline shows its first entry once asked for,
// then the time of a search for a text found nowhere, which looks at every
// page (making them all) as a search that hits only the last page does.
Figures measureOutlineAndSearch(const Options &o)
{
    Session s(o);
    s.openStatement();
    report::Report &r = s.layouts.ppReport1();
    r.setDeviceType(QStringLiteral("Screen"));
    const QVariant outlineSetting = QSettings().value(QStringLiteral("preview/outline"));
    forms::TF_Preview preview;
    Figures f;
    QTimer::singleShot(0, &preview, [&] {
        waitFor([&] { return preview.ppViewer1->absolutePageNo() >= 1; });
        QElapsedTimer t;
        t.start();
        preview.B_Indice->click();
        waitFor([&] { return preview.TV_Indice->topLevelItemCount() > 0; });
        f.insert(QStringLiteral("outline_first_ms"), t.nsecsElapsed() / 1e6);
        preview.B_Indice->click();   // stops filling it: the search makes the pages itself
        preview.Localizar1Click();
        preview.E_Busca->setText(QStringLiteral("NENHUM-LUGAR"));
        t.restart();
        preview.Localizar(false);
        waitFor([&] { return !preview.searching(); });
        f.insert(QStringLiteral("search_ms"), t.nsecsElapsed() / 1e6);
        f.insert(QStringLiteral("searched_pages"), preview.ppViewer1->pageCount());
        preview.B_Indice->click();
        waitFor([&] { return preview.TV_Indice->topLevelItemCount() > 0; });
        int entries = 0;
        for (QTreeWidgetItemIterator it(preview.TV_Indice); *it; ++it)
            ++entries;
        f.insert(QStringLiteral("outline_entries"), entries);
        preview.close();
    });
    preview.Execute(r);
    // The user's choice as it was.
    if (outlineSetting.isValid())
        QSettings().setValue(QStringLiteral("preview/outline"), outlineSetting);
    else
        QSettings().remove(QStringLiteral("preview/outline"));
    f.insert(QStringLiteral("peak_kb"), double(peakRssKb()));
    return f;
}

// Runs this program again for one measurement and reads its figures.
Figures measureIn(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("measurement failed: " + args.join(QLatin1Char(' ')).toStdString());
    Figures f;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            f.insert(QString::fromUtf8(line.left(eq)), line.mid(eq + 1).toDouble());
    }
    return f;
}

// The fastest of several runs of one measurement, by the figure named key.
Figures bestRunIn(const QStringList &args, const QString &key, int repetitions)
{
    Figures best;
    double peak = 0;
    for (int i = 0; i < repetitions; ++i) {
        const Figures f = measureIn(args);
        peak = std::max(peak, f.value(QStringLiteral("peak_kb")));
        if (i == 0 || f.value(key) < best.value(key))
            best = f;
    }
    best.insert(QStringLiteral("peak_kb"), peak);
    return best;
}

QString pdfToText(const QString &pdf, const QString &txt)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, txt});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw std::runtime_error("pdftotext failed");
    return txt;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    QCommandLineParser cl;
    cl.addHelpOption();
    cl.addOptions({
        {QStringLiteral("days"), QStringLiteral("Days of production."), QStringLiteral("N")},
        {QStringLiteral("boxes-per-day"), QStringLiteral("Boxes per day."), QStringLiteral("N")},
        {QStringLiteral("companies"), QStringLiteral("Companies."), QStringLiteral("N")},
        {QStringLiteral("seed"), QStringLiteral("Generator seed."), QStringLiteral("N")},
        {QStringLiteral("repetitions"), QStringLiteral("Runs of each measurement; the fastest counts (3)."),
         QStringLiteral("N")},
        {QStringLiteral("keep"), QStringLiteral("Keep the PDFs and the page text in DIR."), QStringLiteral("DIR")},
        {QStringLiteral("measure"), QStringLiteral("One measurement in this process: statements, engine, floor, preview or search."),
         QStringLiteral("WHAT")},
        {QStringLiteral("left-memo"), QStringLiteral("With --measure engine: box lists aligned left, not justified.")},
        {QStringLiteral("pdf"), QStringLiteral("Internal: the PDF to write."), QStringLiteral("FILE")},
        {QStringLiteral("text"), QStringLiteral("Internal: the page text of the floor."), QStringLiteral("FILE")},
    });
    cl.process(app);
    Options o;
    const auto intOpt = [&](const char *name, int &target) {
        if (cl.isSet(QLatin1String(name)))
            target = std::max(1, cl.value(QLatin1String(name)).toInt());
    };
    intOpt("days", o.days);
    intOpt("boxes-per-day", o.boxesPerDay);
    intOpt("companies", o.companies);
    int repetitions = 3;
    intOpt("repetitions", repetitions);
    if (cl.isSet(QStringLiteral("seed")))
        o.seed = cl.value(QStringLiteral("seed")).toUInt();

    try {
        const QString what = cl.value(QStringLiteral("measure"));
        if (what == QLatin1String("statements")) {
            printFigures(measureStatements(o));
            return 0;
        }
        if (what == QLatin1String("engine")) {
            printFigures(measureEngine(o, cl.value(QStringLiteral("pdf")), cl.isSet(QStringLiteral("left-memo"))));
            return 0;
        }
        if (what == QLatin1String("floor")) {
            printFigures(measureFloor(cl.value(QStringLiteral("text")), cl.value(QStringLiteral("pdf"))));
            return 0;
        }
        if (what == QLatin1String("preview")) {
            printFigures(measurePreview(o));
            return 0;
        }
        if (what == QLatin1String("search")) {
            printFigures(measureOutlineAndSearch(o));
            return 0;
        }
        if (!what.isEmpty())
            throw std::runtime_error("unknown measurement " + what.toStdString());

        preparePlant(o);
        QTemporaryDir tmp;
        const QString dir = cl.isSet(QStringLiteral("keep")) ? cl.value(QStringLiteral("keep")) : tmp.path();
        QDir().mkpath(dir);
        const QString enginePdf = QDir(dir).filePath(QStringLiteral("analitico.pdf"));
        const QString pageText = QDir(dir).filePath(QStringLiteral("analitico.txt"));
        const QString floorPdf = QDir(dir).filePath(QStringLiteral("floor.pdf"));
        QStringList common;
        for (const char *opt : {"days", "boxes-per-day", "companies", "seed"})
            if (cl.isSet(QLatin1String(opt)))
                common << QStringLiteral("--") + QLatin1String(opt) << cl.value(QLatin1String(opt));

        const Figures st = bestRunIn(common + QStringList{QStringLiteral("--measure"), QStringLiteral("statements")},
                                     QStringLiteral("statements_ms"), repetitions);
        const Figures en = bestRunIn(common + QStringList{QStringLiteral("--measure"), QStringLiteral("engine"),
                                                          QStringLiteral("--pdf"), enginePdf},
                                     QStringLiteral("engine_ms"), repetitions);
        pdfToText(enginePdf, pageText);
        const Figures fl = bestRunIn({QStringLiteral("--measure"), QStringLiteral("floor"), QStringLiteral("--text"),
                                      pageText, QStringLiteral("--pdf"), floorPdf},
                                     QStringLiteral("floor_ms"), repetitions);
        const Figures pv = bestRunIn(common + QStringList{QStringLiteral("--measure"), QStringLiteral("preview")},
                                     QStringLiteral("first_page_ms"), repetitions);
        const Figures se = bestRunIn(common + QStringList{QStringLiteral("--measure"), QStringLiteral("search")},
                                     QStringLiteral("search_ms"), repetitions);

        const double pages = fl.value(QStringLiteral("pages"));
        const double engineS = en.value(QStringLiteral("engine_ms")) / 1000;
        const double floorS = fl.value(QStringLiteral("floor_ms")) / 1000;
        const double statementsS = st.value(QStringLiteral("statements_ms")) / 1000;
        const auto mb = [](const Figures &f) { return f.value(QStringLiteral("peak_kb")) / 1024; };
        std::printf("fastest of %d runs each\n", repetitions);
        std::printf("report rows: %.0f, listed boxes: %.0f, dates: %.0f\n", st.value(QStringLiteral("rows")),
                    st.value(QStringLiteral("listed_boxes")), st.value(QStringLiteral("dates")));
        std::printf("%-34s %10s %10s %12s %10s\n", "", "pages", "seconds", "pages/s", "peak MB");
        std::printf("%-34s %10.0f %10.2f %12.1f %10.1f\n", "engine, Analitico to PDF", pages, engineS,
                    engineS > 0 ? pages / engineS : 0, mb(en));
        std::printf("%-34s %10.0f %10.2f %12.1f %10.1f\n", "floor, same text to QPdfWriter", pages, floorS,
                    floorS > 0 ? pages / floorS : 0, mb(fl));
        std::printf("%-34s %10s %10.2f %12s %10.1f\n", "statements (report, boxes, times)", "", statementsS, "",
                    mb(st));
        std::printf("  of which the report statement opening: %.2f s\n",
                    st.value(QStringLiteral("statement_open_ms")) / 1000);
        std::printf("%-34s %10s %10.3f %12s %10.1f\n", "preview, first page after open", "",
                    pv.value(QStringLiteral("first_page_ms")) / 1000, "", mb(pv));
        std::printf("%-34s %10s %10.3f %12s %10s\n", "preview, first page from the click", "",
                    pv.value(QStringLiteral("first_page_from_click_ms")) / 1000, "", "");
        std::printf("%-34s %10s %10.3f %12s %10.1f\n", "outline, first entry once asked", "",
                    se.value(QStringLiteral("outline_first_ms")) / 1000, "", mb(se));
        std::printf("%-34s %10.0f %10.2f %12.1f %10s\n", "search through every page", se.value(QStringLiteral("searched_pages")),
                    se.value(QStringLiteral("search_ms")) / 1000,
                    se.value(QStringLiteral("search_ms")) > 0 ? se.value(QStringLiteral("searched_pages")) * 1000 / se.value(QStringLiteral("search_ms")) : 0,
                    "");
        std::printf("  outline entries: %.0f\n", se.value(QStringLiteral("outline_entries")));
        const double budget = 2 * floorS + statementsS;
        std::printf("target engine <= 2 x floor + statements, wall clock: %.2f s <= %.2f s: %s\n", engineS, budget,
                    engineS <= budget ? "met" : "MISSED");
        const double engineCpu = en.value(QStringLiteral("engine_cpu_ms")) / 1000;
        const double cpuBudget = 2 * fl.value(QStringLiteral("floor_cpu_ms")) / 1000
                                 + st.value(QStringLiteral("statements_cpu_ms")) / 1000;
        std::printf("target engine <= 2 x floor + statements, processor time: %.2f s <= %.2f s (floor %.2f s, "
                    "statements %.2f s): %s\n",
                    engineCpu, cpuBudget, fl.value(QStringLiteral("floor_cpu_ms")) / 1000,
                    st.value(QStringLiteral("statements_cpu_ms")) / 1000, engineCpu <= cpuBudget ? "met" : "MISSED");
        const double peak = std::max({mb(en), mb(pv), mb(se)});
        std::printf("target peak memory < 300 MB: %.1f MB: %s\n", peak, peak < 300 ? "met" : "MISSED");
        const double firstS = pv.value(QStringLiteral("first_page_ms")) / 1000;
        std::printf("target first preview page < 1 s: %.3f s: %s\n", firstS,
                    firstS >= 0 && firstS < 1 ? "met" : "MISSED");
    } catch (const data::DatabaseError &e) {
        std::fprintf(stderr, "bench_report: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
    return 0;
}
