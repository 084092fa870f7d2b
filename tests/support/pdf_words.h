#pragma once
// What a reader finds in a PDF: the words with their boxes, as pdftotext
// -bbox reads them (in points from the page's top-left), and the bookmarks
// and structure check of qpdf.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTextDocumentFragment>
#include <functional>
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

// The PDF's outline as qpdf reads it: "title@page" per entry, children
// indented by two blanks per level.
inline QStringList bookmarks(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("qpdf failed: ") + QString::fromUtf8(p.readAllStandardError())};
    QStringList out;
    const std::function<void(const QJsonArray &, int)> walk = [&](const QJsonArray &items, int depth) {
        for (const QJsonValue &v : items) {
            const QJsonObject o = v.toObject();
            out << QString(depth * 2, u' ') + o.value(QStringLiteral("title")).toString() + u'@'
                    + QString::number(o.value(QStringLiteral("destpageposfrom1")).toInt());
            walk(o.value(QStringLiteral("kids")).toArray(), depth + 1);
        }
    };
    walk(QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(QStringLiteral("outlines")).toArray(), 0);
    return out;
}

// qpdf's complaints about the file's structure; empty for a sound file.
inline QString qpdfCheck(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace romaneio::test
