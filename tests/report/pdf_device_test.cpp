// The PDF device: its pages look as the screen draws them, each text is one
// text-show operation, and its fonts are subset and embedded with their
// ToUnicode maps.
#include "report_fixture.h"

#include "romaneio/report/band.h"
#include "romaneio/report/element.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace romaneio::report;
using namespace romaneio::report::testing;

namespace {

// The resolution shared by painted() and rasterised(), so that their images have the same size but
// for rounding. At 100 dpi a pixel is 0.254 mm, which makes the 4-pixel cells of compare() about 1
// mm wide.
constexpr int kDpi = 100;

// A program that cannot start, runs longer than 60 seconds or exits with a code other than 0 gives
// a null string. Callers therefore meet a failure as missing text in their own checks, and the
// error output is not kept.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A page of every kind of element: fonts of several sizes and faces, a
// justified memo, a coloured text, lines, a filled rounded shape, a ticked
// box and a picture.
struct EveryElement
{
    // Everything goes into the page header, so the first page shows all of it whatever the rows
    // are, and comparing that one page is enough.
    EveryElement() : lots({{"L-100", "PICANHA", 1234.5}, {"L-100", "ALCATRA", 20.25}, {"L-200", "MAMINHA", -3}})
    {
        Band &h = lots.report.pageHeader();
        h.setHeight(70);
        const struct
        {
            const char *text;
            double size;
            bool bold, italic;
            Align align;
        } texts[] = {
            {"Romaneio de Produção - Analítico", 14, true, false, Align::Center},
            {"Empresa: 2 - FRIGORÍFICO SÃO JOSÉ", 8, false, false, Align::Left},
            {"Período: 01/03/2026 a 31/03/2026", 8, false, true, Align::Right},
            {"Peso ≤ 5 € Ω", 10, true, true, Align::Left},
        };
        // The four texts start at 12, 19, 26 and 33 mm, which leaves top at 40 for the memo below.
        // With its 12 mm the memo ends at 52, inside the 70 mm band.
        double top = 12;
        for (const auto &t : texts) {
            auto *label = h.add<Label>(QStringLiteral("T"), QString::fromUtf8(t.text));
            label->setGeometry(0, top, 190, 6);
            // The four entries cover bold, regular, italic and bold italic once each, so the font
            // test finds several faces of one family in the file.
            label->setFont(Font{QStringLiteral("Arial"), t.size, t.bold, t.italic, false});
            label->setAlignment(t.align);
            top += 7;
        }
        auto *red = h.add<Label>(QStringLiteral("Vermelho"), QStringLiteral("CANCELADO"));
        red->setGeometry(150, 0, 40, 5);
        red->setColor(Qt::red);
        auto *memo = h.add<Memo>(QStringLiteral("Caixas"));
        memo->setGeometry(0, top, 190, 12);
        memo->setAlignment(Align::Justify);
        // The entries form one paragraph, " 1000,500 - 10 | " being the first. It has to be long
        // enough to wrap, because the last line of a paragraph is not justified and a single line
        // would leave justification untested.
        QString boxes;
        for (int i = 0; i < 14; ++i)
            boxes += QStringLiteral(" %1,500 - %2 | ").arg(1000 + i).arg(i + 10);
        memo->lines().append(boxes);
        auto *rule = h.add<Line>(QStringLiteral("Linha"), Qt::Horizontal);
        rule->setGeometry(0, 66, 190, 1);
        rule->setPenWidth(0.5);
        auto *shape = h.add<Shape>(QStringLiteral("Moldura"));
        shape->setGeometry(100, 50, 60, 12);
        shape->setFill(QColor(220, 220, 220));
        shape->setRadius(2);
        auto *tick = h.add<CheckBox>(QStringLiteral("Lista"), QStringLiteral("Listar Caixas"));
        tick->setGeometry(0, 52, 50, 5);
        tick->setChecked(true);
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter pp(&picture);
        // Only the left half is blue, so a picture mirrored sideways would differ from the
        // screen's.
        pp.fillRect(0, 0, 20, 20, QColor(30, 60, 150));
        // The painter has to let go of the image before it is handed to the element.
        pp.end();
        auto *logo = h.add<Image>(QStringLiteral("Logo"));
        logo->setGeometry(170, 48, 20, 10);
        logo->setPicture(picture);
    }

    // The first page as the screen draws it, at kDpi on white.
    QImage painted()
    {
        const QSizeF mm = lots.report.pageSize();
        QImage img(int(std::lround(mm.width() / 25.4 * kDpi)), int(std::lround(mm.height() / 25.4 * kDpi)),
                   QImage::Format_RGB32);
        // A new QImage holds undefined pixels; without the fill the paper itself could differ from
        // the PDF's white.
        img.fill(Qt::white);
        Generator gen(lots.report);
        PagePlan page;
        if (!gen.nextPage(page))
            return {};
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Pixels per layout unit: kDpi / 25.4 is pixels per millimetre, and a millimetre has
        // kUnitsPerMm units. renderPage() can then draw in its own units.
        const double scale = kDpi / 25.4 / kUnitsPerMm;
        p.scale(scale, scale);
        renderPage(lots.report, page, gen.images(), p);
        return img;
    }

    LotReport lots;
};

// The first page of a PDF as poppler rasterises it, at kDpi.
QImage rasterised(const QString &pdf, const QString &prefix)
{
    // pdftoppm writes a file and prints nothing of use, so null output alone does not prove a
    // failure; the run counts as failed only if the picture is absent too. With -singlefile the
    // name is the prefix plus .png, without a page number.
    if (run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix})
            .isNull()
        && !QFile::exists(prefix + QStringLiteral(".png")))
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// How far two renderings of a page differ once antialiasing is evened out:
// both are averaged over 4 x 4 pixel cells and compared in grey; the worst
// cell's difference (0-255) and the share of cells differing by more than
// 48.
struct Difference
{
    int worst = 0;
    double share = 0;
};

// Works on the area both images share and leaves out pixels at the right and bottom that do not
// fill a cell.
Difference compare(const QImage &a, const QImage &b)
{
    const int cell = 4;
    const int w = std::min(a.width(), b.width()) / cell, h = std::min(a.height(), b.height()) / cell;
    Difference d;
    int off = 0;
    for (int cy = 0; cy < h; ++cy)
        for (int cx = 0; cx < w; ++cx) {
            // Greys are summed before they are subtracted, so a dark pixel that moves within its
            // cell cancels out; only a change in the cell's total ink counts.
            int sa = 0, sb = 0;
            for (int y = cy * cell; y < (cy + 1) * cell; ++y)
                for (int x = cx * cell; x < (cx + 1) * cell; ++x) {
                    sa += qGray(a.pixel(x, y));
                    sb += qGray(b.pixel(x, y));
                }
            // Four black pixels on white in one image only give 4 x 255 / 16 = 63 and the cell
            // counts; three give 47 and it does not.
            const int diff = std::abs(sa - sb) / (cell * cell);
            d.worst = std::max(d.worst, diff);
            off += diff > 48;
        }
    // Images without a whole cell count as fully different, so an empty picture cannot pass for a
    // match.
    d.share = w * h > 0 ? double(off) / (w * h) : 1;
    return d;
}

class PdfDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default locale belongs to the whole process, so it is set before every test rather
        // than taken from the machine.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Device and file name must be set before print() runs. The path comes back whether or not a
    // file was written; a missing one shows up in the tool that reads it.
    QString print(Report &report, const char *name)
    {
        report.setDeviceType(QStringLiteral("PDFFile"));
        report.setTextFileName(path(name));
        report.print();
        return path(name);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PdfDeviceTest, PagesLookAsTheScreenDrawsThem)
{
    EveryElement page;
    const QImage screen = page.painted();
    // The same report is run a second time here, now through the PDF device.
    const QImage pdf = rasterised(print(page.lots.report, "every.pdf"), path("every"));
    ASSERT_FALSE(screen.isNull());
    ASSERT_FALSE(pdf.isNull()) << "pdftoppm could not read the file";
    // The pixel sizes may round apart by one.
    ASSERT_LE(std::abs(pdf.height() - screen.height()) + std::abs(pdf.width() - screen.width()), 2);
    // A page of 827 x 1169 pixels has 206 x 292 = 60152 cells, so up to 120 of them may differ.
    const Difference same = compare(screen, pdf);
    EXPECT_LT(same.share, 0.002) << "worst cell " << same.worst;

    // The measure sees a page drawn half a millimetre off.
    QImage shifted(screen.size(), QImage::Format_RGB32);
    shifted.fill(Qt::white);
    // The offset is 0.5 / 25.4 x 100 x 4 = 7.9 pixels, nearly two cells, so averaging within a
    // cell cannot hide it. The temporary painter ends with this statement, before compare() reads
    // the image.
    QPainter(&shifted).drawImage(QPointF(0.5 / 25.4 * kDpi * 4, 0), screen);
    EXPECT_GT(compare(shifted, pdf).share, 0.002);
}

TEST_F(PdfDeviceTest, EachTextIsOneTextShowOperation)
{
    LotReport r({{"L-100", "PICANHA", 1234.5}, {"L-100", "ALCATRA", 20.25}, {"L-200", "MAMINHA", -3}});
    const QString pdf = print(r.report, "runs.pdf");
    int texts = 0;
    // Counts the texts on the page plans: what follows the first colon of a description, split at
    // the bars, with empty parts left out. "a|b" counts as two.
    for (const PagePlan &page : allPages(r.report))
        for (const QString &line : describe(r.report, page))
            texts += int(line.mid(line.indexOf(u':') + 1).split(u'|', Qt::SkipEmptyParts).size());
    ASSERT_GT(texts, 10);

    const QString plain = path("runs-plain.pdf");
    // Page contents are normally compressed; the QDF form writes them out as plain text, where
    // operators can be searched for.
    run(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf, plain});
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so binary parts of the file cannot upset the
    // decoding.
    const QString content = QString::fromLatin1(f.readAll());
    const auto count = [&content](const char *op) {
        return int(content.count(QRegularExpression(QString::fromLatin1(op))));
    };
    const int shows = count("\\bT[Jj]\\b");
    EXPECT_GE(shows, 1);
    // Drawn glyph by glyph, PICANHA alone would take seven operations, and the total would soon
    // pass the number of texts.
    EXPECT_LE(shows, texts) << "a text-show operation per glyph, not per text";
    EXPECT_LE(count("\\bT[dD]\\b"), texts);
}

TEST_F(PdfDeviceTest, FontsAreSubsetAndEmbeddedWithTheirToUnicodeMaps)
{
    EveryElement page;
    const QString fonts = run(QStringLiteral("pdffonts"), {print(page.lots.report, "fonts.pdf")});
    // If pdffonts fails, the output is null, the list is empty and the size check below stops the
    // test.
    const QStringList lines = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);   // past the two heading lines
    ASSERT_GE(lines.size(), 3) << fonts.toStdString() << "regular, bold, italic and bold italic faces";
    for (const QString &line : lines) {
        // The elements ask for Arial, so the test relies on the system substituting Liberation
        // Sans. A subset font carries a tag before its name, hence a search instead of an
        // equality.
        EXPECT_TRUE(line.contains(QStringLiteral("LiberationSans"))) << line.toStdString();
        // name type encoding emb sub uni object ID
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("\\byes\\s+yes\\s+yes\\b")))) << line.toStdString();
    }
}

// The pages, their resources and the bookmarks are packed into object
// streams; the page contents, fonts and pictures stay streams of their own.
TEST_F(PdfDeviceTest, SmallObjectsArePackedIntoObjectStreams)
{
    EveryElement page;
    const QString pdf = print(page.lots.report, "packed.pdf");
    // Started directly and not through run(), which would drop the output that explains a failed
    // check.
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    const QString xref = run(QStringLiteral("qpdf"), {QStringLiteral("--show-xref"), pdf});
    EXPECT_GT(xref.count(QStringLiteral(": compressed")), 3) << xref.toStdString();
    const QString pages = run(QStringLiteral("qpdf"), {QStringLiteral("--show-pages"), pdf});
    // Ties the page list to the cross-reference table: "page 1: 7 0 R" gives 7, and the table must
    // then list 7/0 as compressed. Objects inside an object stream have generation 0.
    const QRegularExpressionMatch first = QRegularExpression(QStringLiteral("page 1: (\\d+) 0 R")).match(pages);
    ASSERT_TRUE(first.hasMatch()) << pages.toStdString();
    EXPECT_TRUE(xref.contains(first.captured(1) + QStringLiteral("/0: compressed"))) << xref.toStdString();
}

// Many runs on one baseline, of long texts: each starts where it was laid
// out, not where the text before it ends by the PDF's rounded widths.
TEST_F(PdfDeviceTest, EveryRunOfALineStartsWhereItWasLaidOut)
{
    LotReport r({{"A", "x", 1}});
    Band &h = r.report.pageHeader();
    h.setHeight(20);
    // The labels are 31 mm wide and adjoin, so an error in the width of one text would push the
    // next.
    const double lefts[] = {0, 31, 62, 93, 124, 155};
    for (double left : lefts) {
        auto *label = h.add<Label>(QStringLiteral("L"), QStringLiteral("Frigorífico Vale %1").arg(int(left)));
        label->setGeometry(left, 12, 31, 5);
        // The first two labels are regular and the other four bold, so the line also changes font
        // on the way.
        label->setFont(Font{QStringLiteral("Arial"), 9, left > 60, false, false});
    }
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), print(r.report, "line.pdf"),
                                                           QStringLiteral("-")});
    const double margin = r.report.margins().left();
    for (double left : lefts) {
        // Matches the first word of a label; its xMin is in points from the left edge of the page.
        const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>Frigorífico</word>"));
        bool found = false;
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const double x = it.next().captured(1).toDouble();
            // With a margin of 10 mm, the label at 31 mm is expected at 41 x 72 / 25.4 = 116.22
            // points. The tolerance of 0.02 points is about 0.007 mm, tight enough to show
            // rounding that adds up along the line.
            found = found || std::abs(x - (margin + left) * 72 / 25.4) < 0.02;
        }
        EXPECT_TRUE(found) << "no run starts at " << left << " mm\n" << html.toStdString();
    }
}
