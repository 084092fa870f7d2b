#pragma once
// What the server holds of its own objects, as Oracle's dictionary shows
// them: the PL/SQL units (packages and standalone procedures) installed in a
// database folder, and ALL_OBJECTS, the objects the session may use.
//
// The units are a fact of the database: VELOR.PACOTE_SERVIDOR has one row
// per unit installed. A unit without its row is missing from that database:
// its functions are not registered on the connection, so a call fails as on
// an Oracle server without it. A folder written before the table existed
// has every unit.

#include <QList>
#include <QString>

#include <optional>

struct sqlite3;

namespace romaneio::server::detail {

struct Session;

struct ServerUnit
{
    QString owner;   // VELOR, VELOR_FIS
    QString name;    // PKG_VELOR, SET_NLS_PARAMETERS
    QString type;    // PACKAGE or PROCEDURE, as ALL_OBJECTS.OBJECT_TYPE
};

// Every unit the server implements, from the server objects' names.
QList<ServerUnit> serverUnits();

// The unit a server object (functionNameFor's form) belongs to; nothing for
// the server's own helpers (ROMANEIO__...), which belong to no schema.
std::optional<ServerUnit> unitOfFunction(const QString &functionName);

// The units installed in the database `db` reaches (its VELOR schema
// attached); nothing when the folder has no VELOR.PACOTE_SERVIDOR.
std::optional<QList<ServerUnit>> installedUnits(sqlite3 *db);

// Registers ALL_OBJECTS (OWNER, OBJECT_NAME, OBJECT_TYPE), read-only and
// eponymous: SYS.DUAL always; the tables and views of the schemas and the
// installed units only while the session's application role is enabled.
void registerServerCatalog(sqlite3 *db, Session *session);

} // namespace romaneio::server::detail
