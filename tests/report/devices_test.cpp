// File devices: what a reader of the written PDF finds in it.
#include "report_fixture.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace romaneio::report;
using namespace romaneio::report::testing;

namespace {

class Devices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Devices, PdfFileCarriesLabelsFiguresAndPageNumbers)
{
    LotReport r({{"L-100", "PICANHA", 1234.5}, {"L-100", "ALCATRA", 20.25}, {"L-200", "MAMINHA", -3}});
    r.lote->setNewPage(true);
    auto *box = r.report.pageHeader().add<CheckBox>(QStringLiteral("Lista"), QStringLiteral("Listar Caixas"));
    box->setGeometry(110, 0, 80, 5);
    box->setChecked(true);
    r.report.setDeviceType(QStringLiteral("PDFFile"));
    r.report.setTextFileName(path("lotes.pdf"));
    r.report.print();

    const QString text = pdfText(path("lotes.pdf"));
    for (const char *expected : {"Relatório de teste", "L-100", "PICANHA", "1.234,500", "20,250", "-3,000",
                                 "L-200", "Fim do lote", "Pag.: 1", "Pag.: 2", "Listar Caixas"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(text.count(u'\f'), 2) << "two pages";
}

TEST_F(Devices, JustifiedMemoKeepsItsFiguresReadable)
{
    LotReport r({{"A", "x", 1}});
    Band &d = r.report.detail();
    d.setStretch(true);
    auto *memo = d.add<Memo>(QStringLiteral("Caixas"));
    memo->setGeometry(0, 5, 190, 5);
    memo->setAlignment(Align::Justify);
    QString boxes;
    for (int i = 0; i < 60; ++i)
        boxes += QStringLiteral(" %1,500 - %2 | ").arg(1000 + i).arg(i % 90 + 10);
    memo->lines().append(boxes);
    r.report.setDeviceType(QStringLiteral("PDFFile"));
    r.report.setTextFileName(path("memo.pdf"));
    r.report.print();
    const QString text = pdfText(path("memo.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("1000,500"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1059,500"))) << text.toStdString();
}

// Latin text is drawn from the glyphs each font keeps; anything else (other
// scripts, symbols past Latin Extended) goes through the shaper. A reader of
// the PDF must find both, whatever the alignment.
TEST_F(Devices, TextOfEveryKindReachesThePdf)
{
    const struct
    {
        const char *text;
        Align align;
    } cases[] = {
        {"Produção Ação Çé ñ ÿ", Align::Left},
        {"Ŀeŋŧ Ştefan Žižek", Align::Right},
        {"Peso ≤ 5 € Ω", Align::Center},
        {"Quebra\tcom tabulação", Align::Left},
    };
    LotReport r({{"A", "x", 1}});
    double top = 10;
    for (const auto &c : cases) {
        auto *label = r.report.pageHeader().add<Label>(QStringLiteral("L"), QString::fromUtf8(c.text));
        label->setGeometry(0, top, 150, 5);
        label->setAlignment(c.align);
        top += 6;
    }
    r.report.pageHeader().setHeight(top + 2);
    r.report.setDeviceType(QStringLiteral("PDFFile"));
    r.report.setTextFileName(path("textos.pdf"));
    r.report.print();
    const QString text = pdfText(path("textos.pdf"));
    for (const char *expected : {"Produção Ação Çé ñ ÿ", "Ŀeŋŧ Ştefan Žižek", "Peso ≤ 5 € Ω", "tabulação"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(Devices, ErrorsArriveAsExceptions)
{
    LotReport r({{"A", "x", 1}});
    EXPECT_THROW(r.report.setDeviceType(QStringLiteral("Fax")), ReportError);
    EXPECT_EQ(r.report.deviceType(), QStringLiteral("Screen"));

    r.report.setDeviceType(QStringLiteral("PDFFile"));
    EXPECT_THROW(r.report.print(), ReportError);   // no file name

    r.report.setTextFileName(path("missing-folder/x.pdf"));
    EXPECT_THROW(r.report.print(), ReportError);
}

TEST_F(Devices, AnEventThatFailsStopsThePrintAndLeavesNoHalfFile)
{
    LotReport r({{"A", "x", 1}, {"A", "y", 1}});
    r.report.detail().beforePrint = [&] {
        if (r.cursor->value(QStringLiteral("PRODUTO")).toString() == QLatin1String("y"))
            throw std::runtime_error("ORA-01013");
    };
    r.report.setDeviceType(QStringLiteral("PDFFile"));
    r.report.setTextFileName(path("broken.pdf"));
    EXPECT_THROW(r.report.print(), std::runtime_error);
    EXPECT_FALSE(QFile::exists(path("broken.pdf")));
}

TEST_F(Devices, PrinterWithoutDialogPrintsEveryPage)
{
    LotReport r({{"A", "PICANHA", 1}, {"B", "ALCATRA", 2}});
    r.lote->setNewPage(true);
    r.report.setDeviceType(QStringLiteral("Printer"));
    r.report.setShowPrintDialog(false);
    r.report.printer().setOutputFormat(QPrinter::PdfFormat);
    r.report.printer().setOutputFileName(path("printer.pdf"));
    int runs = 0;
    r.report.beforePrint = [&] { ++runs; };
    r.report.print();
    EXPECT_EQ(runs, 1);
    const QString text = pdfText(path("printer.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("PICANHA")));
    EXPECT_TRUE(text.contains(QStringLiteral("ALCATRA")));
    EXPECT_EQ(text.count(u'\f'), 2);
}

TEST_F(Devices, PrintingAgainRunsTheReportAgainFromItsFirstRow)
{
    LotReport r({{"A", "PICANHA", 1}});
    r.report.setDeviceType(QStringLiteral("PDFFile"));
    r.report.setTextFileName(path("um.pdf"));
    r.report.print();
    r.report.setTextFileName(path("dois.pdf"));
    r.report.print();
    EXPECT_TRUE(pdfText(path("dois.pdf")).contains(QStringLiteral("PICANHA")));
}
