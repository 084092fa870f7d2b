/*
 * Rounds, truncates, cleans, writes and reads numbers held as doubles, going by their decimal
 * digits. Rounding and truncation share one routine, which scales in binary first and turns to the
 * decimal digits when the scaled value lies too near a cut. Text is built and read with '.'
 * inside, and the caller's decimal character is swapped in or out at the edge.
 */
#include "oracle_numbers.h"

#include <QByteArray>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace romaneio::server::detail {

namespace {

// The shortest decimal digits that read back as `v`: v = digits * 10^exponent.
struct DecimalDigits
{
    bool negative = false;
    std::string digits;   // no leading zeros, at least one digit
    int exponent = 0;
};

// Tries 15, 16 and then 17 significant digits and keeps the first text that reads back as `v`; 17
// are enough for a finite double. 2.675 gives 267500000000000 with exponent -14, then 2675 with
// exponent -3 once the zeros are gone. `v` must be finite, since infinity and NaN print no digits.
DecimalDigits decimalDigitsOf(double v)
{
    char buf[40];
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
        if (std::strtod(buf, nullptr) == v)
            break;
    }
    DecimalDigits d;
    const char *p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    const int e = *p == 'e' ? std::atoi(p + 1) : 0;
    // The mantissa has one digit before its point, so reading all its digits as an integer lowers
    // the exponent by their number less one.
    d.exponent = e - int(d.digits.size()) + 1;
    while (d.digits.size() > 1 && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
    return d;
}

double valueOf(const DecimalDigits &d)
{
    const std::string text = (d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
    return std::strtod(text.c_str(), nullptr);
}

// Drops the digits below 10^-places, rounding half up on the magnitude when
// `round` is set.
double cutDecimal(double v, int places, bool round)
{
    if (!std::isfinite(v) || v == 0)
        return v;
    // The binary scaling decides as the decimal digits would wherever the
    // scaled value stands clear of the cut (an integer for TRUNC, a half for
    // ROUND); then one exact operation gives the nearest double. TRUNC of a
    // date runs for every row, so only values at the cut read their digits.
    static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (places >= -15 && places <= 15) {
        const double scale = kPow10[places < 0 ? -places : places];
        const double scaled = places >= 0 ? v * scale : v / scale;
        if (std::fabs(scaled) < 1e15) {
            const double frac = std::fabs(scaled - std::trunc(scaled));
            constexpr double kClear = 1e-9;
            // 0.29 * 100 comes out just below 29, and cutting that would give 0.28. Its fraction
            // lies within kClear of 1, so the digits decide instead.
            const bool clear = round ? std::fabs(frac - 0.5) > kClear : (frac == 0 || (frac > kClear && frac < 1 - kClear));
            if (clear) {
                const double whole = round ? std::round(scaled) : std::trunc(scaled);
                const double out = places >= 0 ? whole / scale : whole * scale;
                return out == 0 ? 0.0 : out;
            }
        }
    }
    DecimalDigits d = decimalDigitsOf(v);
    // The number of trailing digits below the cut. 2675 with exponent -3 at 2 places drops one;
    // that 5 turns 267 into 268, hence 2.68.
    const int drop = -places - d.exponent;
    if (drop <= 0)
        return v;
    const int n = int(d.digits.size());
    bool up = false;
    if (drop <= n)
        up = round && d.digits[size_t(n - drop)] >= '5';
    // No digit survives. 0.005 at 2 places rounds up to 1 * 10^-2, while 0.0004 has a zero in the
    // first dropped place and gives 0.
    if (drop >= n) {
        if (!up)
            return 0.0;   // Oracle has no negative zero
        d.digits = "1";
        d.exponent = -places;
        return valueOf(d);
    }
    d.digits.resize(size_t(n - drop));
    d.exponent += drop;
    if (up) {
        // Carries through nines: 9.995 at 2 places leaves 999, which becomes 000 and then 1000
        // with exponent -2.
        int i = int(d.digits.size()) - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9')
            d.digits[size_t(i--)] = '0';
        if (i < 0)
            d.digits.insert(d.digits.begin(), '1');
        else
            ++d.digits[size_t(i)];
    }
    const double out = valueOf(d);
    return out == 0 ? 0.0 : out;
}

} // namespace

double cleanDecimal(double v)
{
    if (!std::isfinite(v) || v == 0)
        return v == 0 ? 0.0 : v;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    const double short15 = std::strtod(buf, nullptr);
    // 0.1 + 0.2 is one such unit away from 0.3 and becomes 0.3; 1/3 is about six away from its
    // 15-digit form and stays.
    const double ulp = std::nextafter(std::fabs(v), INFINITY) - std::fabs(v);
    return std::fabs(short15 - v) <= 4 * ulp ? short15 : v;
}

double roundDecimal(double v, int places)
{
    return cutDecimal(v, places, true);
}

double truncDecimal(double v, int places)
{
    return cutDecimal(v, places, false);
}

QString numberText(double value, QChar decimal)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-~") : QStringLiteral("~");
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Keeps 15 significant digits for values from 1 up: 12.791 has 2 before the point, so 13 are
    // printed after it and the zeros then stripped.
    const int intDigits = std::max(1, int(std::floor(std::log10(std::fabs(value)))) + 1);
    QString s = QString::number(value, 'f', std::clamp(15 - intDigits, 0, 40));
    // Without a point the zeros belong to the integer: 1e20 must not shrink to 1.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    if (s == QLatin1String("-0") || s.isEmpty())
        return QStringLiteral("0");
    // Comes last because the steps above look for '.'.
    s.replace(QLatin1Char('.'), decimal);
    return s;
}

std::optional<double> parseNumber(QStringView text, QChar decimal)
{
    const QStringView t = text.trimmed();
    QByteArray c;
    c.reserve(t.size() + 1);
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        c += char(t[i++].unicode());
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch >= u'0' && ch <= u'9') {
            c += char(ch.unicode());
            ++digits;
        } else if (ch == decimal && !point) {
            c += '.';
            point = true;
        } else {
            break;
        }
    }
    // Digits on either side of the point count, so ",5" and "5," pass with ',' as decimal, but a
    // lone sign or point does not.
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        c += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            c += char(t[i++].unicode());
        int expDigits = 0;
        for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i, ++expDigits)
            c += char(t[i].unicode());
        if (expDigits == 0)
            return std::nullopt;
    }
    // With ',' as decimal, "12.791" stops at the '.' and is refused here.
    if (i != t.size())
        return std::nullopt;
    return std::strtod(c.constData(), nullptr);
}

QString invalidNumberMessage(QStringView text)
{
    return QStringLiteral("ORA-01722: invalid number: '%1' is no number").arg(text);
}

} // namespace romaneio::server::detail
