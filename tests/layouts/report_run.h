#pragma once
// Runs a packing-list layout on the fixture's database the way the form does
// (the report statement prepared and opened, the header filled, the chosen
// report printed) into a PDF file, and reads the file back with pdftotext.

#include <romaneio/layouts/filter_panel.h>
#include <romaneio/layouts/packing_list_layouts.h>
#include <romaneio/server/embedded_server.h>
#include <romaneio/statements.h>

#include <QMap>
#include <QStringList>
#include <memory>
#include <string>

namespace romaneio::test {

class WritableCopy;

// The filter panel as the user left it.
class TestPanel : public packinglist::FilterPanel
{
public:
    TestPanel();

    packinglist::Filters values;
    QMap<packinglist::NameLabel, QString> labels;
    QString empresa = QStringLiteral("0");
    QString empresaNome = QStringLiteral("<Todas>");
    QString linhaProducao = QStringLiteral("0 - TODAS");

    packinglist::Filters filterValues() const override { return values; }
    QString nameLabelText(packinglist::NameLabel label) const override { return labels.value(label); }
    QString empresaText() const override { return empresa; }
    QString empresaNameText() const override { return empresaNome; }
    QString linhaProducaoDescricao() const override { return linhaProducao; }
};

struct PdfText
{
    QStringList pages;   // one text per page, as pdftotext -layout lays it out
    QString all() const { return pages.join(QLatin1Char('\f')); }
};

QString pdfToText(const QString &pdfPath);

// The name of a layout's report ("ppReport1" to "ppReport3"), for naming the
// cases a test runs on each layout.
std::string reportName(packinglist::Layout layout);

// A connection to the fixture's database under the alias the queries name,
// the report query and the layouts, for the life of a test.
class ReportRun
{
public:
    // On the fixture's shared database, or on a folder of the caller's (a
    // writable copy), reached through the backend under test.
    ReportRun();
    explicit ReportRun(const QString &folder);
    // On a private copy of the plant, for a test that changes its data.
    explicit ReportRun(const WritableCopy &copy);
    ~ReportRun();

    TestPanel panel;
    packinglist::PackingListLayouts &layouts();

    // Opens the report statement of `layout` with the panel's filters and
    // fills the header: the layout's rows are ready for its report.
    void open(packinglist::Layout layout);
    // The same, then the layout printed to a PDF.
    PdfText print(packinglist::Layout layout);
    // The file the last print() wrote.
    QString lastPdf() const;
    // Runs a statement on the session (e.g. setting the current company).
    void exec(const QString &sql);

private:
    explicit ReportRun(server::Connection connection);
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace romaneio::test
