// The engine's own font: pages break the same whatever fonts the machine has.
// The same report is paginated here and in copies of this program that see no
// installed font at all, or only DejaVu (a bare Debian), through fontconfig.
#include "report_fixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace romaneio::report;
using namespace romaneio::report::testing;

namespace {

// Where every line of a long justified box list breaks, and every page.
QString paginationSignature()
{
    // Set here because the parent and its child processes both run this function, and the default
    // could otherwise differ between them through the environment or an earlier test.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    std::vector<Row> rows;
    // Integer division puts eight rows in each lot: rows 0 to 7 are L-0, rows 32 to 39 are L-4.
    for (int i = 0; i < 40; ++i)
        rows.push_back({QStringLiteral("L-%1").arg(i / 8), QStringLiteral("PRODUTO %1").arg(i), 1000.5 + i});
    LotReport r(rows);
    Band &d = r.report.detail();
    d.setStretch(true);
    auto *memo = d.add<Memo>(QStringLiteral("Caixas"));
    memo->setGeometry(0, 5, 190, 4);
    memo->setAlignment(Align::Justify);
    Font small;
    small.pointSize = 8;
    memo->setFont(small);
    // The text is built per row from its weight, so memos differ in length: 1010 % 37 + 5 gives 16
    // boxes. Box 3 reads "31,339 - 04". Nothing is random, so each process builds the same text.
    d.beforePrint = [&] {
        QString boxes;
        const int n = r.cursor->value(QStringLiteral("PESO")).toInt() % 37 + 5;
        for (int i = 0; i < n; ++i)
            boxes += QStringLiteral(" %1,%2 - %3 | ").arg(10 + i * 7 % 30).arg(i * 113 % 1000, 3, 10, QLatin1Char('0')).arg(i % 20 + 1, 2, 10, QLatin1Char('0'));
        // One long string, so every line break comes from measuring the text with the font.
        memo->lines() = QStringList{boxes};
    };
    QStringList out;
    for (const PagePlan &p : allPages(r.report))
        out << describe(r.report, p).join(u'\n') << QStringLiteral("\f");
    // Each page adds two entries, its description and a form feed, hence the halving: six entries
    // are three pages. The count stays readable beside the hash to help explain a mismatch.
    return QString::fromLatin1(QCryptographicHash::hash(out.join(QString()).toUtf8(), QCryptographicHash::Sha1).toHex())
        + QStringLiteral(" pages=") + QString::number(out.size() / 2);
}

// Runs this same program under a fontconfig file listing only the given dir elements, and returns
// the signature it prints. The caller's directory holds the file and the cache, so it must outlive
// the call.
QString signatureWith(const QString &fontDirs, QTemporaryDir &dir)
{
    QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
    conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
    conf.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n" + fontDirs.toUtf8()
               + "<cachedir>" + dir.filePath(QStringLiteral("cache")).toUtf8() + "</cachedir>\n</fontconfig>\n");
    // Closing writes out the buffered text before the child reads it.
    conf.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf.fileName());
    env.insert(QStringLiteral("ROMANEIO_PRINT_SIGNATURE"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // The filter keeps the child to the printing test; running them all would make it start
    // children of its own.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EngineFont.PrintsItsSignature")});
    if (!child.waitForFinished(60000))
        return QStringLiteral("(timed out)");
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("SIGNATURE "));
    // Skips the ten characters of the marker and keeps the rest of that line. With no marker the
    // whole output is returned, so the failed comparison shows what the child said.
    return at < 0 ? out : out.mid(at + 10).section(u'\n', 0, 0);
}

} // namespace

// Run by the test below in a child process only.
TEST(EngineFont, PrintsItsSignature)
{
    if (qEnvironmentVariableIsEmpty("ROMANEIO_PRINT_SIGNATURE"))
        GTEST_SKIP() << "run by PaginatesTheSameWithAndWithoutInstalledFonts";
    std::printf("SIGNATURE %s\n", qPrintable(paginationSignature()));
    std::fflush(stdout);
}

TEST(EngineFont, PaginatesTheSameWithAndWithoutInstalledFonts)
{
    // The reference comes from this process, with whatever fonts the machine has.
    const QString here = paginationSignature();
    ASSERT_TRUE(here.contains(QStringLiteral("pages=")));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(signatureWith(QString(), dir), here) << "no installed font at all";
    EXPECT_EQ(signatureWith(QStringLiteral("<dir>/usr/share/fonts/truetype/dejavu</dir>\n"), dir), here)
        << "DejaVu only, as a bare Debian";
}

TEST(EngineFont, ThePdfEmbedsTheEnginesFont)
{
    QTemporaryDir dir;
    LotReport r({{"A", "PICANHA", 1}});
    r.report.setDeviceType(QStringLiteral("PDFFile"));
    r.report.setTextFileName(dir.filePath(QStringLiteral("fonte.pdf")));
    r.report.print();
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {dir.filePath(QStringLiteral("fonte.pdf"))});
    // Also false when pdffonts cannot be started, so the test needs that tool on the path.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString fonts = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(QStringLiteral("DejaVu"))) << fonts.toStdString();
}
