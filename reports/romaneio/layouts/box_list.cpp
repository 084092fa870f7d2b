#include "box_list.h"

#include <romaneio/report/displayformat.h>

namespace romaneio::packinglist {

QString boxListEntry(double peso, double pecas, const QLocale &locale)
{
    return QLatin1Char(' ') + report::formatFloat(peso, QStringLiteral("#,##0.000"), locale)
           + QStringLiteral(" - ") + report::formatFloat(pecas, QStringLiteral("00"), locale)
           + QStringLiteral(" | ");
}

double weightFromText(const QString &text, const QLocale &locale)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The server writes no thousands separator, so a "." is a decimal point
    // even where the locale groups with it.
    double v = QLocale::c().toDouble(t, &ok);
    if (ok)
        return v;
    QLocale plain(locale);
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    v = plain.toDouble(t, &ok);
    return ok ? v : 0;
}

} // namespace romaneio::packinglist
