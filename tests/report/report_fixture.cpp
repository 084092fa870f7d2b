/*
 * Feeds small reports from memory, lays them out into page plans and turns the plans into plain
 * strings that a test can compare. A placed band holds only an index, so each plan reader also
 * takes the report the plan was made from and looks the band up there. The PDF readers work from a
 * written file instead: they run a command-line tool on it and parse what it prints.
 */
#include "report_fixture.h"

#include <QProcess>

namespace romaneio::report::testing {

// Wrapped lines win over the plain text: lines "a" and "b" give "a/b", and only a piece without
// lines falls back to its text.
static QString pieceText(const Piece &pc)
{
    if (!pc.lines.isEmpty())
        return pc.lines.join(u'/');
    return pc.text;
}

QStringList describe(const Report &report, const PagePlan &page)
{
    const auto bands = report.bands();
    QStringList out;
    for (const PlacedBand &pb : page.bands) {
        QStringList texts;
        for (const Piece &pc : pb.pieces)
            texts << pieceText(pc);
        // The index points into the list taken from this report, so a plan made from another
        // report would be read under the wrong names.
        out << bands[size_t(pb.band)]->name() + QStringLiteral(": ") + texts.join(u'|');
    }
    return out;
}

std::vector<PagePlan> allPages(Report &report)
{
    std::vector<PagePlan> pages;
    Generator gen(report);
    PagePlan p;
    // One plan object is refilled for each page; push_back copies it, so the pages already kept do
    // not change with the next call.
    while (gen.nextPage(p))
        pages.push_back(p);
    return pages;
}

QStringList bandNames(const Report &report, const PagePlan &page)
{
    const auto bands = report.bands();
    QStringList out;
    for (const PlacedBand &pb : page.bands)
        out << bands[size_t(pb.band)]->name();
    return out;
}

// Adds one string for each piece whose element number matches, so a band without such a piece adds
// nothing and the list can be shorter than the number of bands.
QStringList textsOf(const Report &report, const PagePlan &page, const QString &band, int element)
{
    const auto bands = report.bands();
    QStringList out;
    for (const PlacedBand &pb : page.bands) {
        if (bands[size_t(pb.band)]->name() != band)
            continue;
        for (const Piece &pc : pb.pieces)
            if (pc.element == element)
                out << pieceText(pc);
    }
    return out;
}

std::unique_ptr<MemoryCursor> cursorOf(const std::vector<Row> &rows)
{
    // The column names stand in the same order as the values of addRow below; change the two
    // together.
    auto c = std::make_unique<MemoryCursor>(QStringList{QStringLiteral("LOTE"), QStringLiteral("PRODUTO"), QStringLiteral("PESO")});
    for (const Row &r : rows)
        c->addRow({r.lote, r.produto, r.peso});
    return c;
}

LotReport::LotReport(const std::vector<Row> &rows) : cursor(cursorOf(rows))
{
    // The report gets a raw pointer. The cursor member is declared before the report, so it is
    // built first and destroyed last.
    report.setDataCursor(cursor.get());
    report.setMargins(QMarginsF(10, 10, 10, 10));   // body: 297 - 20 - 20 = 257 mm
    report.pageHeader().setHeight(10);
    report.pageHeader().addLabel(QStringLiteral("Titulo"), QStringLiteral("Relatório de teste"), 0, 0, 100);
    report.pageFooter().setHeight(10);
    report.pageFooter().add<SystemVariable>(QStringLiteral("Pagina"), SystemVariable::Variable::PageNumber,
                                            QStringLiteral("Pag.: %1"))->setGeometry(150, 2, 40, 5);
    lote = &report.addGroup(QStringLiteral("Lote"), QStringLiteral("LOTE"));
    // A lot's header and footer take 8 + 8 mm. Of the 257 mm body that leaves 241, room for 48
    // details of 5 mm when the whole lot stands on one page.
    lote->header().setHeight(8);
    lote->header().addField(QStringLiteral("LoteValor"), QStringLiteral("LOTE"), {}, 0, 0, 40);
    lote->footer().setHeight(8);
    lote->footer().addLabel(QStringLiteral("LoteFim"), QStringLiteral("Fim do lote"), 0, 0, 40);
    report.detail().setHeight(5);
    report.detail().addField(QStringLiteral("Produto"), QStringLiteral("PRODUTO"), {}, 0, 0, 60);
    report.detail().addField(QStringLiteral("Peso"), QStringLiteral("PESO"), QStringLiteral("#,0.000;-#,0.000"), 70, 0, 30,
                             4.5, Align::Right);
}

QString pdfText(const QString &path)
{
    QProcess p;
    // The "-" sends the text to standard output, and -layout keeps what stands side by side on the
    // page on one line.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // An empty string means that the tool did not start or did not end within 30 seconds.
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QMap<QString, QString> pdfInfo(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    QMap<QString, QString> out;
    if (!p.waitForFinished(30000))
        return out;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        // Cuts at the first colon only, so a value with colons of its own, such as a time, stays
        // whole. "Pages:   3" becomes "Pages" and "3"; a line without a colon, or starting with
        // one, is dropped.
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0)
            out.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return out;
}

} // namespace romaneio::report::testing
