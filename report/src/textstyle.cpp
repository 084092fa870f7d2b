#include "textstyle.h"

#include "romaneio/report/pagination.h"

#include <QFile>
#include <QFontDatabase>
#include <QResource>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <cmath>

namespace romaneio::report {

QByteArray engineFontFile(bool bold, bool italic)
{
    // Stored whole in the library (rcc leaves them uncompressed), the files
    // are read in place: the screen's fonts and the PDF device's share the
    // one copy the library already maps.
    static const std::array<QByteArray, 4> files = [] {
        std::array<QByteArray, 4> out;
        const char *const names[] = {"Regular", "Bold", "Italic", "BoldItalic"};
        for (size_t i = 0; i < out.size(); ++i) {
            const QString path = QStringLiteral(":/romaneio/fonts/LiberationSans-%1.ttf").arg(QLatin1String(names[i]));
            const QResource resource(path);
            if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
                out[i] = QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
                continue;
            }
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                out[i] = file.readAll();
        }
        return out;
    }();
    return files[size_t(int(bold) | int(italic) << 1)];
}

namespace {

// The family of the font built into the engine, loaded on first use. Every
// element prints with it whatever family its layout names ("Arial"): it has
// Arial's metrics, and only a font of the engine's own gives the same pages
// on every machine.
QString engineFamily()
{
    static const QString family = [] {
        QString name;
        for (int face = 0; face < 4; ++face) {
            const int id = QFontDatabase::addApplicationFontFromData(engineFontFile(face & 1, face & 2));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (name.isEmpty() && !families.isEmpty())
                name = families.constFirst();
        }
        return name.isEmpty() ? QStringLiteral("Liberation Sans") : name;
    }();
    return family;
}

QFont makeFont(const Font &f)
{
    QFont font(engineFamily());
    font.setPixelSize(std::max(1, int(std::lround(f.pointSize * 25.4 / 72.0 * kUnitsPerMm))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

TextStyle::TextStyle(const Font &font)
    : m_font(makeFont(font)),
      m_metrics(m_font),
      m_ascent(m_metrics.ascent()),
      m_lineSpacing(m_metrics.height()),
      m_space(m_metrics.horizontalAdvance(QLatin1Char(' '))),
      m_raw(QRawFont::fromFont(m_font))
{
    m_advances.fill(-1);
    m_glyphs.fill(0);
}

std::shared_ptr<const TextStyle> TextStyle::get(const Font &font)
{
    static QHash<QString, std::shared_ptr<const TextStyle>> cache;
    const QString key = font.family + u'|' + QString::number(font.pointSize) + u'|'
        + QString::number(int(font.bold) | int(font.italic) << 1 | int(font.underline) << 2);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    auto style = std::make_shared<const TextStyle>(font);
    cache.insert(key, style);
    return style;
}

double TextStyle::advance(QStringView text) const
{
    double w = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < m_advances.size()) {
            double &a = m_advances[u];
            if (a < 0)
                a = m_metrics.horizontalAdvance(c);
            w += a;
        } else {
            // Outside the table (rare here): measure the whole text once.
            return m_metrics.horizontalAdvance(text.toString());
        }
    }
    return w;
}

QStringView TextStyle::fit(QStringView text, double width, Align align) const
{
    // A hair of tolerance: a text measured to fit exactly must not lose its
    // last character to rounding.
    const double room = width + 0.5;
    if (advance(text) <= room)
        return text;
    qsizetype from = 0, to = text.size();   // the part kept: [from, to)
    // Drop characters one at a time from the end that goes; a surrogate pair
    // goes whole.
    const auto dropEnd = [&] { to -= (to >= 2 && text.at(to - 1).isLowSurrogate()) ? 2 : 1; };
    const auto dropStart = [&] { from += (from + 1 < to && text.at(from).isHighSurrogate()) ? 2 : 1; };
    bool fromEnd = align == Align::Left || align == Align::Justify;
    while (to > from && advance(text.mid(from, to - from)) > room) {
        if (align == Align::Right)
            dropStart();
        else if (align == Align::Center) {
            if (fromEnd)
                dropEnd();
            else
                dropStart();
            fromEnd = !fromEnd;
        } else
            dropEnd();
    }
    return text.mid(from, to - from);
}

bool TextStyle::glyphs(const QString &text, double extraPerSpace, QList<quint32> &glyphs,
                       QList<QPointF> &positions) const
{
    const qsizetype n = text.size();
    glyphs.clear();
    positions.clear();
    glyphs.reserve(n);
    positions.reserve(n);
    if (!m_raw.isValid())
        return false;
    double x = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u >= m_glyphs.size() || u < 0x20)
            return false;
        quint32 &g = m_glyphs[u];
        if (g == 0) {
            quint32 found = 0;
            int count = 1;
            if (!m_raw.glyphIndexesForChars(&c, 1, &found, &count) || count != 1 || found == 0)
                found = kNoGlyph;
            g = found;
        }
        if (g == kNoGlyph)
            return false;
        glyphs.append(g);
        positions.append(QPointF(x, 0));
        x += advance(QStringView(&c, 1));
        if (u == u' ')
            x += extraPerSpace;
    }
    return true;
}

void TextStyle::draw(QPainter &p, QPointF origin, const QString &text, double extraPerSpace) const
{
    QList<quint32> ids;
    QList<QPointF> positions;
    if (!glyphs(text, extraPerSpace, ids, positions)) {
        QFont f = m_font;
        if (extraPerSpace != 0)
            f.setWordSpacing(extraPerSpace);
        const QFont previous = p.font();
        p.setFont(f);
        p.drawText(origin, text);
        p.setFont(previous);
        return;
    }
    if (ids.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(ids);
    run.setPositions(positions);
    run.setUnderline(m_font.underline());
    p.drawGlyphRun(origin, run);
}

} // namespace romaneio::report
