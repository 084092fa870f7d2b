#pragma once
// A measured font: the QFont (sized in 1/100 mm, kerning off so that a text's
// width is the sum of its characters' advances) and its metrics, built once
// per distinct font and shared by every element that uses it.
//
// Text is drawn as glyph runs from per-character glyphs and advances kept
// here: with kerning off, shaping a report's short Latin texts gives exactly
// those glyphs and positions, and reshaping every field on every page is
// most of what drawing a page costs.

#include "romaneio/report/element.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QStringView>
#include <array>
#include <memory>

class QPainter;

namespace romaneio::report {

// The bytes of one of the four font files built into the engine (Liberation
// Sans), shared by everything that draws with them.
QByteArray engineFontFile(bool bold, bool italic);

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
    // The longest part of text whose characters fit whole in width: its
    // start for left-aligned text, its end for right-aligned, its middle for
    // centred, as a fixed-size field shows a text too long for it.
    QStringView fit(QStringView text, double width, Align align) const;

    // The glyphs of text in this style's own font and their offsets from the
    // text's start, every space widened by extraPerSpace. False when the font
    // lacks one of its characters: the text then needs a shaper with font
    // fallback.
    bool glyphs(const QString &text, double extraPerSpace, QList<quint32> &glyphs, QList<QPointF> &positions) const;
    const QRawFont &rawFont() const { return m_raw; }

    // Draws text with its baseline starting at origin, widening every space by
    // extraPerSpace (full justification). The painter's font need not be this
    // one; its pen gives the colour.
    void draw(QPainter &p, QPointF origin, const QString &text, double extraPerSpace = 0) const;

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_ascent;
    double m_lineSpacing;
    double m_space;
    // Advances of the Latin-1 and Latin Extended characters, measured on
    // first use (negative: not yet).
    mutable std::array<double, 0x250> m_advances;
    QRawFont m_raw;
    // Glyph of each character of that range in m_raw (0: not yet looked up;
    // kNoGlyph: the font has none, so the text goes through the shaper and
    // its font fallback).
    static constexpr quint32 kNoGlyph = 0xFFFFFFFF;
    mutable std::array<quint32, 0x250> m_glyphs;
};

} // namespace romaneio::report
