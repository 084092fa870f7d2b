/*
 * Formats numbers, dates and other values by a pattern such as "#,##0.00;(0.00);-", whose sections
 * serve positive, negative and zero values. The constructor splits the pattern at its semicolons
 * and parses each section once into a prefix, digit counts and a suffix. value() picks the
 * treatment by the variant's type and hands numbers to number(), which chooses the section, rounds
 * and assembles the text. Dates go through a translation of the pattern into Qt's letters instead.
 */
#include "romaneio/report/displayformat.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace romaneio::report {

namespace {

using Section = DisplayFormat::Section;

// Quotes stay in the pieces because parseSection still needs them to tell literals from digits.
// The result has at least one piece, so the constructor may read the first unchecked.
QStringList splitSections(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// For "R$ #,##0.00" the prefix is "R$ ", grouping is on, minInt gains 1, and minDec and maxDec
// reach 2. Only the first run of digits is the pattern: in "0 0" the second zero is suffix text.
Section parseSection(const QString &s)
{
    Section sec;
    bool inDigits = false, afterDigits = false, afterPoint = false;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (afterDigits || inDigits ? sec.suffix : sec.prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            if (inDigits) {
                inDigits = false;
                afterDigits = true;
            }
            continue;
        }
        const bool digitChar = c == u'0' || c == u'#';
        // A comma or point opens the pattern only right before a digit mark, so ".00" starts one
        // while the point in "No. 0" stays in the prefix.
        const bool patternChar = digitChar || ((c == u',' || c == u'.') && (inDigits || (!afterDigits && i + 1 < s.size() && (s.at(i + 1) == u'0' || s.at(i + 1) == u'#'))));
        if (patternChar && !afterDigits) {
            inDigits = true;
            sec.hasDigits = true;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                if (!afterPoint)
                    sec.grouping = true;
            } else if (afterPoint) {
                ++sec.maxDec;
                // The last 0 sets the minimum: "0.0#" requires one decimal, "0.#0" two.
                if (c == u'0')
                    sec.minDec = sec.maxDec;
            } else if (c == u'0') {
                ++sec.minInt;
            }
            continue;
        }
        if (inDigits) {
            inDigits = false;
            afterDigits = true;
        }
        (afterDigits ? sec.suffix : sec.prefix) += c;
    }
    return sec;
}

double scaleOf(const Section &sec)
{
    return std::pow(10.0, sec.maxDec);
}

// The integer and decimal digits of a rounded value, as QString::number
// writes it with maxDec places.
void splitDigits(double scaled, const Section &sec, QString &intPart, QString &decPart)
{
    // Below 10^15 the scaled value is an exact integer whose digits are the
    // rounded value's own, which its double (scaled / 10^maxDec) prints back
    // to at maxDec places.
    if (scaled < 1e15) {
        char buf[24];
        int len = 0;
        for (auto n = quint64(scaled); n > 0 || len == 0; n /= 10)
            buf[len++] = char('0' + n % 10);
        std::reverse(buf, buf + len);
        // With maxDec 2, 1250 splits into "12" and "50"; 5 has no integer digits, so it becomes
        // "0" and "05", padded on the left.
        const int intLen = std::max(0, len - sec.maxDec);
        intPart = intLen > 0 ? QString::fromLatin1(buf, intLen) : QStringLiteral("0");
        decPart = QString(sec.maxDec - (len - intLen), u'0') + QString::fromLatin1(buf + intLen, len - intLen);
        return;
    }
    const QString text = QString::number(scaled / scaleOf(sec), 'f', sec.maxDec);
    const qsizetype point = text.indexOf(u'.');
    intPart = point >= 0 ? text.left(point) : text;
    decPart = point >= 0 ? text.mid(point + 1) : QString();
}

// The small 1e-9 lifts products that fall just under a half: 1.005 * 100 comes out slightly below
// 100.5 but still rounds to 101, printed as 1.01.
QString digits(double absValue, const Section &sec, const QLocale &locale)
{
    // Half away from zero at maxDec places.
    const double scaled = std::floor(absValue * scaleOf(sec) + 0.5 + 1e-9);
    QString intPart, decPart;
    splitDigits(scaled, sec, intPart, decPart);
    qsizetype decLen = decPart.size();
    while (decLen > sec.minDec && decPart.at(decLen - 1) == u'0')
        --decLen;
    // A pattern without a 0 before the point drops a lone zero: "#.##" prints 0.5 as ".5".
    if (intPart == QLatin1String("0") && sec.minInt == 0)
        intPart.clear();
    if (intPart.size() < sec.minInt)
        intPart.prepend(QString(sec.minInt - intPart.size(), u'0'));
    QString out;
    out.reserve(intPart.size() * 2 + decLen + 2);
    if (sec.grouping && intPart.size() > 3) {
        const QString sep = locale.groupSeparator();
        const qsizetype n = intPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            // Counts from the right: seven digits get separators before indexes 1 and 4, as in
            // 1,234,567.
            if (i > 0 && (n - i) % 3 == 0)
                out += sep;
            out += intPart.at(i);
        }
    } else {
        out += intPart;
    }
    if (decLen > 0) {
        out += locale.decimalPoint();
        out += QStringView(decPart).left(decLen);
    }
    return out;
}

// Must round exactly as digits() does, or a value printed as zero could carry a minus sign.
bool roundsToZero(double absValue, const Section &sec)
{
    return std::floor(absValue * scaleOf(sec) + 0.5 + 1e-9) == 0;
}

QString qtDateFormat(const QString &f)
{
    // Delphi style: "mm" after an hour is minutes, "nn" minutes, "am/pm"
    // left alone.
    QString out;
    bool afterHour = false;
    for (int i = 0; i < f.size();) {
        const QChar c = f.at(i).toLower();
        int run = 1;
        while (i + run < f.size() && f.at(i + run).toLower() == c)
            ++run;
        if (c == u'm') {
            // One or two m's after an hour are minutes, so "hh:mm" keeps them and "dd/mm/yyyy"
            // gets months. The first run of m's ends the hour's effect.
            out += QString(run, afterHour && run <= 2 ? u'm' : u'M');
            afterHour = false;
        } else if (c == u'n') {
            out += QString(run, u'm');
        } else if (c == u'h') {
            out += QString(run, u'h');
            afterHour = true;
        } else if (c == u'd' || c == u'y' || c == u's') {
            out += QString(run, c);
        } else {
            out += f.mid(i, run);
        }
        i += run;
    }
    return out;
}

} // namespace

DisplayFormat::DisplayFormat(const QString &format) : m_text(format)
{
    if (format.isEmpty())
        return;
    const QStringList sections = splitSections(format);
    m_sections[0] = parseSection(sections.at(0));
    // An empty section counts as absent: with "0.00;;-" negatives use the first section and a
    // minus sign, and zero prints "-".
    m_hasNegative = sections.size() > 1 && !sections.at(1).isEmpty();
    if (m_hasNegative)
        m_sections[1] = parseSection(sections.at(1));
    m_hasZero = sections.size() > 2 && !sections.at(2).isEmpty();
    if (m_hasZero)
        m_sections[2] = parseSection(sections.at(2));
}

QString DisplayFormat::number(double value, const QLocale &locale) const
{
    if (m_text.isEmpty())
        return locale.toString(value, 'g', 15).remove(locale.groupSeparator());
    if (std::isnan(value))
        return QString();
    const Section &pos = m_sections[0];
    const double absValue = std::fabs(value);
    // Zero is judged by the first section's decimals: with "0;(0.00)", -0.4 rounds to zero and
    // prints "0", not "(0.40)".
    const bool zero = roundsToZero(absValue, pos);
    const bool negative = value < 0 && !zero;

    const Section *sec = &pos;
    bool minusSign = false;
    if (negative) {
        // The negative section gets the absolute value and no sign, so its own text must mark it:
        // "(0.00)" prints -2.5 as "(2.50)".
        if (m_hasNegative)
            sec = &m_sections[1];
        else
            minusSign = true;
    } else if (zero && m_hasZero) {
        sec = &m_sections[2];
    }
    if (!sec->hasDigits)
        return sec->prefix + sec->suffix;
    QString body = digits(absValue, *sec, locale);
    // The sign goes next to the digits, after the prefix: "R$ 0.00" prints -5 as "R$ -5.00".
    if (minusSign)
        body.prepend(locale.negativeSign());
    return sec->prefix + body + sec->suffix;
}

// Parses the pattern on each call; for many values, keep one DisplayFormat.
QString formatFloat(double value, const QString &format, const QLocale &locale)
{
    return DisplayFormat(format).number(value, locale);
}

QString formatValue(const QVariant &value, const QString &format, const QLocale &locale)
{
    return DisplayFormat(format).value(value, locale);
}

QString DisplayFormat::value(const QVariant &value, const QLocale &locale) const
{
    const QString &format = m_text;
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return number(value.toDouble(), locale);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        if (format.isEmpty())
            return QString::number(value.toLongLong());
        return number(value.toDouble(), locale);
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : qtDateFormat(format));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!format.isEmpty())
            return dt.toString(qtDateFormat(format));
        // A time of exactly midnight is taken as no time, and only the date is printed.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    if (!format.isEmpty()) {
        bool ok = false;
        const double d = value.toString().toDouble(&ok);
        // Text that reads as a number is still printed as it stands, so a code such as "007" keeps
        // its zeros whatever the format.
        if (ok && value.typeId() != QMetaType::QString)
            return number(d, locale);
    }
    return value.toString();
}

} // namespace romaneio::report
