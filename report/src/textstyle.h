#pragma once
// A measured font: the QFont (sized in 1/100 mm, kerning off so that a text's
// width is the sum of its characters' advances) and its metrics, built once
// per distinct font and shared by every element that uses it.

#include "romaneio/report/element.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>
#include <array>
#include <memory>

namespace romaneio::report {

class TextStyle
{
public:
    explicit TextStyle(const Font &font);

    static std::shared_ptr<const TextStyle> get(const Font &font);

    const QFont &font() const { return m_font; }
    // In 1/100 mm.
    double ascent() const { return m_ascent; }
    double lineSpacing() const { return m_lineSpacing; }
    double advance(QStringView text) const;
    double spaceAdvance() const { return m_space; }

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_ascent;
    double m_lineSpacing;
    double m_space;
    // Advances of the Latin-1 and Latin Extended characters, measured on
    // first use (negative: not yet).
    mutable std::array<double, 0x250> m_advances;
};

} // namespace romaneio::report
