#include "romaneio/report/displayformat.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>

namespace romaneio::report {

namespace {

// One section of a numeric format: literal text around one digit pattern.
struct Section
{
    QString prefix;
    QString suffix;
    int minInt = 0;          // '0' before the point
    int minDec = 0;          // '0' after the point
    int maxDec = 0;          // '0' and '#' after the point
    bool grouping = false;
    bool hasDigits = false;
};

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

QString digits(double absValue, const Section &sec, const QLocale &locale)
{
    // Half away from zero at maxDec places.
    const double scale = std::pow(10.0, sec.maxDec);
    const double rounded = std::floor(absValue * scale + 0.5 + 1e-9) / scale;
    QString text = QString::number(rounded, 'f', sec.maxDec);
    QString intPart = text, decPart;
    const int point = text.indexOf(u'.');
    if (point >= 0) {
        intPart = text.left(point);
        decPart = text.mid(point + 1);
    }
    while (decPart.size() > sec.minDec && decPart.endsWith(u'0'))
        decPart.chop(1);
    if (intPart == QLatin1String("0") && sec.minInt == 0)
        intPart.clear();
    while (intPart.size() < sec.minInt)
        intPart.prepend(u'0');
    if (sec.grouping && intPart.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString grouped;
        const int n = int(intPart.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += sep;
            grouped += intPart.at(i);
        }
        intPart = grouped;
    }
    if (decPart.isEmpty())
        return intPart;
    return intPart + locale.decimalPoint() + decPart;
}

bool roundsToZero(double absValue, const Section &sec)
{
    const double scale = std::pow(10.0, sec.maxDec);
    return std::floor(absValue * scale + 0.5 + 1e-9) == 0;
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

QString formatFloat(double value, const QString &format, const QLocale &locale)
{
    if (format.isEmpty())
        return locale.toString(value, 'g', 15).remove(locale.groupSeparator());
    if (std::isnan(value))
        return QString();
    const QStringList sections = splitSections(format);
    const Section pos = parseSection(sections.at(0));
    const double absValue = std::fabs(value);
    const bool negative = value < 0 && !roundsToZero(absValue, pos);

    const Section *sec = &pos;
    Section neg, zero;
    bool minusSign = false;
    if (negative) {
        if (sections.size() > 1 && !sections.at(1).isEmpty()) {
            neg = parseSection(sections.at(1));
            sec = &neg;
        } else {
            minusSign = true;
        }
    } else if (roundsToZero(absValue, pos) && sections.size() > 2 && !sections.at(2).isEmpty()) {
        zero = parseSection(sections.at(2));
        sec = &zero;
    }
    if (!sec->hasDigits)
        return sec->prefix + sec->suffix;
    QString body = digits(absValue, *sec, locale);
    if (minusSign)
        body.prepend(locale.negativeSign());
    return sec->prefix + body + sec->suffix;
}

QString formatValue(const QVariant &value, const QString &format, const QLocale &locale)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatFloat(value.toDouble(), format, locale);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        if (format.isEmpty())
            return QString::number(value.toLongLong());
        return formatFloat(value.toDouble(), format, locale);
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : qtDateFormat(format));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!format.isEmpty())
            return dt.toString(qtDateFormat(format));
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
        if (ok && value.typeId() != QMetaType::QString)
            return formatFloat(d, format, locale);
    }
    return value.toString();
}

} // namespace romaneio::report
