#include "textstyle.h"

#include "romaneio/report/pagination.h"

#include <QHash>
#include <cmath>

namespace romaneio::report {

namespace {

QFont makeFont(const Font &f)
{
    QFont font(f.family);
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
      m_space(m_metrics.horizontalAdvance(QLatin1Char(' ')))
{
    m_advances.fill(-1);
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

} // namespace romaneio::report
