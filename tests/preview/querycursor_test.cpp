// A data-layer query feeding a report: rows in query order, fields by name,
// the query opened by the report when it is closed.
#include "fixture.h"
#include "test_backend.h"
#include "romaneio/data/database.h"
#include "romaneio/data/query.h"
#include "romaneio/forms/querycursor.h"
#include "romaneio/report/pagination.h"
#include "romaneio/report/report.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace romaneio;

namespace {

// Feeds a three-row literal query through a QueryCursor, once into a grouped report printed to PDF
// and once read field by field. SetUp hands over the connection parameters and the SQL text but
// does not open the query. Opening is left to the report's print() in one test and to the cursor's
// first() in the other. The printed result is judged from the text that pdftotext extracts.
class QueryCursorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected figures, such as "1.234,500", need the Brazilian separators. The mask
        // itself is written with a comma for thousands and a point for decimals.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const auto &fx = test::Fixture::instance();
        db.setParams(test::connectionParams(fx.folder(), fx.login()));
        test::enableRoleOnConnect(db);
        // The two L1 rows are adjacent, so they make one group, and L2 starts the second. The
        // column names come from the first SELECT.
        query.setSqlText(QStringLiteral("SELECT 'L1' AS LOTE, 1234.5 AS PESO FROM DUAL UNION ALL "
                                        "SELECT 'L1', 10.25 FROM DUAL UNION ALL "
                                        "SELECT 'L2', 7 FROM DUAL"));
    }

    data::Database db{QStringLiteral("Data_Base"), test::driverName()};
    data::Query query;
};

} // namespace

TEST_F(QueryCursorTest, ReportReadsTheQueryRowsGroupedAndSummed)
{
    forms::QueryCursor cursor(query);
    report::Report r;
    r.setDataCursor(&cursor);
    report::Group &lote = r.addGroup(QStringLiteral("Lote"), QStringLiteral("LOTE"));
    lote.setNewPage(true);
    lote.header().setHeight(6);
    lote.header().addField(QStringLiteral("Lote"), QStringLiteral("LOTE"), {}, 0, 0, 40);
    lote.footer().setHeight(6);
    // The field is given as "peso" while the column is PESO, so the sum also covers lookup without
    // regard to case.
    auto *sum = lote.footer().add<report::DBCalc>(QStringLiteral("Total"), QStringLiteral("peso"), QStringLiteral("#,0.000;-#,0.000"));
    // The total restarts with each lot: 1234.5 + 10.25 gives "1.244,750" for L1, and L2 starts
    // again from zero.
    sum->setResetGroup(&lote);
    sum->setGeometry(0, 0, 40, 5);
    r.detail().setHeight(5);
    r.detail().addField(QStringLiteral("Peso"), QStringLiteral("PESO"), QStringLiteral("#,0.000;-#,0.000"), 0, 0, 40);

    ASSERT_FALSE(query.active());
    QTemporaryDir dir;
    r.setDeviceType(QStringLiteral("PDFFile"));
    r.setTextFileName(dir.filePath(QStringLiteral("q.pdf")));
    r.print();
    EXPECT_TRUE(query.active());

    QProcess p;
    p.start(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("q.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends a page with a form feed, so the empty piece after the last one must be
    // dropped for the count to be 2.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1.234,500")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1.244,750")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("L2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("7,000")));

    // A second run starts again from the first row of the open query.
    r.print();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("q.pdf"))));
}

TEST_F(QueryCursorTest, UnknownFieldsReadAsNull)
{
    forms::QueryCursor cursor(query);
    cursor.first();
    ASSERT_FALSE(cursor.eof());
    EXPECT_EQ(cursor.fieldIndex(QStringLiteral("NADA")), -1);
    EXPECT_TRUE(cursor.value(QStringLiteral("NADA")).isNull());
    EXPECT_EQ(cursor.value(QStringLiteral("lote")).toString(), QStringLiteral("L1"));
    // Three steps from the first row: to the second, to the third, then past the end, where even a
    // known column reads as null.
    cursor.next();
    cursor.next();
    cursor.next();
    EXPECT_TRUE(cursor.eof());
    EXPECT_TRUE(cursor.value(QStringLiteral("LOTE")).isNull());
}
