// ALL_OBJECTS and the server's installed units. The catalog is computed when
// a statement starts reading it, from the session's role at that moment, so
// it shows what the session may use then, as Oracle's view does.

#include "server_catalog.h"

#include "function_values.h"
#include "session.h"
#include "sqlite_handles.h"

#include <romaneio/server/embedded_server.h>

#include <sqlite3.h>

#include <QByteArray>
#include <QSet>

#include <vector>

namespace romaneio::server::detail {

namespace {

// Tables that stand in for Oracle's own dictionary (users, roles, installed
// units): on Oracle they are no objects of the application's schemas.
bool isDictionaryTable(const QString &owner, const QString &name)
{
    // Built once, on the first call. The keys are "OWNER.NAME" in upper case and the lookup is
    // case-sensitive, so the name must arrive already folded, as upper(name) in catalogRows does.
    static const QSet<QString> tables = {QStringLiteral("VELOR.USUARIO_BANCO"), QStringLiteral("VELOR.PAPEL_ACESSO"),
                                         QStringLiteral("VELOR.PACOTE_SERVIDOR")};
    return tables.contains(owner + QLatin1Char('.') + name);
}

// Copies the column out, so the text outlives the next sqlite3_step. The byte count is passed
// along, so nothing depends on a terminating zero, and an SQL NULL gives an empty string.
QString columnText(sqlite3_stmt *st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

struct CatalogRow
{
    QByteArray owner;
    QByteArray name;
    QByteArray type;
};

// SQLite knows only the sqlite3_vtab it was given and the callbacks cast it back, so base must
// stay the first member. The session is borrowed.
struct CatalogTable
{
    sqlite3_vtab base{};
    Session *session = nullptr;
};

// Each cursor holds its own snapshot, so two scans of ALL_OBJECTS in one statement do not disturb
// each other. As in CatalogTable, base must stay first.
struct CatalogCursor
{
    sqlite3_vtab_cursor base{};
    std::vector<CatalogRow> rows;
    size_t at = 0;
};

// Collects the rows in a fixed order: SYS.DUAL, the tables and views schema by schema, then the
// units. Errors leave as exceptions, which catalogFilter turns into SQLite errors.
std::vector<CatalogRow> catalogRows(Session *session)
{
    std::vector<CatalogRow> rows{{"SYS", "DUAL", "TABLE"}};
    if (session->role.isEmpty())
        return rows;
    // The server reads its own files here, not the session.
    const InternalWork internal(session);
    for (const QString &schema : schemaNames()) {
        sqlite3_stmt *raw = nullptr;
        // The "!" escape makes the underscore literal: sqlite_sequence is left out, while a table
        // named sqlitex would be kept.
        const QByteArray sql = QStringLiteral("SELECT upper(name), upper(type) FROM \"%1\".sqlite_master "
                                              "WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite!_%' ESCAPE '!' "
                                              "ORDER BY name")
                                   .arg(schema)
                                   .toUtf8();
        if (sqlite3_prepare_v2(session->db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(session->db)));
        // Takes ownership before the first step, so the statement is finalized even when fail()
        // throws below.
        const Stmt st(raw);
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            const QString name = columnText(raw, 0);
            if (!isDictionaryTable(schema, name))
                rows.push_back({schema.toUtf8(), name.toUtf8(), columnText(raw, 1).toUtf8()});
        }
        // The loop stops on any code but SQLITE_ROW. Only SQLITE_DONE means the list is complete;
        // without this test an error midway would pass for a shorter catalog.
        if (rc != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(session->db)));
    }
    // A folder without the units table lists all units, while a table that is there but empty
    // lists none.
    for (const ServerUnit &unit : installedUnits(session->db).value_or(serverUnits()))
        rows.push_back({unit.owner.toUtf8(), unit.name.toUtf8(), unit.type.toUtf8()});
    return rows;
}

int catalogConnect(sqlite3 *db, void *aux, int, const char *const *, sqlite3_vtab **out, char **)
{
    // The column order here is the numbering catalogColumn answers to: 0, 1 and 2. Change both
    // together.
    const int rc = sqlite3_declare_vtab(
        db, "CREATE TABLE x(OWNER VARCHAR2(128), OBJECT_NAME VARCHAR2(128), OBJECT_TYPE VARCHAR2(23))");
    if (rc != SQLITE_OK)
        return rc;
    auto *table = new CatalogTable;
    table->session = static_cast<Session *>(aux);
    *out = &table->base;
    return SQLITE_OK;
}

int catalogDisconnect(sqlite3_vtab *vtab)
{
    // Frees the table object alone; the session goes with the connection, through destroySession.
    delete reinterpret_cast<CatalogTable *>(vtab);
    return SQLITE_OK;
}

// A few dozen rows: a full scan, with SQLite applying the WHERE clause.
int catalogBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    // No constraint is claimed, so catalogFilter receives no arguments. The two figures are
    // planner hints and need not match the real row count.
    info->estimatedCost = 100;
    info->estimatedRows = 100;
    return SQLITE_OK;
}

int catalogOpen(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    auto *cursor = new CatalogCursor;
    *out = &cursor->base;
    return SQLITE_OK;
}

int catalogClose(sqlite3_vtab_cursor *cur)
{
    delete reinterpret_cast<CatalogCursor *>(cur);
    return SQLITE_OK;
}

// Starts a scan. SQLite may call it again on the same cursor, as for the inner table of a join, so
// it rewinds and rebuilds the rows. Exceptions end here because they must not unwind through
// SQLite's C code.
int catalogFilter(sqlite3_vtab_cursor *cur, int, const char *, int, sqlite3_value **)
{
    auto *cursor = reinterpret_cast<CatalogCursor *>(cur);
    const auto *table = reinterpret_cast<const CatalogTable *>(cur->pVtab);
    cursor->at = 0;
    try {
        cursor->rows = catalogRows(table->session);
    } catch (const std::exception &e) {
        cursor->rows.clear();
        // SQLite frees zErrMsg with sqlite3_free, so the text has to come from sqlite3_mprintf,
        // and an earlier message is released first.
        sqlite3_free(cur->pVtab->zErrMsg);
        cur->pVtab->zErrMsg = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int catalogNext(sqlite3_vtab_cursor *cur)
{
    ++reinterpret_cast<CatalogCursor *>(cur)->at;
    return SQLITE_OK;
}

int catalogEof(sqlite3_vtab_cursor *cur)
{
    const auto *cursor = reinterpret_cast<const CatalogCursor *>(cur);
    return cursor->at >= cursor->rows.size() ? 1 : 0;
}

int catalogColumn(sqlite3_vtab_cursor *cur, sqlite3_context *ctx, int column)
{
    const auto *cursor = reinterpret_cast<const CatalogCursor *>(cur);
    const CatalogRow &row = cursor->rows.at(cursor->at);
    const QByteArray &value = column == 0 ? row.owner : column == 1 ? row.name : row.type;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since the row goes away with the next
    // catalogFilter or catalogClose.
    sqlite3_result_text(ctx, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    return SQLITE_OK;
}

// The position counted from 1, so SYS.DUAL is 1. It identifies a row within one snapshot only.
int catalogRowid(sqlite3_vtab_cursor *cur, sqlite3_int64 *rowid)
{
    *rowid = sqlite3_int64(reinterpret_cast<const CatalogCursor *>(cur)->at) + 1;
    return SQLITE_OK;
}

// No xCreate: the table is eponymous only, so no CREATE VIRTUAL TABLE can
// make another one, and it has no xUpdate: nothing writes it.
const sqlite3_module &catalogModule()
{
    // Static because SQLite keeps the pointer to the module rather than a copy. Callbacks not set
    // below stay null.
    static const sqlite3_module module = [] {
        sqlite3_module m{};
        m.xConnect = catalogConnect;
        m.xBestIndex = catalogBestIndex;
        m.xDisconnect = catalogDisconnect;
        m.xDestroy = catalogDisconnect;
        m.xOpen = catalogOpen;
        m.xClose = catalogClose;
        m.xFilter = catalogFilter;
        m.xNext = catalogNext;
        m.xEof = catalogEof;
        m.xColumn = catalogColumn;
        m.xRowid = catalogRowid;
        return m;
    }();
    return module;
}

} // namespace

// Splits on double underscores, so single ones stay in the name. VELOR__PKG_VELOR__GET_EMPRESA has
// three parts and gives package PKG_VELOR of VELOR; VELOR__SET_NLS_PARAMETERS has two and gives a
// procedure.
std::optional<ServerUnit> unitOfFunction(const QString &functionName)
{
    const QStringList parts = functionName.toUpper().split(QStringLiteral("__"));
    if (parts.size() < 2 || !schemaNames().contains(parts.front()))
        return std::nullopt;
    return ServerUnit{parts.at(0), parts.at(1),
                      parts.size() == 2 ? QStringLiteral("PROCEDURE") : QStringLiteral("PACKAGE")};
}

QList<ServerUnit> serverUnits()
{
    QList<ServerUnit> units;
    QSet<QString> seen;
    for (const QString &name : serverObjectNames()) {
        const std::optional<ServerUnit> unit = unitOfFunction(name);
        // Functions of one package yield the same unit: SET_EMPRESA and GET_EMPRESA both lead to
        // VELOR.PKG_VELOR, which is listed once, where it first appears.
        if (unit && !seen.contains(unit->owner + QLatin1Char('.') + unit->name)) {
            seen.insert(unit->owner + QLatin1Char('.') + unit->name);
            units.append(*unit);
        }
    }
    return units;
}

std::optional<QList<ServerUnit>> installedUnits(sqlite3 *db)
{
    sqlite3_stmt *raw = nullptr;
    // The names are folded to upper case because registerServerObjects compares them exactly with
    // those of unitOfFunction.
    if (sqlite3_prepare_v2(db, "SELECT upper(DONO), upper(NOME), upper(TIPO) FROM VELOR.PACOTE_SERVIDOR", -1, &raw,
                           nullptr)
        != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        // Only a missing table means "nothing recorded"; any other prepare error is raised, or a
        // damaged folder would appear to have every unit.
        if (error.contains(QLatin1String("no such table")))
            return std::nullopt;
        fail(QStringLiteral("Não foi possível ler os pacotes do servidor: %1").arg(error));
    }
    const Stmt st(raw);
    QList<ServerUnit> units;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        units.append(ServerUnit{columnText(raw, 0), columnText(raw, 1), columnText(raw, 2)});
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Não foi possível ler os pacotes do servidor: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    return units;
}

void registerServerCatalog(sqlite3 *db, Session *session)
{
    // The session reaches catalogConnect as the aux pointer. No destructor is given, because the
    // ROMANEIO__SESSION_ANCHOR registration already frees it and a second one would delete it
    // twice.
    checkRegistration(db, sqlite3_create_module_v2(db, "ALL_OBJECTS", &catalogModule(), session, nullptr),
                      "ALL_OBJECTS");
}

} // namespace romaneio::server::detail
