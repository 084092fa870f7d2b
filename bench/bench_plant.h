#pragma once
// The month of a large plant the benchmarks run on: generated once into a
// folder under the temporary directory, named after the options, and reused
// by later runs of any benchmark. It is written under a name of its own and
// renamed into place only when whole. Its throwaway login lives in it, in an
// owner-only config file that the data layer reads like any deployment's.

#include <romaneio/data/settings.h>

#include <QDate>
#include <QString>

namespace romaneio::bench {

struct PlantOptions
{
    int days = 30;
    int boxesPerDay = 20000;
    int companies = 3;
    quint32 seed = 7852;
    // Fixed, so that a cached plant covers the same month on every run.
    QDate firstDay = QDate(2026, 3, 2);
};

QString cacheFolder(const PlantOptions &o);

// Makes the cached plant's config file the only source of connection
// settings of this process and returns them.
data::ConnectionSettings benchLogin(const PlantOptions &o);

// Writes the plant unless it is cached; returns its login.
data::ConnectionSettings preparePlant(const PlantOptions &o);

} // namespace romaneio::bench
