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

double toDayCount(const QDate &date, const QTime &time)
{
    return toDayCount(date) + time.msecsSinceStartOfDay() / 86400000.0;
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
