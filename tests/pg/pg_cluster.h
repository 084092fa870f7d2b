#pragma once
// The throwaway PostgreSQL cluster of cluster.sh, as the tests see it: where
// its socket is, the login, a connection through the backend under test, and
// a second session of the tests' own (raw ODBC calls, none of the backend's)
// that kills sessions behind the backend's back. Under CTest the cluster is a
// fixture started before the tests and stopped after them, failing or not;
// a binary run by hand starts one of its own for the run.

#include "backend.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace romaneio::test {

class PgCluster
{
public:
    static PgCluster &instance()
    {
        static PgCluster cluster;
        return cluster;
    }

    QString socketDir() const { return m_dir; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }

    // The driver a plant would install, with its default settings: nothing
    // but where the server is.
    QString connectionString(const QString &socketDir) const
    {
        return QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=%1;Port=5432;Database=postgres")
            .arg(socketDir);
    }
    QString connectionString() const { return connectionString(m_dir); }

    // A session of the backend under test, spoken to as to Oracle.
    std::unique_ptr<data::Backend> connect() const
    {
        return data::detail::makeOdbcBackendSpeakingOracle(connectionString(), m_user, m_password);
    }

    // The server stopped at once (pg_ctl stop -m immediate), and started again.
    void crash() { script("crash"); }
    void resume() { script("resume"); }

    // Stops a cluster this binary started for itself.
    void stopOwn()
    {
        if (m_own) {
            script("stop");
            m_own.reset();
        }
    }

private:
    PgCluster()
    {
        // The CTest fixture's cluster, where it runs; ROMANEIO_PG_STATE may
        // name another; else the binary starts one of its own.
        m_state = qEnvironmentVariable("ROMANEIO_PG_STATE");
        if (m_state.isEmpty() && QFile::exists(QStringLiteral(ROMANEIO_PG_FIXTURE_STATE)))
            m_state = QStringLiteral(ROMANEIO_PG_FIXTURE_STATE);
        if (m_state.isEmpty()) {
            m_own = std::make_unique<QTemporaryDir>();
            m_state = m_own->filePath(QStringLiteral("cluster.state"));
            script("start");
        }
        QFile f(m_state);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("no PostgreSQL cluster: " + m_state.toStdString() + " cannot be read");
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            const auto value = [&text](const char *key) { return text.mid(int(qstrlen(key))); };
            if (text.startsWith(QLatin1String("DIR=")))
                m_dir = value("DIR=");
            else if (text.startsWith(QLatin1String("USER=")))
                m_user = value("USER=");
            else if (text.startsWith(QLatin1String("PASSWORD=")))
                m_password = value("PASSWORD=");
        }
    }

    void script(const char *command) const
    {
        const int status = QProcess::execute(QStringLiteral(ROMANEIO_PG_CLUSTER_SCRIPT),
                                             {QString::fromLatin1(command), m_state});
        if (status != 0)
            throw std::runtime_error(std::string("cluster.sh ") + command + " failed");
    }

    QString m_state;
    std::unique_ptr<QTemporaryDir> m_own;
    QString m_dir, m_user, m_password;
};

// A session of the tests' own on the cluster, through plain narrow ODBC
// calls: what it does to the server is done behind the backend's back.
class PgAdmin
{
public:
    PgAdmin()
    {
        const PgCluster &c = PgCluster::instance();
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        QByteArray conn = QStringLiteral("%1;UID=%2;PWD=%3")
                              .arg(c.connectionString(), c.user(), c.password())
                              .toUtf8();
        const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR *>(conn.data()),
                                              SQLSMALLINT(conn.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc))
            throw std::runtime_error("the tests' own session cannot connect");
    }
    ~PgAdmin()
    {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    PgAdmin(const PgAdmin &) = delete;
    PgAdmin &operator=(const PgAdmin &) = delete;

    // The first column of the first row, as text; empty for no row or NULL.
    QString value(const QString &sql)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        QByteArray text = sql.toUtf8();
        QString out;
        SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR *>(text.data()), SQLINTEGER(text.size()));
        if (!SQL_SUCCEEDED(rc)) {
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            throw std::runtime_error("the tests' own statement failed: " + sql.toStdString());
        }
        if (SQL_SUCCEEDED(SQLFetch(stmt))) {
            char buffer[256] = {};
            SQLLEN ind = 0;
            if (SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, &ind)) && ind != SQL_NULL_DATA)
                out = QString::fromUtf8(buffer);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return out;
    }

    // Waits until `sql` answers `expected`, for ten seconds at most.
    bool waitFor(const QString &sql, const QString &expected)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if (value(sql) == expected)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Ends a session as a DBA would (pg_terminate_backend), and waits until
    // its server process is gone.
    void kill(qint64 pid)
    {
        value(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
        if (!waitFor(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid),
                     QStringLiteral("0")))
            throw std::runtime_error("the session outlived pg_terminate_backend");
    }

    // Waits until the session is running a statement.
    bool waitUntilBusy(qint64 pid)
    {
        return waitFor(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1 AND state = 'active'")
                           .arg(pid),
                       QStringLiteral("1"));
    }

private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
};

} // namespace romaneio::test
