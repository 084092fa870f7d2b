#pragma once
// A "Data_Base" connection to a private copy of the test plant, the way the
// library's own connection reaches it, on the backend under test.

#include "fixture.h"
#include "test_backend.h"
#include "romaneio/data/database.h"
#include "romaneio/data/query.h"

#include <gtest/gtest.h>
#include <memory>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace romaneio::test {

// The SQLite ODBC driver never frees the text SQLite writes when a LoadExt=
// extension refuses the connection: its leak, not ours, kept out of the
// leak check while one is alive.
#ifdef __SANITIZE_ADDRESS__
using DriverLeaksIgnored = __lsan::ScopedDisabler;
#else
struct DriverLeaksIgnored
{
    DriverLeaksIgnored() {}
};
#endif

inline QStringList plantParams(const QString &folder, const server::Login &login)
{
    return connectionParams(folder, login);
}

// Opening `db` with `params` must fail: the error says `says`, never shows
// `password`, and the connection stays closed, with its parameters and
// without having run its after-connect steps.
inline void expectConnectFails(data::Database &db, const QStringList &params, const char *why, const QString &says,
                               const QString &password)
{
    db.setParams(params);
    bool ran = false;
    db.afterConnect = [&ran](data::Database &) { ran = true; };
    try {
        db.open();
        ADD_FAILURE() << why << ": the connect must fail";
    } catch (const data::DatabaseError &e) {
        EXPECT_FALSE(e.message().isEmpty()) << why;
        EXPECT_TRUE(e.message().contains(says)) << why << ": " << e.message().toStdString();
        EXPECT_FALSE(!password.isEmpty() && e.message().contains(password))
            << why << ": the error must not show the password";
    }
    EXPECT_FALSE(db.connected()) << why;
    EXPECT_FALSE(ran) << why;
    EXPECT_EQ(db.params(), params) << why;
}

struct PlantConnection
{
    WritableCopy copy;
    data::Database db{QStringLiteral("Data_Base"), driverName()};

    // The application role is enabled after connecting, as at a plant; the
    // national-language settings are left to the tests (Oracle's defaults).
    PlantConnection()
    {
        db.setParams(plantParams(copy.folder(), Fixture::instance().login()));
        enableRoleOnConnect(db);
    }

    // Runs a statement on the connection.
    void exec(const QString &sql)
    {
        data::Query q;
        q.setSqlText(sql);
        q.execSql();
    }
    // The first column of the first row, as a variant.
    QVariant value(const QString &sql)
    {
        data::Query q;
        q.setSqlText(sql);
        q.open();
        return q.eof() ? QVariant() : q.field(0).asVariant();
    }
};

} // namespace romaneio::test
