// The odbc driver: the same Query contract through unixODBC, the statement
// sent as written. Runs on Debian's SQLite ODBC driver (libsqliteodbc) when
// it is installed, and is skipped otherwise.
#include "romaneio/data/database.h"
#include "romaneio/data/query.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

using namespace romaneio;
using data::Database;
using data::DatabaseError;
using data::Query;

namespace {

bool sqliteOdbcDriverInstalled()
{
    SQLHENV env = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return false;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    bool found = false;
    SQLCHAR name[256], attrs[1024];
    SQLSMALLINT nameLen = 0, attrsLen = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(env, dir, name, sizeof name, &nameLen, attrs, sizeof attrs, &attrsLen))) {
        if (QByteArray(reinterpret_cast<const char *>(name)) == "SQLite3")
            found = true;
        dir = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return found;
}

class OdbcDriver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!sqliteOdbcDriverInstalled())
            GTEST_SKIP() << "the SQLite3 ODBC driver (Debian libsqliteodbc) is not installed";
        connection = QStringLiteral("DRIVER=SQLite3;Database=") + QDir(dir.path()).filePath(QStringLiteral("odbc.db"));
    }
    QTemporaryDir dir;
    QString connection;
};

} // namespace

TEST_F(OdbcDriver, SameContractOnAnOdbcSource)
{
    Database db(QStringLiteral("Data_Base"), QStringLiteral("odbc"));
    db.setParams({QStringLiteral("SERVER NAME=") + connection});
    Query q;
    q.setSqlText(QStringLiteral("create table T (ID integer, NOME varchar(40), VALOR double, QUANDO timestamp)"));
    q.execSql();
    EXPECT_TRUE(db.connected());

    q.setSqlText(QStringLiteral("insert into T values (:id, :nome, :valor, :quando)"));
    q.paramByName(QStringLiteral("id")).setAsInteger(7);
    q.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Contrafilé"));
    q.paramByName(QStringLiteral("valor")).setAsFloat(12.5);
    q.paramByName(QStringLiteral("quando")).setAsDateTime(QDateTime(QDate(2026, 3, 2), QTime(8, 30, 15)));
    q.execSql();
    q.paramByName(QStringLiteral("id")).setAsInteger(8);
    q.paramByName(QStringLiteral("NOME")).setAsString(QString());
    q.paramByName(QStringLiteral("valor")).clear();
    q.execSql();

    q.setSqlText(QStringLiteral("select ID, NOME, VALOR, QUANDO from T where ID >= :id /* :comentario */ order by ID"));
    q.paramByName(QStringLiteral("id")).setAsInteger(0);
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 7);
    EXPECT_EQ(q.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Contrafilé"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("valor")).asFloat(), 12.5);
    EXPECT_EQ(q.fieldByName(QStringLiteral("quando")).asDateTime(), QDateTime(QDate(2026, 3, 2), QTime(8, 30, 15)));
    q.next();
    EXPECT_TRUE(q.fieldByName(QStringLiteral("nome")).isNull()) << "an empty text binds as NULL";
    EXPECT_EQ(q.fieldByName(QStringLiteral("valor")).asFloat(), 0.0);
    q.next();
    EXPECT_TRUE(q.eof());
    q.first();
    EXPECT_EQ(q.field(0).asInteger(), 7);

    q.setSqlText(QStringLiteral("select * from NAO_EXISTE"));
    EXPECT_THROW(q.open(), DatabaseError);
}

TEST_F(OdbcDriver, AdoptsAHandleOpenedElsewhere)
{
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)));
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)));
    QByteArray conn = connection.toUtf8();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(conn.data()),
                                               SQLSMALLINT(conn.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
    {
        Database db(QStringLiteral("Data_Base"), QStringLiteral("odbc"));
        db.adopt({data::NativeHandle::Kind::Odbc, dbc});
        Query q;
        q.setSqlText(QStringLiteral("select 'a::b' || :x as V"));
        q.paramByName(QStringLiteral("x")).setAsString(QStringLiteral("c"));
        q.open();
        EXPECT_EQ(q.field(0).asString(), QStringLiteral("a::bc")) << "text inside quotes goes out as written";
        db.release();
    }
    // Still the host's, still connected.
    SQLHSTMT st = nullptr;
    EXPECT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st)));
    SQLCHAR sql[] = "select 1";
    EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(st, sql, SQL_NTS)));
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}
