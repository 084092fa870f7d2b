#pragma once
// Oracle's NUMBER, as far as a double can carry it. Oracle computes in
// decimal: 0.1 + 0.2 is .3 and a sum of weights with three decimals has
// three decimals. The server's arithmetic keeps doubles and removes the
// binary noise of each result, and it rounds and truncates on the decimal
// digits of a value, never on its binary expansion (ROUND(2.675, 2) is 2.68).
//
// Text conversions take the session's decimal character (the first of
// NLS_NUMERIC_CHARACTERS): Oracle writes 12.791 as "12,791" on a Brazilian
// session and reads "12,791" back there, while "12.791" is no number to it.

#include <QString>
#include <QStringView>

#include <optional>

namespace romaneio::server::detail {

// The value with at most 15 significant digits when that lies within a few
// units of its last place (the noise of binary arithmetic on decimal values);
// otherwise the value itself, so 1/3 keeps all its digits.
double cleanDecimal(double v);

// Half away from zero at `places` decimal places (negative: left of the point).
double roundDecimal(double v, int places);
double truncDecimal(double v, int places);

// Oracle's text of a number without a format: "5", "18,25", ",5", "-,5"
// with ',' as the decimal character.
QString numberText(double v, QChar decimal);

// Reads a number as Oracle reads text without a format: blanks around, a
// sign, digits with at most one decimal character, an exponent. No group
// separators. nullopt for anything else.
std::optional<double> parseNumber(QStringView text, QChar decimal);

// ORA-01722 with the text that is no number.
QString invalidNumberMessage(QStringView text);

} // namespace romaneio::server::detail
