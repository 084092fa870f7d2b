// File devices: what a reader of the written PDF finds in it.
#include "report_fixture.h"

#include "pdf_words.h"

#include "romaneio/report/newfile.h"
#include "romaneio/report/pdfdevice.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

using namespace romaneio::report;
using namespace romaneio::report::testing;

namespace {

// Prints small reports to files in a temporary folder and reads the results back as a PDF reader
// would: text, word positions, document information and bookmarks. The usual path is a LotReport
// built from rows, then the device type, the file name and print(). One bookmark test drives
// PdfDevice directly instead. Another group of tests makes a run fail or cancels it, and compares
// the folder with what was there before. The helpers for that change process-wide state, so they
// undo it in their destructors.
class Devices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The figures looked for below, such as "1.234,500" and "-3,000", are in Brazilian form,
        // so the default locale must be set before a report formats anything.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // A fatal failure in SetUp keeps the test body from running, so no test prints to a folder
        // that was not created.
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Devices, PdfFileCarriesLabelsFiguresAndPageNumbers)
{
    LotReport r({{"L-100", "PICANHA", 1234.5}, {"L-100", "ALCATRA", 20.25}, {"L-200", "MAMINHA", -3}});
    // The two L-100 rows share the first page and L-200 opens the second, which gives the two page
    // numbers and the two form feeds expected below.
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
    // The memo is placed only 5 mm high, but its text wraps over many lines, so the band has to
    // grow to show the last figure.
    d.setStretch(true);
    auto *memo = d.add<Memo>(QStringLiteral("Caixas"));
    memo->setGeometry(0, 5, 190, 5);
    memo->setAlignment(Align::Justify);
    QString boxes;
    // The pieces run from "1000,500 - 10" to "1059,500 - 69". Looking for the first and the last
    // figure shows that the whole text arrived and that justifying did not break a figure apart.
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
    // The labels stand 6 mm apart, at 10, 16, 22 and 28 mm. That leaves top at 34, and the header
    // is made 36 mm high to hold them.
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
    // For the line with a tab just the word after it is looked for, so the test does not fix what
    // spacing the tab turns into.
    for (const char *expected : {"Produção Ação Çé ñ ÿ", "Ŀeŋŧ Ştefan Žižek", "Peso ≤ 5 € Ω", "tabulação"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(Devices, ErrorsArriveAsExceptions)
{
    LotReport r({{"A", "x", 1}});
    // A refused device name must leave the device as it was, here still the initial "Screen".
    EXPECT_THROW(r.report.setDeviceType(QStringLiteral("Fax")), ReportError);
    EXPECT_EQ(r.report.deviceType(), QStringLiteral("Screen"));

    r.report.setDeviceType(QStringLiteral("PDFFile"));
    EXPECT_THROW(r.report.print(), ReportError);   // no file name

    // The folder is not there, and print() must report that as a ReportError instead of creating
    // it.
    r.report.setTextFileName(path("missing-folder/x.pdf"));
    EXPECT_THROW(r.report.print(), ReportError);
}

TEST_F(Devices, AnEventThatFailsStopsThePrintAndLeavesNoHalfFile)
{
    LotReport r({{"A", "x", 1}, {"A", "y", 1}});
    // The first row passes and the second throws, so the failure comes in the middle of a run. The
    // exception must come out of print(), and no file may stand under the final name.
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
    // With the dialog off the run needs nobody to answer it, and the PDF output format below sends
    // the pages to a file, where they can be read back.
    r.report.setShowPrintDialog(false);
    r.report.printer().setOutputFormat(QPrinter::PdfFormat);
    r.report.printer().setOutputFileName(path("printer.pdf"));
    // The report's own beforePrint belongs to the run, not to the page: two pages are printed and
    // it must fire once.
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
    // The first run has read the cursor to its end, so the product appears in the second file only
    // if print() goes back to the first row. A new file name keeps the first run's output from
    // passing for the second's.
    r.report.setTextFileName(path("dois.pdf"));
    r.report.print();
    EXPECT_TRUE(pdfText(path("dois.pdf")).contains(QStringLiteral("PICANHA")));
}

// ---- a PDF written whole or not at all ---------------------------------------

namespace {

// Cancels the run when asked for page `at`.
class CancelAt : public Progress
{
public:
    explicit CancelAt(int at) : m_at(at) {}
    // Returning false stops the run. With at = 4, pages 1 to 3 are let through and the request for
    // page 4 cancels.
    bool page(int n, int) override { return n < m_at; }

private:
    int m_at;
};

// Sets the progress factory for as long as the object lives. The factory is shared by all reports,
// so without the destructor later tests would be cancelled too. The destructor leaves an empty
// factory, not the one that was set before.
struct ProgressInstalled
{
    explicit ProgressInstalled(Report::ProgressFactory f) { Report::setProgressFactory(std::move(f)); }
    ~ProgressInstalled() { Report::setProgressFactory({}); }
};

// Files may grow to `bytes` only, as on a nearly full disk; a bigger write
// fails with EFBIG instead of killing the process.
struct FileSizeLimit
{
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        // The signal is ignored before the limit is lowered, because the default action of SIGXFSZ
        // ends the process.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Lowering the soft limit and leaving the hard one alone lets the destructor raise it
        // again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back up before the handler is restored, so the low limit is never in
        // force with the default action.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

// Makes three rows for each lot, named L-0 onwards, with weights 10, 11 and 12. With a new page
// per lot the number of lots sets the number of pages.
std::vector<Row> manyLots(int lots)
{
    std::vector<Row> rows;
    for (int l = 0; l < lots; ++l)
        for (int p = 0; p < 3; ++p)
            rows.push_back({QStringLiteral("L-%1").arg(l), QStringLiteral("PRODUTO %1").arg(p), 10.0 + p});
    return rows;
}

// A file that cannot be opened reads as empty, so a file that has vanished shows up as a
// difference from its earlier, non-empty bytes.
QByteArray contentsOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(Devices, PdfCarriesTitleAuthorCreatorAndCreationDate)
{
    LotReport r({{"A", "x", 1}});
    r.report.setDocumentTitle(QStringLiteral("Romaneio de Produção - Analítico"));
    // The author is set once the run has begun, so it reaches the file only if the document
    // information is taken after this event.
    r.report.beforePrint = [&] { r.report.setAuthor(QStringLiteral("JOSÉ")); };
    r.report.setDeviceType(QStringLiteral("PDFFile"));
    r.report.setTextFileName(path("info.pdf"));
    const QDateTime before = QDateTime::currentDateTime();
    r.report.print();
    const auto info = pdfInfo(path("info.pdf"));
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("Romaneio de Produção - Analítico"));
    EXPECT_EQ(info.value(QStringLiteral("Author")), QStringLiteral("JOSÉ"));
    EXPECT_EQ(info.value(QStringLiteral("Creator")), Report::creator());
    EXPECT_EQ(info.value(QStringLiteral("Pages")), QStringLiteral("1"));
    // pdfinfo shows the date in its own words; the year is enough to show it
    // was read as a date.
    EXPECT_TRUE(info.value(QStringLiteral("CreationDate")).contains(QString::number(before.date().year())))
        << info.value(QStringLiteral("CreationDate")).toStdString();
    EXPECT_TRUE(pdfText(path("info.pdf")).contains(QStringLiteral("Relatório de teste")));
}

TEST_F(Devices, AFullDiskIsAnErrorAndLeavesTheEarlierFileAndNoTemporaryOne)
{
    LotReport r(manyLots(60));
    r.lote->setNewPage(true);
    r.report.setDeviceType(QStringLiteral("PDFFile"));
    r.report.setTextFileName(path("cheio.pdf"));
    r.report.print();
    const QByteArray earlier = contentsOf(path("cheio.pdf"));
    // The earlier file has to be large enough for half its size to be a limit that the second run
    // meets while writing real content.
    ASSERT_GT(earlier.size(), 20000);

    // Another title makes the second document differ from the first, so an overwritten file could
    // not pass for the earlier one.
    r.report.setDocumentTitle(QStringLiteral("outro"));
    {
        // The second run needs about as much room as the first and gets half. The limit holds for
        // the whole process, so the block ends before the folder is examined.
        FileSizeLimit limit(rlim_t(earlier.size() / 2));
        try {
            r.report.print();
            ADD_FAILURE() << "a failed write was reported as written";
        } catch (const ReportError &e) {
            // The limit is a file-size limit, and it is named as one.
            EXPECT_TRUE(e.message().contains(QStringLiteral("tamanho máximo permitido"))) << e.what();
        }
    }
    EXPECT_EQ(contentsOf(path("cheio.pdf")), earlier);
    // Listing the whole folder, not just looking for one name, also reveals a temporary file under
    // whatever name it was written.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("cheio.pdf")});
}

// Each cause in its own words: a full disk is not a file-size limit, and
// neither is a read-only file a folder that cannot be written.
TEST(FileErrorReasons, EachCauseIsNamedForWhatItIs)
{
    const struct
    {
        int error;
        const char *says;
    } cases[] = {
        {ENOSPC, "não há espaço suficiente no disco"},
        {EFBIG, "o arquivo passaria do tamanho máximo permitido a este programa"},
        {EACCES, "não há permissão para gravar nesta pasta"},
        {EROFS, "a pasta está num disco somente de leitura"},
        {ENOENT, "a pasta não existe"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fileErrorReason(c.error, QString()), QString::fromUtf8(c.says)) << c.error;
}

TEST_F(Devices, ACancelledPdfLeavesTheEarlierFileAndNoTemporaryOne)
{
    LotReport r(manyLots(10));
    r.lote->setNewPage(true);
    r.report.setDeviceType(QStringLiteral("PDFFile"));
    r.report.setTextFileName(path("cancelado.pdf"));
    r.report.print();
    EXPECT_FALSE(r.report.cancelled());
    const QByteArray earlier = contentsOf(path("cancelado.pdf"));

    // The run would have ten pages and is stopped at the fourth. The factory stays installed to
    // the end of the test, so the last print() is cancelled as well. Cancelling is not an error:
    // print() returns and cancelled() tells.
    ProgressInstalled installed([](Report &) { return std::make_unique<CancelAt>(4); });
    r.report.print();
    EXPECT_TRUE(r.report.cancelled());
    EXPECT_EQ(contentsOf(path("cancelado.pdf")), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("cancelado.pdf")});

    QFile::remove(path("cancelado.pdf"));
    r.report.print();
    EXPECT_FALSE(QFile::exists(path("cancelado.pdf"))) << "a cancelled first run leaves no file at all";
}

// ---- a field keeps its text inside its width ---------------------------------

TEST_F(Devices, ATextTooLongForItsFieldIsCutAtTheFieldsEdge)
{
    // Fields 40 mm wide from x = 20 mm (margin 10 mm): nothing of their text
    // may pass 70 mm from the paper's edge, whatever the alignment; the end
    // that is kept follows the alignment.
    const QString longText = QStringLiteral("PICANHA BOVINA RESFRIADA EMBALADA A VACUO CX 20KG - MERCADO");
    const struct
    {
        Align align;
        const char *kept;   // a word that must be there
        const char *cut;    // a word that must not
    } cases[] = {
        {Align::Left, "PICANHA", "MERCADO"},
        {Align::Right, "MERCADO", "PICANHA"},
        {Align::Center, "A", "PICANHA"},
    };
    for (const auto &c : cases) {
        LotReport r({{"A", "x", 1}});
        auto *label = r.report.pageHeader().add<Label>(QStringLiteral("Longo"), longText);
        // With the 10 mm margin the label covers 20 to 60 mm from the paper's edge, the bounds
        // checked below with half a point to spare.
        label->setGeometry(10, 5, 40, 4.5);
        label->setAlignment(c.align);
        auto *after = r.report.pageHeader().add<Label>(QStringLiteral("Depois"), QStringLiteral("Peso:"));
        // The neighbour starts at 61 mm, 1 mm after the label ends. It must keep its place beside
        // a text that was cut.
        after->setGeometry(51, 5, 20, 4.5);
        r.report.setDeviceType(QStringLiteral("PDFFile"));
        r.report.setTextFileName(path("corte.pdf"));
        r.report.print();
        QStringList words;
        for (const auto &w : romaneio::test::pdfWords(path("corte.pdf"))) {
            // The labels' top is at 15 mm, 5 plus the margin, so words that begin between 14 and
            // 19 mm belong to this line.
            if (w.yMin < romaneio::test::mmToPt(14) || w.yMin > romaneio::test::mmToPt(19))
                continue;   // the title above, the page's body below
            if (w.text == QLatin1String("Peso:")) {
                EXPECT_GE(w.xMin, romaneio::test::mmToPt(60.9));
                continue;
            }
            words << w.text;
            EXPECT_LE(w.xMax, romaneio::test::mmToPt(60) + 0.5) << w.text.toStdString();
            EXPECT_GE(w.xMin, romaneio::test::mmToPt(20) - 0.5) << w.text.toStdString();
        }
        EXPECT_TRUE(words.contains(QString::fromLatin1(c.kept))) << words.join(u' ').toStdString();
        EXPECT_FALSE(words.contains(QString::fromLatin1(c.cut))) << words.join(u' ').toStdString();
    }
}

// ---- bookmarks -----------------------------------------------------------------

using romaneio::test::bookmarks;
using romaneio::test::qpdfCheck;

TEST_F(Devices, GroupsBecomeThePdfsBookmarks)
{
    // Lots on pages of their own; products inside, the third lot's second
    // product starting on the lot's second page (8 + 50 x 5 > 257 - 8).
    std::vector<Row> rows{{"L-1", "PICANHA", 1}, {"L-1", "ALCATRA", 1}, {"L-2", "MAMINHA", 1}};
    for (int i = 0; i < 50; ++i)
        rows.push_back({QStringLiteral("L-3 Ação"), QStringLiteral("CUPIM"), 1});
    // This product starts after its lot has run on to a second page, so its bookmark must name
    // page 4 while the lot's names page 3.
    rows.push_back({QStringLiteral("L-3 Ação"), QStringLiteral("FRALDINHA"), 1});
    LotReport r(rows);
    r.lote->setNewPage(true);
    // The caption is worked out from the cursor, so it has to be asked for while the cursor stands
    // on a row of the group that is starting.
    r.lote->outlineCaption = [&] { return QStringLiteral("Lote ") + r.cursor->value(QStringLiteral("LOTE")).toString(); };
    // Added after the lot group, this one lies inside it, and its bookmarks become children of the
    // lot's.
    Group &produto = r.report.addGroup(QStringLiteral("Produto"), QStringLiteral("PRODUTO"));
    produto.outlineCaption = [&] { return r.cursor->value(QStringLiteral("PRODUTO")).toString(); };
    r.report.setDeviceType(QStringLiteral("PDFFile"));
    r.report.setTextFileName(path("marcadores.pdf"));
    r.report.print();

    EXPECT_EQ(qpdfCheck(path("marcadores.pdf")), QString());
    // An entry is written as title@page, with two spaces of indent for each level below the top.
    EXPECT_EQ(bookmarks(path("marcadores.pdf")),
              (QStringList{"Lote L-1@1", "  PICANHA@1", "  ALCATRA@1", "Lote L-2@2", "  MAMINHA@2",
                           QStringLiteral("Lote L-3 Ação@3"), "  CUPIM@3", "  FRALDINHA@4"}));
    EXPECT_EQ(pdfInfo(path("marcadores.pdf")).value(QStringLiteral("Pages")), QStringLiteral("4"));
}

// A run passes its bookmarks on as its pages are made: an entry hangs from
// one passed in an earlier batch, also past a skipped level, as if all had
// been passed at once.
TEST_F(Devices, BookmarksPassedInBatchesHangAsIfPassedAtOnce)
{
    const auto entry = [](const char *title, int page, int level) {
        return OutlineEntry{QString::fromUtf8(title), page, level};
    };
    // ALCATRA must hang from Lote 7, passed three batches earlier with an empty batch between.
    // "Sem lote" has level 2 right after an entry of level 0, so it becomes that entry's direct
    // child and is listed one step in, not two.
    const std::vector<Outline> batches{
        {entry("2026-03-02", 1, 0), entry("Lote 7", 1, 1)},
        {entry("PICANHA", 2, 2)},
        {},
        {entry("ALCATRA", 3, 2), entry("Lote 8", 3, 1), entry("2026-03-03", 3, 0), entry("Sem lote", 3, 2)},
    };
    {
        PdfDevice pdf(path("lotes.pdf"), QSizeF(210, 297));
        for (const Outline &batch : batches) {
            // The device gets a page before each batch, four in total. The last batch comes while
            // page 4 is open and still points to page 3, so entries may name a page already left.
            pdf.newPage();
            pdf.addOutline(batch);
        }
        // The outline is complete only now, after the last batch. The block then ends the device's
        // life before other programs read the file.
        pdf.finish({});
    }
    EXPECT_EQ(qpdfCheck(path("lotes.pdf")), QString());
    EXPECT_EQ(bookmarks(path("lotes.pdf")), (QStringList{"2026-03-02@1", "  Lote 7@1", "    PICANHA@2",
                                                         "    ALCATRA@3", "  Lote 8@3", "2026-03-03@3",
                                                         "  Sem lote@3"}));
}

TEST_F(Devices, APdfWithoutOutlineStaysAValidFile)
{
    // No caption is set here, so there is nothing to bookmark. The file must still pass qpdf's
    // check and list no entries.
    LotReport r({{"A", "x", 1}});
    r.report.setDeviceType(QStringLiteral("PDFFile"));
    r.report.setTextFileName(path("simples.pdf"));
    r.report.print();
    EXPECT_EQ(qpdfCheck(path("simples.pdf")), QString());
    EXPECT_TRUE(bookmarks(path("simples.pdf")).isEmpty());
}
