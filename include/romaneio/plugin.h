/*
 * Romaneio plug-in: the C interface of libromaneio.so, all that a host needs.
 *
 * A host loads the library (dlopen), stores its hand-off rows in
 * velor.velor_session through its own connection, inside a transaction that
 * it commits after DBSync, then calls, in this order:
 *   DBSync                      once per session, with its open connection;
 *   Ex_F_RomaneioProducaoLinha  each time the user asks for the packing list;
 *   LibExit                     once, before it unloads the library.
 * After LibExit the library must not be entered again until it is loaded anew.
 *
 * Every function runs on the host's user-interface thread (the thread that
 * owns, or will own, the QApplication). No C++ exception crosses this
 * interface: every function returns ROMANEIO_OK (0) or a non-zero status, and
 * RomaneioLastError() then gives the message.
 *
 * A host that is not a Qt program may call these functions all the same: the
 * library creates its own QApplication on first need and frees it in LibExit.
 */
#ifndef ROMANEIO_PLUGIN_H
#define ROMANEIO_PLUGIN_H

#if defined(_WIN32)
#  if defined(ROMANEIO_BUILDING_PLUGIN)
#    define ROMANEIO_API __declspec(dllexport)
#  else
#    define ROMANEIO_API __declspec(dllimport)
#  endif
#else
#  define ROMANEIO_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes. */
enum {
    ROMANEIO_OK = 0,
    ROMANEIO_ERROR = 1,          /* an error of the library or the database; see RomaneioLastError */
    ROMANEIO_BAD_ARGUMENT = 2,   /* a null or malformed argument */
    ROMANEIO_BAD_STATE = 3       /* called after LibExit, or before what it needs exists */
};

/* Kinds of database handle. */
enum {
    ROMANEIO_DB_SQLITE = 1,      /* handle is a sqlite3* of the embedded server */
    ROMANEIO_DB_ODBC = 2         /* handle is an ODBC SQLHDBC */
};

/* A native connection handle lent by the host. The library never closes it. */
typedef struct RomaneioDbHandle {
    int kind;                    /* ROMANEIO_DB_SQLITE or ROMANEIO_DB_ODBC */
    void *handle;                /* sqlite3* or SQLHDBC */
} RomaneioDbHandle;

/* ---- The three entry points ------------------------------------------- */

/* Hands the library the host's open connection and reads (and deletes) the
 * hand-off rows of velor.velor_session: they become the connection's
 * parameter list, and its LANGUAGE (1 Portuguese, 2 Spanish, 3 English) the
 * active language. The first and third arguments are ignored. */
ROMANEIO_API int DBSync(void *ignored1, const RomaneioDbHandle *handle, void *ignored3);

/* Opens the production packing list. modal != 0: checks the server's clock
 * against the local one first (more than 3 hours apart: a warning instead of
 * the form), shows the form modally and frees it when it closes. modal == 0:
 * shows the form and returns at once; the form lives until LibExit, and the
 * host's event loop (or RomaneioRunEventLoop) serves it. */
ROMANEIO_API int Ex_F_RomaneioProducaoLinha(void *ignored, int modal);

/* Frees every object of the library, in the order they were created. */
ROMANEIO_API int LibExit(void);

/* The message of the last failing call, UTF-8; "" when the last call
 * succeeded. Valid until the next call into the library. */
ROMANEIO_API const char *RomaneioLastError(void);

/* ---- Services for a host ---------------------------------------------- */

/* Opens a connection to the embedded server's database folder as user/
 * password and fills *out with a ROMANEIO_DB_SQLITE handle. The connection is
 * the host's: it closes it with RomaneioDisconnect. */
ROMANEIO_API int RomaneioConnect(const char *databaseDir, const char *user, const char *password,
                                 RomaneioDbHandle *out);

/* Opens an ODBC connection as user/password and fills *out with a
 * ROMANEIO_DB_ODBC handle. `connection` is an ODBC connection string
 * ("DSN=...", "DRIVER=...;...") or a data source name; the login goes to the
 * server beside it, never inside it. The server reached must be Oracle, or a
 * database folder of the embedded server through the SQLite ODBC driver
 * (RomaneioConnectEmbeddedOdbc). The connection is the host's: it closes it
 * with RomaneioDisconnect. */
ROMANEIO_API int RomaneioConnectOdbc(const char *connection, const char *user, const char *password,
                                     RomaneioDbHandle *out);

/* Opens the embedded server's database folder through the ODBC driver
 * `driver` (Debian's SQLite3 driver: its name in odbcinst.ini or its
 * library's path), with the server extension loaded, and fills *out with a
 * ROMANEIO_DB_ODBC handle, closed with RomaneioDisconnect. */
ROMANEIO_API int RomaneioConnectEmbeddedOdbc(const char *databaseDir, const char *driver, const char *user,
                                             const char *password, RomaneioDbHandle *out);

/* Closes a connection opened by RomaneioConnect, RomaneioConnectOdbc or
 * RomaneioConnectEmbeddedOdbc and clears *handle. */
ROMANEIO_API int RomaneioDisconnect(RomaneioDbHandle *handle);

/* Creates a new embedded database folder filled with deterministic demo data
 * (seed; size 0 gives the default size). The users the host signs in as and
 * the application role get the given passwords, stored hashed. Fails when
 * the folder already holds a database. */
ROMANEIO_API int RomaneioCreateDemoDatabase(const char *databaseDir, unsigned seed, int size,
                                            const char *user, const char *password,
                                            const char *rolePassword);

/* Stores one hand-off row in velor.velor_session through the host's
 * connection: name gets the "*BDE*" marker in front, value (NULL stores NULL)
 * goes to c_value, order to n_value. Commits nothing of its own. */
ROMANEIO_API int RomaneioStoreSessionParameter(const RomaneioDbHandle *handle, const char *name,
                                               const char *value, int order);

/* Starts a transaction on the host's connection. A host stores its hand-off
 * rows inside one and ends it after DBSync: until then the rows are its
 * session's alone, as Oracle keeps rows that are not committed, so two hosts
 * signing in at the same moment never read each other's rows. On the
 * embedded server the transaction holds the database's write lock: end it
 * at once after DBSync. */
ROMANEIO_API int RomaneioBeginTransaction(const RomaneioDbHandle *handle);

/* Ends the transaction of RomaneioBeginTransaction: commit != 0 makes what
 * it wrote (the hand-off rows DBSync deleted) permanent, 0 undoes it. */
ROMANEIO_API int RomaneioEndTransaction(const RomaneioDbHandle *handle, int commit);

/* Checks a plant's database before its first use, on the host's connection
 * (opened by RomaneioConnect*, so with the application role enabled): the
 * server prepares, without running, every statement the library can send,
 * and every server object those statements name is looked up in ALL_OBJECTS,
 * which lists only what the session may use. For each statement and each
 * object, in a fixed order, line(context, ok, what, error) is called once:
 * `what` names it in plain ASCII; `error` is NULL when ok is non-zero, or the
 * server's error text (UTF-8), valid during the call only. *failures (when
 * not NULL) gets the number of lines with ok == 0. Nothing is written and no
 * setting of the session changes. ROMANEIO_OK when the check ran, whatever it
 * found; an error status when it could not run. */
ROMANEIO_API int RomaneioCheckConnection(const RomaneioDbHandle *handle,
                                         void (*line)(void *context, int ok, const char *what, const char *error),
                                         void *context, int *failures);

/* Makes company `code` the current company of the host's database session
 * (VELOR.PKG_VELOR.SET_EMPRESA). */
ROMANEIO_API int RomaneioSetCompany(const RomaneioDbHandle *handle, double code);

/* Runs the event loop until no packing-list form is on screen any more.
 * For a host without an event loop of its own after a modeless call. */
ROMANEIO_API int RomaneioRunEventLoop(void);

/* Filters of a headless report run, as a user would type them on the form.
 * Codes of 0 mean "all"; texts may be NULL or "" for "all"; a negative
 * empresa or linhaProducao keeps what the form proposes when it opens (the
 * session's current company; the line "0 - TODAS"). Dates are "DD/MM/YYYY". */
typedef struct RomaneioReportRequest {
    const char *layout;          /* "analitico", "data" or "periodo" */
    const char *dateFrom;
    const char *dateTo;
    double empresa;
    double linhaProducao;        /* ID_LINHA_PRODUCAO */
    double lote;
    double familia;
    double grupo;
    const char *linha;           /* commercial line code */
    const char *produto;         /* product code (a number) */
    double ordem;                /* production order */
    double local;                /* production place */
    int semEstornadas;           /* non-zero: untick "Listar caixas estornadas pela requisição
                                    de produtos" (only boxes not shipped nor requisitioned) */
    const char *outputPdf;       /* the file to write */
} RomaneioReportRequest;

/* Runs the packing-list form's report with the given filters without showing
 * anything and writes it to request->outputPdf. Needs DBSync first. */
ROMANEIO_API int RomaneioRunReportPdf(const RomaneioReportRequest *request);

/* The same run, writing the rows of the layout's report statement to a
 * workbook (Office Open XML) at outputXlsx instead of a PDF; request->outputPdf
 * is ignored. Numbers are numbers and dates are dates in the workbook; a
 * failed run leaves the file that was there. Needs DBSync first. */
ROMANEIO_API int RomaneioRunReportWorkbook(const RomaneioReportRequest *request, const char *outputXlsx);

#ifdef __cplusplus
}
#endif

#endif /* ROMANEIO_PLUGIN_H */
