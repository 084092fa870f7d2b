#pragma once
// One database for the whole test binary: the small demo plant, its boxes as
// the expected-figure code sees them, and the Data_Base connection to it.

#include "expected.h"

#include <romaneio/server/demo_data.h>

#include <QString>

namespace romaneio::data {
class Database;
}

namespace romaneio::packinglist::testing {

struct PlantDb
{
    QString dir;
    server::Plant plant;
    QVector<expected::Box> boxes;
    QSet<qint64> permitted;
    QDate firstDay, lastDay;
    data::Database *database = nullptr;   // alias Data_Base, connected
};

// Built on first use, shared by every test of the binary.
PlantDb &plantDb();

} // namespace romaneio::packinglist::testing
