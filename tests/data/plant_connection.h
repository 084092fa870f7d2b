#pragma once
// A "Data_Base" connection to a private copy of the test plant, the way the
// library's own connection reaches it: SERVER NAME is the folder.

#include "fixture.h"
#include "romaneio/data/database.h"
#include "romaneio/data/query.h"

#include <memory>

namespace romaneio::test {

inline QStringList plantParams(const QString &folder, const server::Login &login)
{
    return {QStringLiteral("SERVER NAME=") + folder, QStringLiteral("USER NAME=") + login.user,
            QStringLiteral("PASSWORD=") + login.password};
}

struct PlantConnection
{
    WritableCopy copy;
    data::Database db{QStringLiteral("Data_Base")};

    PlantConnection() { db.setParams(plantParams(copy.folder(), Fixture::instance().login())); }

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
