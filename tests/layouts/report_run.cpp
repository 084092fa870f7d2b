#include "report_run.h"

#include "fixture.h"
#include "test_backend.h"

#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/forms/querycursor.h>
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
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("pdftotext failed on " + pdfPath.toStdString() + ": "
                                 + p.readAllStandardError().toStdString());
    // Compatibility forms: the PDF's ligatures ("ﬁ") read back as their letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

struct ReportRun::Private
{
    Private(const TestPanel &panel, const QString &folder) : connection(folder), layouts(panel), cursor(relatorio) {}

    HostConnection connection;
    data::Database database{QStringLiteral("Data_Base")};
    packinglist::PackingListLayouts layouts;
    data::Query relatorio;
    forms::QueryCursor cursor;
    QTemporaryDir dir;
    int runs = 0;
};

ReportRun::ReportRun() : ReportRun(Fixture::instance().folder()) {}

ReportRun::ReportRun(const WritableCopy &copy) : ReportRun(copy.folder()) {}

ReportRun::ReportRun(const QString &folder) : d(std::make_unique<Private>(panel, folder))
{
    d->database.adopt(d->connection.handle());
    d->layouts.setDataCursor(&d->cursor);
}

ReportRun::~ReportRun()
{
    d->relatorio.close();
    d->layouts.Q_Peso().close();
    d->layouts.Q_Horario().close();
    d->database.release();
}

packinglist::PackingListLayouts &ReportRun::layouts()
{
    return d->layouts;
}

PdfText ReportRun::print(int layoutIndex)
{
    const packinglist::Layout layout = packinglist::layoutFromIndex(layoutIndex);
    packinglist::prepareReport(d->relatorio, layout, panel.values);
    d->relatorio.open();
    d->layouts.fillHeader(layout);

    report::Report &r = d->layouts.reportFor(layout);
    const QString path = d->dir.filePath(QStringLiteral("romaneio-%1.pdf").arg(++d->runs));
    r.setDeviceType(QStringLiteral("PDFFile"));
    r.setTextFileName(path);
    r.setShowPrintDialog(false);
    r.print();

    PdfText out;
    out.pages = pdfToText(path).split(QLatin1Char('\f'));
    if (!out.pages.isEmpty() && out.pages.last().trimmed().isEmpty())
        out.pages.removeLast();
    return out;
}

QString ReportRun::lastPdf() const
{
    return d->dir.filePath(QStringLiteral("romaneio-%1.pdf").arg(d->runs));
}

void ReportRun::exec(const QString &sql)
{
    data::Query q;
    q.setSqlText(sql);
    q.execSql();
}

} // namespace romaneio::test
