#pragma once
// The clock check before a modal packing list: the form is refused when the
// server's clock and the local clock are more than 3 hours apart, either way.

#include <QDateTime>

namespace romaneio::library {

// 3 hours, the largest difference still accepted (0.125 day).
constexpr qint64 kClockToleranceMs = 3LL * 60 * 60 * 1000;

// True when server and local are more than kClockToleranceMs apart. The
// server's clock reads to the second only, so the local one is compared at the
// same precision: otherwise a server exactly 3 hours behind would be refused
// for the milliseconds it lost.
bool clocksTooFarApart(const QDateTime &server, const QDateTime &local);

} // namespace romaneio::library
