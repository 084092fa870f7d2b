#include "box_list.h"

#include <romaneio/data/database.h>
#include <romaneio/report/displayformat.h>

namespace romaneio::packinglist {

QString boxListEntry(double peso, double pecas, const QLocale &locale)
{
    return QLatin1Char(' ') + report::formatFloat(peso, QStringLiteral("#,##0.000"), locale)
           + QStringLiteral(" - ") + report::formatFloat(pecas, QStringLiteral("00"), locale)
           + QStringLiteral(" | ");
}

double weightFromText(const QString &text, QChar sessionDecimal)
{
    return data::readServerNumber(text, sessionDecimal);
}

} // namespace romaneio::packinglist
