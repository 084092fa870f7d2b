/*
 * Takes a layout from an open connection to the text of its printed pages. The connection is
 * adopted by the Data_Base database when a ReportRun is built; open() then prepares the layout's
 * rows, and print() does the same before writing a numbered PDF and reading it back through
 * pdftotext. Teardown goes the other way: the run closes, the database lets go of the handle, and
 * the connection ends last.
 */
#include "report_run.h"

#include "fixture.h"
#include "test_backend.h"

#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/layouts/packing_list_run.h>
#include <romaneio/report/report.h>

#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace romaneio::test {

using packinglist::NameLabel;

TestPanel::TestPanel()
{
    const Fixture &f = Fixture::instance();
    values.dataInicial = f.options().firstDay;
    // Both ends are included, so the last day is days - 1 after the first: ten days from the 1st
    // end on the 10th.
    values.dataFinal = f.options().firstDay.addDays(f.options().days - 1);
    labels = {
        {NameLabel::Lote, QStringLiteral("<Todos>")},    {NameLabel::Familia, QStringLiteral("<Todas>")},
        {NameLabel::Grupo, QStringLiteral("<Todos>")},   {NameLabel::Linha, QStringLiteral("<Todas>")},
        {NameLabel::Produto, QStringLiteral("<Todos>")}, {NameLabel::Ordem, QStringLiteral("<Todas>")},
    };
}

QString pdfToText(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          pdfPath, QStringLiteral("-")});
    // The wait also returns false when pdftotext cannot be started, so a machine without it ends
    // in this exception too.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("pdftotext failed on " + pdfPath.toStdString() + ": "
                                 + p.readAllStandardError().toStdString());
    // Compatibility forms: the PDF's ligatures ("ﬁ") read back as their letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

std::string reportName(packinglist::Layout layout)
{
    switch (layout) {
    case packinglist::Layout::Analitico:
        return "ppReport1";
    case packinglist::Layout::SinteticoPorData:
        return "ppReport2";
    case packinglist::Layout::SinteticoPorPeriodo:
        break;
    }
    return "ppReport3";
}

struct ReportRun::Private
{
    Private(const TestPanel &panel, const QString &folder) : connection(folder), run(panel) {}
    ~Private()
    {
        run.close();
        database.release();
    }

    // Declared first so that it is destroyed last, after the members that work over its handle.
    HostConnection connection;
    data::Database database{QStringLiteral("Data_Base")};
    packinglist::PackingListRun run;
    QTemporaryDir dir;
    int runs = 0;
};

ReportRun::ReportRun() : ReportRun(Fixture::instance().folder()) {}

ReportRun::ReportRun(const WritableCopy &copy) : ReportRun(copy.folder()) {}

// The class declares panel before d, so panel is already built here and outlives the run.
ReportRun::ReportRun(const QString &folder) : d(std::make_unique<Private>(panel, folder))
{
    d->database.adopt(d->connection.handle());
}

ReportRun::~ReportRun() = default;

packinglist::PackingListLayouts &ReportRun::layouts()
{
    return d->run.layouts();
}

void ReportRun::open(packinglist::Layout layout)
{
    d->run.open(layout);
}

PdfText ReportRun::print(packinglist::Layout layout)
{
    open(layout);
    const QString path = d->dir.filePath(QStringLiteral("romaneio-%1.pdf").arg(++d->runs));
    d->run.toPdf(path);

    PdfText out;
    // pdftotext ends each page with a form feed, so two pages split into three pieces; the empty
    // last one is dropped to keep one entry per page.
    out.pages = pdfToText(path).split(QLatin1Char('\f'));
    if (!out.pages.isEmpty() && out.pages.last().trimmed().isEmpty())
        out.pages.removeLast();
    return out;
}

QString ReportRun::lastPdf() const
{
    // Names a file only after a print(), and the file goes with the temporary folder when this
    // object is destroyed.
    return d->dir.filePath(QStringLiteral("romaneio-%1.pdf").arg(d->runs));
}

void ReportRun::exec(const QString &sql)
{
    data::Query q;
    q.setSqlText(sql);
    q.execSql();
}

} // namespace romaneio::test
