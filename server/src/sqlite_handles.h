#pragma once
// Owners for raw SQLite handles inside the server, the one way its code
// binds text (UTF-8, copied by SQLite), and the one way it fails.

#include <romaneio/server/embedded_server.h>

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <memory>

namespace romaneio::server::detail {

struct DbCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using OwnedDb = std::unique_ptr<sqlite3, DbCloser>;

struct StmtDeleter
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

[[noreturn]] inline void fail(const QString &message)
{
    throw ServerError(message.toStdString());
}

inline void bindText(sqlite3_stmt *s, int i, const QString &t)
{
    const QByteArray u = t.toUtf8();
    sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

} // namespace romaneio::server::detail
