#pragma once
// The text of the box list that "Analítico" prints under each product row:
// for each box a blank, its weight as "#,##0.000", " - ", its pieces as "00"
// and " | ", with the separators of the given locale (the process's by
// default, read at each call).

#include <QLocale>
#include <QString>

namespace romaneio::packinglist {

QString boxListEntry(double peso, double pecas, const QLocale &locale = QLocale());

// Q_Peso returns each weight as the server's text of the number, written
// with the session's decimal character (',' on a Brazilian session, Oracle's
// and the embedded server's alike): read back with that character. A text
// that is no number throws, naming it; it never prints as 0.
double weightFromText(const QString &text, QChar sessionDecimal);

} // namespace romaneio::packinglist
