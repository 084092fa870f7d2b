#pragma once
// The text of the box list that "Analítico" prints under each product row:
// for each box a blank, its weight as "#,##0.000", " - ", its pieces as "00"
// and " | ", with the separators of the given locale (the process's by
// default, read at each call).

#include <QLocale>
#include <QString>

namespace romaneio::packinglist {

QString boxListEntry(double peso, double pecas, const QLocale &locale = QLocale());

// Q_Peso returns each weight as the server's text of the number: the C
// notation here, the session's decimal sign on a Brazilian Oracle session.
// Both read back; anything else reads as 0.
double weightFromText(const QString &text, const QLocale &locale = QLocale());

} // namespace romaneio::packinglist
