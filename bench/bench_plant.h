#pragma once
// The month of a large plant the benchmarks run on: generated once into a
// folder under the temporary directory, named after the options, and reused
// by later runs of any benchmark. Its throwaway login lives beside it in an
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

// Makes the plant's config file the only source of connection settings of
// this process and returns them; writes a new login first when `create`.
data::ConnectionSettings benchLogin(const PlantOptions &o, bool create = false);

// Writes the plant unless it is cached; returns its login.
data::ConnectionSettings preparePlant(const PlantOptions &o);

} // namespace romaneio::bench
