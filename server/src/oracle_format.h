#pragma once
// Oracle's date and number format models, as far as the library writes them:
// dates with DD, MM, YYYY, YY, HH24, HH/HH12, MI, SS, AM/PM and literal
// separators or "quoted text"; numbers with 0/9 digit masks, '.'/D, ','/G and
// the FM prefix.

#include <QString>
#include <optional>

namespace romaneio::server::detail {

// Returns false in *ok for a format model it does not know.
QString formatDate(double dayCount, const QString &format, bool *ok);
// Oracle's ORA- error text on failure, in *error.
std::optional<double> parseDate(const QString &text, const QString &format, QString *error);

bool isNumberFormat(const QString &format);
// '#' characters when the value does not fit, as Oracle prints. D and G
// print `decimal` and `group`, the session's numeric characters.
QString formatNumber(double value, const QString &format, QChar decimal, QChar group, bool *ok);

} // namespace romaneio::server::detail
