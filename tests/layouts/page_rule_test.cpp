// The by-date layouts on rows from memory whose body ends just short of a
// page's bottom, printed to PDF and read back: no page holds group headers,
// fresh or "(continuação)", without a line of what they head.
#include "layout_builders.h"
#include <romaneio/report/datacursor.h>
#include <romaneio/report/element.h>
#include <romaneio/report/report.h>

#include "pdf_words.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace romaneio;
using namespace romaneio::packinglist;

namespace {

// A4 less the margins, the page header (48 mm) and the page footer (8 mm).
constexpr double kBody = 297 - 2 * 6.35 - 48 - 8;

struct ByDateReport
{
    report::Report report;
    report::MemoryCursor cursor;
    layout::BodyHandles body;

    // One date, one lot; products as given.
    ByDateReport(layout::BodyHandles (*build)(report::Report &), int products)
    {
        layout::setUpPage(report);
        layout::HeaderNames names;
        names.title = QStringLiteral("Romaneio de Produção");
        names.image = QStringLiteral("ppImage");
        names.dataInicial = QStringLiteral("ppDataInicial");
        names.dataFinal = QStringLiteral("ppDataFinal");
        names.checkBox = QStringLiteral("myCheckBox");
        names.userLabel = QStringLiteral("ppNomeUsuario");
        layout::buildPageHeader(report, names);
        layout::buildPageFooter(report, names);
        body = build(report);
        // No place filter: the place band never shows.
        body.placeHeader->setVisible(false);
        cursor.setFields({QStringLiteral("DATA_PRODUCAO"), QStringLiteral("LOTE"), QStringLiteral("ID_LOCAL_PRODUCAO"),
                          QStringLiteral("DESCRICAO_LOCAL_PRODUCAO"), QStringLiteral("PRODUTO"),
                          QStringLiteral("PESO_POR_PRODUTO"), QStringLiteral("QUANTIDADE_PECA_POR_PRODUTO"),
                          QStringLiteral("QUANTIDADE_POR_PRODUTO"), QStringLiteral("PESO_POR_LOTE"),
                          QStringLiteral("QUANTIDADE_PECA_POR_LOTE"), QStringLiteral("QUANTIDADE_POR_LOTE")});
        for (int p = 1; p <= products; ++p)
            cursor.addRow({QStringLiteral("02/03/2026"), QStringLiteral("L-0001"), QVariant(), QVariant(),
                           QStringLiteral("P-%1").arg(p, 2, 10, QLatin1Char('0')), 10.0, 2, 1, 10.0 * products,
                           2 * products, products});
        report.setDataCursor(&cursor);
    }

    // The words of each page of the printed PDF.
    std::map<int, QStringList> printToPdf(const QString &path)
    {
        report.setDeviceType(QStringLiteral("PDFFile"));
        report.setTextFileName(path);
        report.print();
        std::map<int, QStringList> pages;
        for (const test::PdfWord &w : test::pdfWords(path))
            pages[w.page] << w.text;
        return pages;
    }
};

class HeadersAndLines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

} // namespace

// "Analítico": the product's block (its header, the box list, its totals)
// fits an empty body but not what is left under the date and lot headers.
// Moving it to the next page gains nothing, since the headers come along, so
// it starts under them and runs on.
TEST_F(HeadersAndLines, AnaliticoStartsAProductTooTallForTheRoomUnderItsHeadersRightThere)
{
    ByDateReport r(&layout::buildAnalitico, 1);
    const double lh = r.body.boxes->lineHeight();
    const int boxes = int(std::floor((kBody - 7 - 7.5 - 0.5) / lh));
    ASSERT_GT(7 + 0.5 + boxes * lh + 7.5, kBody - 8 - 9) << "the block must not fit under the headers";
    QStringList lines;
    for (int i = 1; i <= boxes; ++i)
        lines << QStringLiteral("caixa-%1").arg(i, 3, 10, QLatin1Char('0'));
    r.report.detail().beforePrint = [&] { r.body.boxes->setLines(lines); };

    const auto pages = r.printToPdf(dir.filePath(QStringLiteral("analitico.pdf")));
    ASSERT_EQ(pages.size(), 2u);
    for (const auto &[page, words] : pages) {
        EXPECT_TRUE(words.contains(QStringLiteral("L-0001"))) << "page " << page;
        EXPECT_FALSE(words.filter(QRegularExpression(QStringLiteral("^caixa-\\d{3}$"))).isEmpty())
            << "page " << page << " holds headers only: " << words.join(u' ').toStdString();
    }
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("caixa-001")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("P-01")));
    EXPECT_TRUE(pages.at(2).contains(QStringLiteral("(continuação)")));
    EXPECT_TRUE(pages.at(2).contains(QStringLiteral("caixa-%1").arg(boxes, 3, 10, QLatin1Char('0'))));
}

// "Sintético por Data": the products and the lot's totals fill the first
// page to 0.8 mm of its bottom, the date's closing line (2 mm) does not fit.
// It does not open a page under "(continuação)" alone: the last product line
// and the lot's totals go along, under their lot's header repeated.
TEST_F(HeadersAndLines, SinteticoPorDataTakesTheLastLineAlongWithFootersThatDoNotFit)
{
    const int products = 39;
    ASSERT_LE(8 + 15.5 + products * 5 + 9, kBody);
    ASSERT_GT(8 + 15.5 + products * 5 + 9 + 2, kBody);
    ByDateReport r(&layout::buildSinteticoPorData, products);

    const auto pages = r.printToPdf(dir.filePath(QStringLiteral("sintetico.pdf")));
    ASSERT_EQ(pages.size(), 2u);
    for (const auto &[page, words] : pages)
        EXPECT_FALSE(words.filter(QRegularExpression(QStringLiteral("^P-\\d\\d$"))).isEmpty())
            << "page " << page << " holds no product line: " << words.join(u' ').toStdString();
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("P-38")));
    EXPECT_FALSE(pages.at(1).contains(QStringLiteral("P-39")));
    const QStringList &second = pages.at(2);
    EXPECT_TRUE(second.contains(QStringLiteral("P-39")));
    EXPECT_TRUE(second.contains(QStringLiteral("Total")));
    EXPECT_TRUE(second.contains(QStringLiteral("L-0001")));
    EXPECT_EQ(second.count(QStringLiteral("(continuação)")), 2) << "the date's and the lot's headers";
}
