#include "romaneio/server/day_count.h"

#include <cmath>

namespace romaneio::server {

QDate dayCountEpoch()
{
    return QDate(1899, 12, 30);
}

double toDayCount(const QDate &date)
{
    return double(dayCountEpoch().daysTo(date));
}

// One division of whole seconds: every way of reaching the same date and
// time (a bound value, TO_DATE, a computed date rounded by the server) gives
// the same double, so equality is exact.
double toDayCount(const QDate &date, const QTime &time)
{
    const qint64 seconds = dayCountEpoch().daysTo(date) * 86400 + (time.msecsSinceStartOfDay() + 500) / 1000;
    return double(seconds) / 86400.0;
}

double toDayCount(const QDateTime &dateTime)
{
    return toDayCount(dateTime.date(), dateTime.time());
}

WallClock wallClockOf(double days)
{
    const qint64 seconds = std::llround(days * 86400.0);
    qint64 whole = seconds / 86400;
    qint64 rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --whole;
    }
    return WallClock{dayCountEpoch().addDays(whole), QTime::fromMSecsSinceStartOfDay(int(rest) * 1000)};
}

QDateTime fromDayCount(double days)
{
    const WallClock w = wallClockOf(days);
    return QDateTime(w.date, w.time);
}

} // namespace romaneio::server
