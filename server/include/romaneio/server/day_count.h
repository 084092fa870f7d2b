#pragma once
// Dates on the embedded server are REAL counts of days since 1899-12-30 00:00
// of the local wall clock (no time zone), as Oracle's DATE is a plain
// wall-clock value. A day is 1.0, an hour 1/24; TRUNC(d) gives midnight.

#include <QDate>
#include <QDateTime>

namespace romaneio::server {

// 1899-12-30, day 0.
QDate dayCountEpoch();

double toDayCount(const QDate &date);
// Uses the date and time fields as they stand, rounded to whole seconds as a
// DATE holds them.
double toDayCount(const QDateTime &dateTime);
double toDayCount(const QDate &date, const QTime &time);
// Rounded to the nearest second, as a DATE holds no fractions of a second.
QDateTime fromDayCount(double days);

// The same date and time as plain fields. The server's own functions use
// these: a local QDateTime looks up the time zone on every construction,
// which costs more than the rest of a TO_CHAR or TRUNC together.
struct WallClock
{
    QDate date;
    QTime time;
};
WallClock wallClockOf(double days);

} // namespace romaneio::server
