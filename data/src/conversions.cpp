/*
 * Converts dates and numbers to text and back, and maps declared column types to field types.
 * floatText and parseFloat follow the default locale, while readNumber takes the decimal character
 * from its caller. Bad input does not throw: the number readers clear the ok flag and return 0,
 * and parseDateTime returns an invalid date. No state is kept between calls.
 */
#include "backend.h"

#include <QLocale>

namespace romaneio::data::detail {

QString dateTimeText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    const QTime t = dt.time();
    // Midnight prints as a date alone: 5 March 2024 00:00:00 becomes "05/03/2024". Milliseconds
    // are not looked at.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return dt.toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString floatText(double v)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3, or 0,3 in a comma
    // locale.
    return locale.toString(v, 'g', 15);
}

double parseFloat(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    QLocale locale;
    // With group separators rejected, "1.234" fails in a locale that groups with dots and then
    // reads as 1.234 through the C locale below, not as 1234.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    double v = locale.toDouble(t, ok);
    if (!*ok)
        v = QLocale::c().toDouble(t, ok);
    return *ok ? v : 0.0;
}

double readNumber(const QString &text, QChar decimal, bool *ok)
{
    const QString t = text.trimmed();
    QString c;
    c.reserve(t.size());
    bool point = false, digit = false, exponent = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        // A sign may stand first or directly after the exponent letter, so with a comma decimal
        // "-1,5E-3" becomes "-1.5e-3".
        const bool signPlace = i == 0 || (exponent && (t.at(i - 1) == QLatin1Char('e') || t.at(i - 1) == QLatin1Char('E')));
        // isDigit also accepts digits of other scripts; the limit of 128 keeps ASCII ones only.
        if (ch.isDigit() && ch.unicode() < 128) {
            digit = true;
            c += ch;
        } else if (ch == decimal && !point && !exponent) {
            point = true;
            c += QLatin1Char('.');
        } else if ((ch == QLatin1Char('+') || ch == QLatin1Char('-')) && signPlace) {
            c += ch;
        } else if ((ch == QLatin1Char('e') || ch == QLatin1Char('E')) && digit && !exponent) {
            exponent = true;
            c += QLatin1Char('e');
        } else {
            *ok = false;
            return 0.0;
        }
    }
    // Catches text without a digit, such as "", "-" or a lone decimal character.
    if (!digit) {
        *ok = false;
        return 0.0;
    }
    // The loop lets an unfinished exponent such as "1e" through; this conversion rejects it.
    const double v = QLocale::c().toDouble(c, ok);
    return *ok ? v : 0.0;
}

QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    static const char *const formats[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy",
                                          "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"};
    for (const char *f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

FieldType typeFromDeclaration(const QString &declared)
{
    const QString d = declared.toUpper();
    if (d.isEmpty())
        return FieldType::Unknown;
    if (d.startsWith(QLatin1String("DATE")) || d.startsWith(QLatin1String("TIMESTAMP")))
        return FieldType::DateTime;
    // The tests run in order and the first match wins. "BIGINT" is Integer, but "NUMBER(10)"
    // matches nothing and ends as Float, even though it has no decimals.
    if (d.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB")))
        return FieldType::String;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("RAW")))
        return FieldType::Blob;
    return FieldType::Float;   // NUMBER, REAL, FLOAT, DOUBLE, NUMERIC, DECIMAL
}

} // namespace romaneio::data::detail
