// The optional SQL sections. Any text and any names: no crash, no endless
// loop. A text that keeps the sections' rules (markers only where a section
// is, no comment inside one): switching every section off and then on gives
// the text back character for character, and switching to the state a text
// already has changes nothing.
//
// Input: the text; a byte 0x01 closes a stretch of plain text and opens the
// next section, 0x02 closes that section. The names of the sections come from
// a fixed list in which no name ends another.

#include "fuzz_target.h"

#include "romaneio/data/query.h"
#include "romaneio/data/u_velor.h"

#include <QString>
#include <QStringList>

using romaneio::data::AlternaBlocosSQL;
using romaneio::data::Query;
using romaneio::fuzz::require;

namespace {

const QStringList kNames{QStringLiteral("LOTE"), QStringLiteral("GRUPO"), QStringLiteral("FAMILIA"),
                         QStringLiteral("ORDEM_1")};

QStringList switched(const QStringList &lines, const QStringList &names, bool on)
{
    Query q(QStringLiteral("FuzzSections"));
    q.setSql(lines);
    AlternaBlocosSQL(q, names, on);
    return q.sql();
}

// Plain text that cannot form a marker or a comment: no '/' and no '*'.
QString plain(QString s)
{
    s.remove(QLatin1Char('/'));
    s.remove(QLatin1Char('*'));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString raw = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // Any text at all, with names taken from the text itself.
    {
        const QStringList lines = raw.split(QLatin1Char('\n'));
        QStringList names = kNames;
        names << raw.left(8);
        switched(switched(lines, names, false), names, true);
    }

    // A text that keeps the rules.
    QString text;
    int section = 0;
    bool inside = false;
    QString piece;
    const auto flush = [&](bool opening) {
        text += plain(piece);
        piece.clear();
        const QString &name = kNames.at(section % kNames.size());
        text += QStringLiteral("/*") + name + (opening ? QStringLiteral("(I)*/") : QStringLiteral("(F)*/"));
    };
    for (const QChar c : raw) {
        if (c == QChar(0x01) && !inside) {
            flush(true);
            inside = true;
        } else if (c == QChar(0x02) && inside) {
            flush(false);
            inside = false;
            ++section;
        } else {
            piece += c;
        }
    }
    if (inside)
        flush(false);
    else
        text += plain(piece);

    const QStringList base = switched(text.split(QLatin1Char('\n')), {}, true);
    const QStringList onAgain = switched(base, kNames, true);
    require(onAgain == base, "switching on sections that are on changed the text");
    const QStringList off = switched(base, kNames, false);
    require(switched(off, kNames, false) == off, "switching off sections that are off changed the text");
    const QStringList back = switched(off, kNames, true);
    require(back == base, "off then on did not give the text back", back.join(QLatin1Char('\n')).toUtf8().constData());
    for (const QString &name : kNames)
        require(!off.join(QString()).contains(QStringLiteral("/*") + name + QStringLiteral("(I)*/")),
                "a section stayed on after switching it off");
    return 0;
}
