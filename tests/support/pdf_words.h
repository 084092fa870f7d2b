#pragma once
// The words of a PDF with their boxes, as pdftotext -bbox reads them: where a
// reader finds each text on the page, in points from the page's top-left.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTextDocumentFragment>
#include <vector>

namespace romaneio::test {

struct PdfWord
{
    int page = 0;   // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

inline std::vector<PdfWord> pdfWords(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                          QStringLiteral("-")});
    std::vector<PdfWord> out;
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression token(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    int page = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        // The word is HTML-escaped (&amp;, &lt;, &quot;).
        out.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble(), QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText()});
    }
    return out;
}

// Millimetres to points, the unit of a PDF's page.
constexpr double mmToPt(double mm)
{
    return mm * 72.0 / 25.4;
}

} // namespace romaneio::test
