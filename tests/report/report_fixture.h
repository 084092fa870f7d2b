#pragma once
// Small reports fed from memory, and readers of what their pages hold.

#include "romaneio/report/datacursor.h"
#include "romaneio/report/pagination.h"
#include "romaneio/report/report.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace romaneio::report::testing {

// One line per placed band: "<band name>: text|text|..." (memo lines joined
// with "/").
QStringList describe(const Report &report, const PagePlan &page);

// Every page of a run, made with a fresh generator.
std::vector<PagePlan> allPages(Report &report);

// Names of the bands placed on a page, in order.
QStringList bandNames(const Report &report, const PagePlan &page);

// The text of the first piece of each placed band named `band`.
QStringList textsOf(const Report &report, const PagePlan &page, const QString &band, int element = 0);

// Rows (LOTE, PRODUTO, PESO) in report order.
struct Row
{
    QString lote;
    QString produto;
    double peso;
};
std::unique_ptr<MemoryCursor> cursorOf(const std::vector<Row> &rows);

// A report over LOTE/PRODUTO/PESO with a page header and footer of 10 mm, a
// group per LOTE and a 5 mm detail band printing PRODUTO and PESO.
struct LotReport
{
    explicit LotReport(const std::vector<Row> &rows);
    std::unique_ptr<MemoryCursor> cursor;
    Report report;
    Group *lote = nullptr;
};

QString pdfText(const QString &path);
// pdfinfo's "Name: value" lines.
QMap<QString, QString> pdfInfo(const QString &path);

} // namespace romaneio::report::testing
