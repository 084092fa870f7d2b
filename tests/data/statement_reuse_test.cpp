// A query opened again with the same text reuses its compiled statement: the
// new parameter values must count, and nothing compiled may outlive the
// connection it was compiled on.
#include "fixture.h"

#include "romaneio/data/database.h"
#include "romaneio/data/query.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace romaneio;

namespace {

int statementsOn(sqlite3 *db)
{
    int n = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        ++n;
    return n;
}

} // namespace

TEST(StatementReuse, ReopenedQueryTakesItsNewValuesAndLeavesNothingBehind)
{
    server::Connection connection = test::Fixture::instance().connect();
    {
        data::Database db(QStringLiteral("Data_Base"));
        db.adopt(data::NativeHandle{data::NativeHandle::Kind::Sqlite, connection.get()});
        data::Query q;
        q.setSqlText(QStringLiteral("select :n * 2 dobro from dual"));
        for (int n : {1, 2, 3, 2}) {
            q.close();
            q.paramByName(QStringLiteral("n")).setAsInteger(n);
            q.open();
            EXPECT_EQ(q.fieldByName(QStringLiteral("DOBRO")).asInteger(), 2 * n);
        }
        // Two queries of the same text open at once each get a statement.
        data::Query other;
        other.setSqlText(q.sql().join(QLatin1Char('\n')));
        other.paramByName(QStringLiteral("n")).setAsInteger(10);
        other.open();
        EXPECT_EQ(other.fieldByName(QStringLiteral("DOBRO")).asInteger(), 20);
        EXPECT_EQ(q.fieldByName(QStringLiteral("DOBRO")).asInteger(), 4);
        q.close();
        other.close();
        db.release();
    }
    // The host's connection holds no statement of the library's.
    EXPECT_EQ(statementsOn(connection.get()), 0);
}
