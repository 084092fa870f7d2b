// The packing list's "Analítico" layout over a month of a large plant, written
// to PDF by the report engine and by the whole romaneio-host --pdf run,
// against two floors: exactly the engine's own text runs drawn through the
// same PDF device with nothing else, and level-6 deflate of the engine's own
// content streams. Also the statements' own time (the report statement read
// to its end, the box lists and the label times of every date), the time from
// the statement having opened until the preview window shows its first page,
// and the peak memory of the engine on a longer plant.
//
//   bench_report [--days N] [--boxes-per-day N] [--companies N] [--seed N] [--repetitions N] [--keep DIR]
//                [--memory-days N]
//
// Each figure is measured in a process of its own (this program started again
// with --measure), so that the peak memory of one does not hide in another's;
// each reads its own image's peak (VmHWM), not the one a forked child
// inherits from this parent.
// Every measurement runs --repetitions times (3 by default) and its fastest
// run by processor time counts, as a shared machine's noise only ever adds
// time; peak memory is the largest of the runs.
// The plant is the one bench_statements writes for the same options, in the
// same cached folder; it is written here when missing.
//
// Targets: the whole host run <= 3.5 ms of processor time a page; engine
// processor time <= 1.25 x (floor + statements); peak memory <= 50 MB for the
// month and the longer plant; the PDF at most half of its 12.3 MB before text
// runs; first preview page < 1 s after the statement has opened. The exit
// status is 1 when one is missed.

#include <romaneio/data/connection_module.h>
#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/data/settings.h>
#include <romaneio/forms/tf_preview.h>
#include <romaneio/layouts/filter_panel.h>
#include <romaneio/layouts/packing_list_layouts.h>
#include <romaneio/layouts/packing_list_run.h>
#include <romaneio/report/canvas.h>
#include <romaneio/report/pagination.h>
#include <romaneio/report/pdfdevice.h>
#include <romaneio/report/report.h>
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
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <zlib.h>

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

// A connection of the library's own and the packing-list run the form uses.
struct Session
{
    explicit Session(const Options &o) : module(useLogin(o)), panel(o), run(panel), layouts(run.layouts()),
                                         relatorio(run.query())
    {
        module.Database1().open();
    }
    void openStatement() { run.open(packinglist::Layout::Analitico); }

    data::ConnectionModule module;
    BenchPanel panel;
    packinglist::PackingListRun run;
    packinglist::PackingListLayouts &layouts;
    data::Query &relatorio;
};

// The report statement read to its end, the box list of each row and the
// label times of each date: what the statements cost whatever prints them.
Figures measureStatements(const Options &o)
{
    Session s(o);
    const double cpu0 = cpuMs();
    QElapsedTimer t;
    t.start();
    s.openStatement();
    const double openMs = t.nsecsElapsed() / 1e6;

    // The row events the pages run: the label times at each date's first
    // row, the box list at every row.
    const report::Memo &memo = s.layouts.ppReport1().element<report::Memo>(QStringLiteral("ppMemo1"));
    double rows = 0, boxes = 0, dates = 0, boxStatements = 0;
    s.layouts.Q_Peso().beforeOpen = [&boxStatements](data::Query &) { ++boxStatements; };
    s.layouts.Q_Horario().beforeOpen = [&dates](data::Query &) { ++dates; };
    s.layouts.runRowEvents(packinglist::Layout::Analitico, [&] {
        ++rows;
        boxes += memo.lines().join(QString()).count(QLatin1Char('|'));
    });
    return {{QStringLiteral("statement_open_ms"), openMs},
            {QStringLiteral("statements_ms"), t.nsecsElapsed() / 1e6},
            {QStringLiteral("statements_cpu_ms"), cpuMs() - cpu0},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("listed_boxes"), boxes},
            {QStringLiteral("dates"), dates},
            {QStringLiteral("box_statements"), boxStatements},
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
    s.run.toPdf(pdf);
    return {{QStringLiteral("statement_open_ms"), openMs},
            {QStringLiteral("engine_ms"), t.nsecsElapsed() / 1e6},
            {QStringLiteral("engine_cpu_ms"), cpuMs() - cpu0},
            {QStringLiteral("peak_kb"), double(peakRssKb())}};
}

// The engine's own text runs as it draws them on its pages: what the floor
// writes.
struct TextRun
{
    const report::TextStyle *style;
    QPointF origin;
    QString text;
    QColor color;
    double extraPerSpace;
};

class RecordingCanvas : public report::Canvas
{
public:
    std::vector<std::vector<TextRun>> pages;
    size_t runs = 0;

    void text(const report::TextStyle &style, QPointF origin, const QString &text, const QColor &color,
              double extraPerSpace) override
    {
        pages.back().push_back({&style, origin, text, color, extraPerSpace});
        ++runs;
    }
    void line(QPointF, QPointF, const QColor &, double) override {}
    void rect(const QRectF &, const QColor &, double, const QColor &, double) override {}
    void image(const QRectF &, const QImage &) override {}
};

// Exactly the report's text runs (same fonts, sizes and positions, taken
// from the engine's own pages) drawn through the same PDF device with
// nothing else: what writing the PDF's text costs without the engine. The
// pages are made and recorded first, outside the measured time.
Figures measureFloor(const Options &o, const QString &pdf)
{
    Session s(o);
    s.openStatement();
    report::Report &r = s.layouts.ppReport1();
    RecordingCanvas recorded;
    {
        report::Generator gen(r);
        report::PagePlan page;
        while (gen.nextPage(page)) {
            recorded.pages.emplace_back();
            report::renderPage(r, page, gen.images(), recorded);
        }
    }
    const double cpu0 = cpuMs();
    QElapsedTimer t;
    t.start();
    {
        report::PdfDevice device(pdf, r.pageSize());
        for (const std::vector<TextRun> &runs : recorded.pages) {
            report::Canvas &c = device.newPage();
            for (const TextRun &run : runs)
                c.text(*run.style, run.origin, run.text, run.color, run.extraPerSpace);
        }
        device.finish({});
    }
    return {{QStringLiteral("floor_ms"), t.nsecsElapsed() / 1e6},
            {QStringLiteral("floor_cpu_ms"), cpuMs() - cpu0},
            {QStringLiteral("pages"), double(recorded.pages.size())},
            {QStringLiteral("text_runs"), double(recorded.runs)},
            {QStringLiteral("peak_kb"), double(peakRssKb())}};
}

// The page content streams of a PDF, inflated: every compressed stream but
// the pictures and the embedded fonts.
std::vector<QByteArray> contentStreams(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + pdf.toStdString());
    const QByteArray bytes = f.readAll();
    std::vector<QByteArray> streams;
    for (qsizetype at = bytes.indexOf("stream"); at >= 0; at = bytes.indexOf("stream", at + 6)) {
        if (at >= 3 && bytes.mid(at - 3, 3) == "end")
            continue;
        const qsizetype dict = bytes.lastIndexOf("obj", at);
        const QByteArray head = bytes.mid(dict, at - dict);
        qsizetype start = at + 6;
        if (bytes.mid(start, 2) == "\r\n")
            start += 2;
        else if (bytes.at(start) == '\n')
            ++start;
        const qsizetype end = bytes.indexOf("endstream", start);
        if (dict < 0 || end < 0)
            break;
        if (!head.contains("/FlateDecode") || head.contains("/Image") || head.contains("/Length1")
            || head.contains("/FontFile") || head.contains("/Subtype /CIDFontType0C") || head.contains("/CMap")) {
            at = end;
            continue;
        }
        z_stream z{};
        inflateInit(&z);
        QByteArray out;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + start));
        z.avail_in = uInt(end - start);
        char buffer[1 << 16];
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        }
        inflateEnd(&z);
        if (!out.isEmpty())
            streams.push_back(out);
        at = end;
    }
    return streams;
}

// Level-6 deflate of the engine's own content streams: the part of writing
// the PDF no drawing code can go below.
Figures measureDeflate(const QString &pdf)
{
    const std::vector<QByteArray> streams = contentStreams(pdf);
    double plain = 0, packed = 0;
    std::vector<Bytef> out;
    const double cpu0 = cpuMs();
    QElapsedTimer t;
    t.start();
    for (const QByteArray &s : streams) {
        uLongf size = compressBound(uLong(s.size()));
        out.resize(size);
        compress2(out.data(), &size, reinterpret_cast<const Bytef *>(s.constData()), uLong(s.size()), 6);
        plain += double(s.size());
        packed += double(size);
    }
    return {{QStringLiteral("deflate_ms"), t.nsecsElapsed() / 1e6},
            {QStringLiteral("deflate_cpu_ms"), cpuMs() - cpu0},
            {QStringLiteral("content_streams"), double(streams.size())},
            {QStringLiteral("content_bytes"), plain},
            {QStringLiteral("content_deflated_bytes"), packed},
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
    QObject::connect(&preview, &forms::TF_Preview::pageChanged, &preview, [&] {
        if (firstPageMs < 0 && preview.currentPage() >= 1) {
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
        waitFor([&] { return preview.currentPage() >= 1; });
        QElapsedTimer t;
        t.start();
        preview.setOutlineShown(true);
        waitFor([&] { return preview.outlineEntries() > 0; });
        f.insert(QStringLiteral("outline_first_ms"), t.nsecsElapsed() / 1e6);
        preview.setOutlineShown(false);   // stops filling it: the search makes the pages itself
        t.restart();
        preview.findText(QStringLiteral("NENHUM-LUGAR"));
        waitFor([&] { return !preview.searching(); });
        f.insert(QStringLiteral("search_ms"), t.nsecsElapsed() / 1e6);
        f.insert(QStringLiteral("searched_pages"), preview.pageCount());
        preview.setOutlineShown(true);
        waitFor([&] { return preview.outlineEntries() > 0; });
        f.insert(QStringLiteral("outline_entries"), preview.outlineEntries());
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

// The whole romaneio-host --pdf run of "Analítico" (start-up, sign-in,
// statements, layout, PDF) on the plant, as a plant runs it: its processor
// time as the kernel accounts it for the finished child. The plant's login
// reaches the host through the config file this process uses.
Figures measureHost(const Options &o, const QString &pdf)
{
    const QString host = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("romaneio-host"));
    if (!QFileInfo(host).isExecutable())
        throw std::runtime_error("romaneio-host is not built beside " + QCoreApplication::applicationFilePath().toStdString());
    const QString date = QStringLiteral("dd/MM/yyyy");
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(host, {QStringLiteral("--pdf"), pdf, QStringLiteral("--layout"), QStringLiteral("analitico"),
                   QStringLiteral("--from"), o.firstDay.toString(date), QStringLiteral("--to"),
                   o.firstDay.addDays(o.days - 1).toString(date), QStringLiteral("--empresa"), QStringLiteral("0")});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("romaneio-host --pdf failed");
    const double wallMs = t.nsecsElapsed() / 1e6;
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto ms = [](const timeval &v) { return v.tv_sec * 1e3 + v.tv_usec / 1e3; };
    return {{QStringLiteral("host_ms"), wallMs},
            {QStringLiteral("host_cpu_ms"), ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime)}};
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
        {QStringLiteral("measure"), QStringLiteral("One measurement in this process: statements, engine, floor, deflate, preview or search."),
         QStringLiteral("WHAT")},
        {QStringLiteral("left-memo"), QStringLiteral("With --measure engine: box lists aligned left, not justified.")},
        {QStringLiteral("pdf"), QStringLiteral("Internal: the PDF to write."), QStringLiteral("FILE")},
        {QStringLiteral("memory-days"),
         QStringLiteral("Days of the longer plant whose peak memory is measured too (212; 0: none)."), QStringLiteral("N")},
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
            printFigures(measureFloor(o, cl.value(QStringLiteral("pdf"))));
            return 0;
        }
        if (what == QLatin1String("deflate")) {
            printFigures(measureDeflate(cl.value(QStringLiteral("pdf"))));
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

        int memoryDays = 212;
        if (cl.isSet(QStringLiteral("memory-days")))
            memoryDays = std::max(0, cl.value(QStringLiteral("memory-days")).toInt());

        preparePlant(o);
        QTemporaryDir tmp;
        const QString dir = cl.isSet(QStringLiteral("keep")) ? cl.value(QStringLiteral("keep")) : tmp.path();
        QDir().mkpath(dir);
        const QString enginePdf = QDir(dir).filePath(QStringLiteral("analitico.pdf"));
        const QString floorPdf = QDir(dir).filePath(QStringLiteral("floor.pdf"));
        const QString hostPdf = QDir(dir).filePath(QStringLiteral("host.pdf"));
        QStringList common;
        for (const char *opt : {"days", "boxes-per-day", "companies", "seed"})
            if (cl.isSet(QLatin1String(opt)))
                common << QStringLiteral("--") + QLatin1String(opt) << cl.value(QLatin1String(opt));

        const Figures st = bestRunIn(common + QStringList{QStringLiteral("--measure"), QStringLiteral("statements")},
                                     QStringLiteral("statements_cpu_ms"), repetitions);
        const Figures en = bestRunIn(common + QStringList{QStringLiteral("--measure"), QStringLiteral("engine"),
                                                          QStringLiteral("--pdf"), enginePdf},
                                     QStringLiteral("engine_cpu_ms"), repetitions);
        const Figures fl = bestRunIn(common + QStringList{QStringLiteral("--measure"), QStringLiteral("floor"),
                                                          QStringLiteral("--pdf"), floorPdf},
                                     QStringLiteral("floor_cpu_ms"), repetitions);
        const Figures df = bestRunIn({QStringLiteral("--measure"), QStringLiteral("deflate"), QStringLiteral("--pdf"),
                                      enginePdf},
                                     QStringLiteral("deflate_cpu_ms"), repetitions);
        Figures ho;
        for (int i = 0; i < repetitions; ++i) {
            const Figures f = measureHost(o, hostPdf);
            if (i == 0 || f.value(QStringLiteral("host_cpu_ms")) < ho.value(QStringLiteral("host_cpu_ms")))
                ho = f;
        }
        const Figures pv = bestRunIn(common + QStringList{QStringLiteral("--measure"), QStringLiteral("preview")},
                                     QStringLiteral("first_page_ms"), repetitions);
        const Figures se = bestRunIn(common + QStringList{QStringLiteral("--measure"), QStringLiteral("search")},
                                     QStringLiteral("search_ms"), repetitions);
        Figures longer;
        if (memoryDays > 0) {
            Options lo = o;
            lo.days = memoryDays;
            preparePlant(lo);
            QStringList args{QStringLiteral("--days"), QString::number(memoryDays), QStringLiteral("--measure"),
                             QStringLiteral("engine"), QStringLiteral("--pdf"),
                             QDir(dir).filePath(QStringLiteral("analitico-longer.pdf"))};
            for (const char *opt : {"boxes-per-day", "companies", "seed"})
                if (cl.isSet(QLatin1String(opt)))
                    args << QStringLiteral("--") + QLatin1String(opt) << cl.value(QLatin1String(opt));
            longer = measureIn(args);
            benchLogin(o);   // the month's plant again, for anything after
        }

        const double pages = fl.value(QStringLiteral("pages"));
        const auto s = [](const Figures &f, const char *key) { return f.value(QLatin1String(key)) / 1000; };
        const auto mb = [](const Figures &f) { return f.value(QStringLiteral("peak_kb")) / 1024; };
        const auto perS = [pages](double seconds) { return seconds > 0 ? pages / seconds : 0; };
        const double pdfMb = QFileInfo(enginePdf).size() / (1024.0 * 1024.0);
        std::printf("fastest of %d runs each, by processor time\n", repetitions);
        std::printf("report rows: %.0f, listed boxes: %.0f, dates: %.0f, box-list statements: %.0f\n",
                    st.value(QStringLiteral("rows")), st.value(QStringLiteral("listed_boxes")),
                    st.value(QStringLiteral("dates")), st.value(QStringLiteral("box_statements")));
        std::printf("%-38s %8s %10s %10s %10s %9s\n", "", "pages", "seconds", "cpu s", "pages/s", "peak MB");
        const auto row = [&](const char *what, double n, double wall, double cpu, double peakMb) {
            std::printf("%-38s %8.0f %10.2f %10.2f %10.1f %9.1f\n", what, n, wall, cpu, perS(cpu), peakMb);
        };
        row("engine, Analitico to PDF", pages, s(en, "engine_ms"), s(en, "engine_cpu_ms"), mb(en));
        row("whole romaneio-host --pdf run", pages, s(ho, "host_ms"), s(ho, "host_cpu_ms"), 0);
        row("floor, the engine's text runs to PDF", pages, s(fl, "floor_ms"), s(fl, "floor_cpu_ms"), mb(fl));
        std::printf("%-38s %8s %10.2f %10.2f %10s %9s\n", "floor, level-6 deflate of the content", "",
                    s(df, "deflate_ms"), s(df, "deflate_cpu_ms"), "", "");
        std::printf("  text runs: %.0f; content streams: %.0f, %.1f MB, deflated to %.1f MB\n",
                    fl.value(QStringLiteral("text_runs")), df.value(QStringLiteral("content_streams")),
                    df.value(QStringLiteral("content_bytes")) / 1048576, df.value(QStringLiteral("content_deflated_bytes")) / 1048576);
        std::printf("%-38s %8s %10.2f %10.2f %10s %9.1f\n", "statements (report, boxes, times)", "",
                    s(st, "statements_ms"), s(st, "statements_cpu_ms"), "", mb(st));
        std::printf("  of which the report statement opening: %.2f s\n", s(st, "statement_open_ms"));
        std::printf("%-38s %8s %10.3f %10s %10s %9.1f\n", "preview, first page after open", "",
                    s(pv, "first_page_ms"), "", "", mb(pv));
        std::printf("%-38s %8s %10.3f\n", "preview, first page from the click", "", s(pv, "first_page_from_click_ms"));
        std::printf("%-38s %8s %10.3f %10s %10s %9.1f\n", "outline, first entry once asked", "",
                    s(se, "outline_first_ms"), "", "", mb(se));
        std::printf("%-38s %8.0f %10.2f\n", "search through every page", se.value(QStringLiteral("searched_pages")),
                    s(se, "search_ms"));
        std::printf("  outline entries: %.0f\n", se.value(QStringLiteral("outline_entries")));
        std::printf("PDF: %.2f MB, %.1f KB a page\n", pdfMb, pages > 0 ? pdfMb * 1024 / pages : 0);

        const auto target = [](bool met) { return met ? "met" : "MISSED"; };
        const double hostMsPerPage = pages > 0 ? ho.value(QStringLiteral("host_cpu_ms")) / pages : 0;
        std::printf("target whole host run <= 3.5 ms of processor time a page: %.2f ms: %s\n", hostMsPerPage,
                    target(hostMsPerPage > 0 && hostMsPerPage <= 3.5));
        const double engineCpu = s(en, "engine_cpu_ms");
        const double cpuBudget = 1.25 * (s(fl, "floor_cpu_ms") + s(st, "statements_cpu_ms"));
        std::printf("target engine <= 1.25 x (floor + statements), processor time: %.2f s <= %.2f s (floor %.2f s, "
                    "statements %.2f s): %s\n",
                    engineCpu, cpuBudget, s(fl, "floor_cpu_ms"), s(st, "statements_cpu_ms"), target(engineCpu <= cpuBudget));
        const double peak = std::max({mb(en), mb(pv), mb(se)});
        std::printf("target peak memory <= 50 MB at %d days: %.1f MB: %s\n", o.days, peak, target(peak <= 50));
        if (memoryDays > 0)
            std::printf("target peak memory <= 50 MB at %d days: %.1f MB: %s\n", memoryDays, mb(longer),
                        target(mb(longer) <= 50));
        std::printf("target PDF at most half of 12.3 MB: %.2f MB: %s\n", pdfMb, target(pdfMb <= 12.3 / 2));
        const double firstS = s(pv, "first_page_ms");
        std::printf("target first preview page < 1 s: %.3f s: %s\n", firstS, target(firstS >= 0 && firstS < 1));
        const bool missed = !(hostMsPerPage > 0 && hostMsPerPage <= 3.5) || engineCpu > cpuBudget || peak > 50
                            || (memoryDays > 0 && mb(longer) > 50) || pdfMb > 12.3 / 2 || !(firstS >= 0 && firstS < 1);
        return missed ? 1 : 0;
    } catch (const data::DatabaseError &e) {
        std::fprintf(stderr, "bench_report: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
    return 0;
}
