/*
 * Turns an open query into tab-separated text. queryToTsv writes the escaped column names, then
 * walks the rows, while cell() chooses each value's form from the field's type and falls back on
 * the variant's type for the rest. Reading leaves the query at its end, and an empty result gives
 * just the header.
 */
#include "tsv.h"

#include <romaneio/data/query.h>

#include <QDateTime>
#include <cmath>

namespace romaneio::cli {

QString tsvEscape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        // Doubling the backslash keeps a typed backslash followed by n distinct from an escaped
        // line break.
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString formatNumber(double value)
{
    // Whole values print without a decimal part: 1250.0 reads 1250. The finite and size tests also
    // keep the cast within the range of qint64.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Fifteen significant digits: what a decimal NUMBER holds, without the
    // binary noise of a sum of REALs (1250.5949999999996 reads 1250.595).
    QString s = QString::number(value, 'g', 15);
    // The 'g' format turns 0.00001 into 1e-05. Fixed notation gives 0.000010000000000, and
    // trimming the zeros leaves 0.00001.
    if (s.contains(QLatin1Char('e'))) {
        s = QString::number(value, 'f', 15);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
    }
    return s;
}

namespace {

QString cell(const data::Field &f)
{
    if (f.isNull())
        return QString();
    switch (f.dataType()) {
    case data::FieldType::Date:
    case data::FieldType::DateTime:
        return f.asDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case data::FieldType::Float:
        return formatNumber(f.asFloat());
    case data::FieldType::Integer:
        return QString::number(f.asInteger());
    case data::FieldType::Blob:
        return QString::fromLatin1(f.asBytes().toHex());
    default:
        break;
    }
    // Other field types are judged by the value they hold, so numbers and dates still get the
    // common format.
    const QVariant v = f.asVariant();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(v.toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default:
        return tsvEscape(f.asString());
    }
}

} // namespace

QString queryToTsv(data::Query &query)
{
    QString out;
    const QStringList names = query.fieldNames();
    QStringList header;
    for (const QString &n : names)
        header << tsvEscape(n);
    out += header.join(QLatin1Char('\t'));
    out += QLatin1Char('\n');
    const int n = query.fieldCount();
    QStringList line;
    while (!query.eof()) {
        line.clear();
        for (int i = 0; i < n; ++i)
            line << cell(query.field(i));
        out += line.join(QLatin1Char('\t'));
        out += QLatin1Char('\n');
        query.next();
    }
    return out;
}

} // namespace romaneio::cli
