#pragma once
// The DDL of each schema file (server/sql/<schema>.sql), split into the part
// that creates the tables and views and the part that creates the indexes,
// which a bulk load runs last.

#include <QStringList>

struct sqlite3;

namespace romaneio::server::detail {

// 'ROMA': stamped in every file of a database folder (PRAGMA application_id).
constexpr int kApplicationId = 0x524F4D41;
constexpr int kSchemaVersion = 1;

QStringList tableStatements(const QString &schema);
QStringList indexStatements(const QString &schema);

// Runs statements on `db`; throws ServerError naming the failing one.
void execAll(sqlite3 *db, const QStringList &statements);
void exec(sqlite3 *db, const QString &sql);

// How long a connection of the server waits for another one's lock before
// it gives up with BusyError.
constexpr int kBusyTimeoutMs = 5000;

// True for the result codes of a lock that another connection still held
// when the wait ran out.
bool isBusy(int rc);

} // namespace romaneio::server::detail
