// The embedded server as a loadable SQLite extension: a program that opens the
// main file of a database folder with its own SQLite (the SQLite ODBC driver,
// through its LoadExt= attribute) gets the same session as open() gives: the
// schemas, the Oracle functions and the server packages.
//
// The extension calls SQLite directly instead of through the routine table
// SQLite hands it: it is linked to the same shared libsqlite3 as the driver
// that loads it, so both reach one SQLite.

#include "romaneio/server/embedded_server.h"

#include <sqlite3.h>

#include <cstring>

// SQLite finds the entry point by this name; declared for the C linkage.
extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3 *db, char **error,
                                                                             const void *api);

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3 *db, char **error,
                                                                             const void * /*api*/)
{
    try {
        romaneio::server::serveForeignConnection(db);
    } catch (const std::exception &e) {
        if (error)
            *error = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    } catch (...) {
        // Nothing may unwind into the driver's C code.
        if (error)
            *error = sqlite3_mprintf("%s", "romaneio_server_ext: unexpected failure");
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}
