/*
 * Compares two clocks at whole-second precision; the exact limit still passes.
 */
#include "clock_check.h"

namespace romaneio::library {

bool clocksTooFarApart(const QDateTime &server, const QDateTime &local)
{
    const qint64 serverMs = server.toMSecsSinceEpoch();
    qint64 localMs = local.toMSecsSinceEpoch();
    // The double modulo rounds down before 1970 too: -1 ms gives 999 and becomes -1000.
    localMs -= ((localMs % 1000) + 1000) % 1000;
    const qint64 diff = serverMs - localMs;
    return diff > kClockToleranceMs || diff < -kClockToleranceMs;
}

} // namespace romaneio::library
