#pragma once
// Display formats of numbers and dates, in the engine's (and the layouts')
// notation:
//   "#,0.000;-#,0.000"  sections for positive;negative[;zero]
//   "#"  optional digit, "0" required digit, "," anywhere in the integer part
//   turns on thousands grouping, "." is the decimal point; quoted text and any
//   other character are copied as they stand.
// The separators are the given locale's (by default the process's QLocale()),
// read at each call. Rounding is half away from zero; a value that rounds to
// zero takes the positive (or zero) section, so no "-0,000" is printed.

#include <QLocale>
#include <QString>
#include <QVariant>

namespace romaneio::report {

QString formatFloat(double value, const QString &format, const QLocale &locale = QLocale());

// Dates accept "dd/mm/yyyy hh:nn:ss"-style formats ("mm" after "h" or "hh" is
// minutes, "nn" always minutes). Without a format: numbers in general form
// without grouping, dates as "dd/MM/yyyy" plus " hh:mm:ss" when the time is
// not midnight, text as it stands, null as "".
QString formatValue(const QVariant &value, const QString &format, const QLocale &locale = QLocale());

} // namespace romaneio::report
