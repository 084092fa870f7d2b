/*
 * Builds the shared plant database on the first call and hands back the same object afterwards,
 * with the boxes and permitted companies derived from the very plant the statements run on.
 */
#include "plant_db.h"

#include <fixture.h>
#include <test_backend.h>

#include <romaneio/data/database.h>

namespace romaneio::packinglist::testing {

PlantDb &plantDb()
{
    // A private copy: the label-time test adds a few boxes of its own.
    static test::WritableCopy copy;
    static PlantDb db = [] {
        const test::Fixture &fx = test::Fixture::instance();
        PlantDb d;
        d.dir = copy.folder();
        d.plant = fx.plant();
        d.boxes = expected::boxesOf(d.plant);
        d.permitted = expected::permittedOf(d.plant);
        d.firstDay = d.plant.options.firstDay;
        // The first day counts as one of the days, so a plant of 10 days ends 9 days after it.
        d.lastDay = d.firstDay.addDays(d.plant.options.days - 1);
        d.database = new data::Database(QStringLiteral("Data_Base"), test::driverName());
        d.database->setParams(test::connectionParams(d.dir, fx.login()));
        test::enableRoleOnConnect(*d.database);
        d.database->open();
        return d;
    }();
    return db;
}

} // namespace romaneio::packinglist::testing
