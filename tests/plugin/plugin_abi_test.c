/*
 * The plug-in as a plain C host sees it: libromaneio.so loaded with dlopen,
 * every entry point looked up by name, a copy of the fixture database per
 * run. The hand-off rows are written and checked with SQLite's own API on the
 * host's connection, so the checks do not go through the library they test.
 *
 * usage: plugin_abi_test LIBRARY FIXTURE_DIR WORK_DIR SCENARIO [SQLITE_ODBC_DRIVER]
 * Each scenario loads the library once, in a process of its own. With the
 * SQLite ODBC driver named, the host's connections are ODBC connections to
 * the same copies (RomaneioConnectEmbeddedOdbc), and the host's own SQL goes
 * through ODBC.
 */
#include "plugin_testing.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

/* ---- checks ------------------------------------------------------------ */

static int g_passed, g_failed;

static void check(int ok, const char *what, ...)
{
    va_list ap;
    if (ok) {
        ++g_passed;
        return;
    }
    ++g_failed;
    fputs("FAILED: ", stderr);
    va_start(ap, what);
    vfprintf(stderr, what, ap);
    va_end(ap);
    fputc('\n', stderr);
}

static void fatal(const char *what, const char *detail)
{
    fprintf(stderr, "FATAL: %s: %s\n", what, detail ? detail : "");
    fprintf(stdout, "%d passed, %d failed\n", g_passed, g_failed + 1);
    exit(1);
}

/* ---- the plug-in ------------------------------------------------------- */

static struct {
    void *lib;
    int (*DBSync)(void *, const RomaneioDbHandle *, void *);
    int (*Ex_F_RomaneioProducaoLinha)(void *, int);
    int (*LibExit)(void);
    const char *(*LastError)(void);
    int (*Connect)(const char *, const char *, const char *, RomaneioDbHandle *);
    int (*ConnectEmbeddedOdbc)(const char *, const char *, const char *, const char *, RomaneioDbHandle *);
    int (*Disconnect)(RomaneioDbHandle *);
    int (*SetCompany)(const RomaneioDbHandle *, double);
    int (*BeginTransaction)(const RomaneioDbHandle *);
    int (*EndTransaction)(const RomaneioDbHandle *, int);
    int (*StoreSessionParameter)(const RomaneioDbHandle *, const char *, const char *, int);
    int (*RunReportPdf)(const RomaneioReportRequest *);
    const char *(*Parameters)(void);
    int (*Language)(void);
    const char *(*ExitCaption)(void);
    int (*CurrentCompany)(double *);
    int (*LiveForms)(void);
    int (*AutoCloseModal)(int);
    const char *(*ShownWindows)(void);
} P;

static void *sym(const char *name)
{
    void *s = dlsym(P.lib, name);
    if (!s)
        fatal("missing entry point", name);
    return s;
}

/* The host's entry points only: what the shipped library exports. */
static void loadHostEntryPoints(const char *path)
{
    memset(&P, 0, sizeof P);
    P.lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!P.lib)
        fatal("dlopen", dlerror());
    *(void **)&P.DBSync = sym("DBSync");
    *(void **)&P.Ex_F_RomaneioProducaoLinha = sym("Ex_F_RomaneioProducaoLinha");
    *(void **)&P.LibExit = sym("LibExit");
    *(void **)&P.LastError = sym("RomaneioLastError");
    *(void **)&P.Connect = sym("RomaneioConnect");
    *(void **)&P.ConnectEmbeddedOdbc = sym("RomaneioConnectEmbeddedOdbc");
    *(void **)&P.Disconnect = sym("RomaneioDisconnect");
    *(void **)&P.SetCompany = sym("RomaneioSetCompany");
    *(void **)&P.BeginTransaction = sym("RomaneioBeginTransaction");
    *(void **)&P.EndTransaction = sym("RomaneioEndTransaction");
    *(void **)&P.StoreSessionParameter = sym("RomaneioStoreSessionParameter");
    *(void **)&P.RunReportPdf = sym("RomaneioRunReportPdf");
}

/* The test build: the host's entry points and the inspection calls. */
static void loadPlugin(const char *path)
{
    loadHostEntryPoints(path);
    *(void **)&P.Parameters = sym("RomaneioInspectParameters");
    *(void **)&P.Language = sym("RomaneioInspectLanguage");
    *(void **)&P.ExitCaption = sym("RomaneioInspectExitCaption");
    *(void **)&P.CurrentCompany = sym("RomaneioInspectCurrentCompany");
    *(void **)&P.LiveForms = sym("RomaneioInspectLiveForms");
    *(void **)&P.AutoCloseModal = sym("RomaneioInspectAutoCloseModal");
    *(void **)&P.ShownWindows = sym("RomaneioInspectShownWindows");
}

/* LibExit; the library itself is unloaded at the end of the scenario, once
 * the host has closed its connections through it. */
static void unloadPlugin(void)
{
    int rc = P.LibExit();
    check(rc == ROMANEIO_OK, "LibExit returned %d: %s", rc, P.LastError());
}

static void closePlugin(void)
{
    if (P.lib)
        dlclose(P.lib);
    P.lib = NULL;
}

/* ---- the database copy ------------------------------------------------- */

static char g_fixture[4096], g_work[4096], g_user[256], g_password[256], g_role[256];
static char g_library[4096], g_odbcDriver[4096]; /* g_odbcDriver empty: the embedded server */

static void copyFile(const char *from, const char *to)
{
    char buf[65536];
    size_t n;
    FILE *in = fopen(from, "rb"), *out;
    if (!in)
        fatal("cannot read", from);
    out = fopen(to, "wb");
    if (!out)
        fatal("cannot write", to);
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        if (fwrite(buf, 1, n, out) != n)
            fatal("cannot write", to);
    fclose(in);
    if (fclose(out) != 0)
        fatal("cannot write", to);
}

/* mkdir -p */
static void makeDirs(const char *path)
{
    char buf[4096];
    size_t i;
    snprintf(buf, sizeof buf, "%s", path);
    for (i = 1; buf[i]; ++i) {
        if (buf[i] != '/')
            continue;
        buf[i] = 0;
        mkdir(buf, 0700);
        buf[i] = '/';
    }
    if (mkdir(buf, 0700) != 0 && errno != EEXIST)
        fatal("cannot create", buf);
}

/* WORK_DIR/dbN, a fresh copy of the fixture's files; each call a folder of
 * its own, since an earlier copy may still be open. */
static void copyFixture(char *dbDir, size_t size)
{
    static int copies;
    DIR *d;
    struct dirent *e;
    char from[8192], to[8192];
    snprintf(dbDir, size, "%s/db%d", g_work, ++copies);
    makeDirs(g_work);
    /* Leftovers of an earlier run go first. */
    if ((d = opendir(dbDir)) != NULL) {
        while ((e = readdir(d)) != NULL) {
            if (e->d_name[0] == '.')
                continue;
            snprintf(to, sizeof to, "%s/%s", dbDir, e->d_name);
            unlink(to);
        }
        closedir(d);
    }
    if (mkdir(dbDir, 0700) != 0 && errno != EEXIST)
        fatal("cannot create", dbDir);
    if ((d = opendir(g_fixture)) == NULL)
        fatal("cannot open the fixture", g_fixture);
    while ((e = readdir(d)) != NULL) {
        if (e->d_name[0] == '.')
            continue;
        snprintf(from, sizeof from, "%s/%s", g_fixture, e->d_name);
        snprintf(to, sizeof to, "%s/%s", dbDir, e->d_name);
        copyFile(from, to);
    }
    closedir(d);
}

/* The fixture's login: FIXTURE_DIR.login holds user, password and role
 * password, one a line. */
static void readLogin(void)
{
    char path[8192];
    FILE *f;
    snprintf(path, sizeof path, "%s.login", g_fixture);
    f = fopen(path, "r");
    if (!f || !fgets(g_user, sizeof g_user, f) || !fgets(g_password, sizeof g_password, f)
        || !fgets(g_role, sizeof g_role, f))
        fatal("cannot read the fixture's login", path);
    fclose(f);
    g_user[strcspn(g_user, "\r\n")] = 0;
    g_password[strcspn(g_password, "\r\n")] = 0;
    g_role[strcspn(g_role, "\r\n")] = 0;
}

static RomaneioDbHandle connectTo(const char *dir)
{
    RomaneioDbHandle h = {0, NULL};
    int rc;
    if (g_odbcDriver[0])
        rc = P.ConnectEmbeddedOdbc(dir, g_odbcDriver, g_user, g_password, &h);
    else
        rc = P.Connect(dir, g_user, g_password, &h);
    if (rc != ROMANEIO_OK)
        fatal("RomaneioConnect", P.LastError());
    return h;
}

static RomaneioDbHandle connectCopy(void)
{
    char dir[8192];
    copyFixture(dir, sizeof dir);
    return connectTo(dir);
}

static void disconnect(RomaneioDbHandle *h)
{
    int rc = P.Disconnect(h);
    check(rc == ROMANEIO_OK && h->handle == NULL, "RomaneioDisconnect returned %d: %s", rc, P.LastError());
}

/* ---- SQL on the host's own connection ---------------------------------- */

static sqlite3 *raw(const RomaneioDbHandle *h)
{
    return (sqlite3 *)h->handle;
}

static const char *odbcError(SQLSMALLINT type, SQLHANDLE handle)
{
    static char text[1024];
    SQLCHAR state[8] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    text[0] = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, (SQLCHAR *)text, sizeof text, &len);
    return text;
}

/* Runs one statement on the host's connection with up to three parameters:
 * two texts (NULL binds NULL) and a number; `params` says how many. With a
 * result, its first column of the first row goes to *first. */
static void hostSql(const RomaneioDbHandle *h, const char *sql, int params, const char *a, const char *b, int n,
                    int *first)
{
    if (h->kind == ROMANEIO_DB_ODBC) {
        SQLHSTMT st = NULL;
        SQLLEN aLen = a ? SQL_NTS : SQL_NULL_DATA, bLen = b ? SQL_NTS : SQL_NULL_DATA, nLen = 0;
        SQLINTEGER number = n;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, (SQLHDBC)h->handle, &st)))
            fatal("ODBC statement", odbcError(SQL_HANDLE_DBC, h->handle));
        if (params > 0)
            SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, (SQLPOINTER)a, 0, &aLen);
        if (params > 1)
            SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, (SQLPOINTER)b, 0, &bLen);
        if (params > 2)
            SQLBindParameter(st, 3, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &number, 0, &nLen);
        if (!SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR *)sql, SQL_NTS)))
            fatal(sql, odbcError(SQL_HANDLE_STMT, st));
        if (first) {
            SQLINTEGER v = -1;
            SQLLEN ind = 0;
            if (SQL_SUCCEEDED(SQLFetch(st)))
                SQLGetData(st, 1, SQL_C_SLONG, &v, 0, &ind);
            *first = (int)v;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return;
    }
    {
        sqlite3_stmt *st;
        int rc;
        if (sqlite3_prepare_v2(raw(h), sql, -1, &st, NULL) != SQLITE_OK)
            fatal(sql, sqlite3_errmsg(raw(h)));
        if (params > 0 && a)
            sqlite3_bind_text(st, 1, a, -1, SQLITE_TRANSIENT);
        if (params > 1 && b)
            sqlite3_bind_text(st, 2, b, -1, SQLITE_TRANSIENT);
        if (params > 2)
            sqlite3_bind_int(st, 3, n);
        rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fatal(sql, sqlite3_errmsg(raw(h)));
        if (first)
            *first = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
    }
}

struct Row {
    int n;              /* n_value */
    const char *name;   /* stored as is */
    const char *value;  /* NULL stores NULL */
};

static void storeRows(const RomaneioDbHandle *h, const struct Row *rows, int count)
{
    int i;
    for (i = 0; i < count; ++i)
        hostSql(h, "insert into velor.velor_session (name, c_value, n_value) values (?, ?, ?)", 3, rows[i].name,
                rows[i].value, rows[i].n, NULL);
}

static int countRows(const RomaneioDbHandle *h, const char *where)
{
    char sql[512];
    int n = -1;
    snprintf(sql, sizeof sql, "select count(*) from velor.velor_session where %s", where);
    hostSql(h, sql, 0, NULL, NULL, 0, &n);
    return n;
}

static int sync(const RomaneioDbHandle *h)
{
    int rc = P.DBSync(NULL, h, NULL);
    check(rc == ROMANEIO_OK, "DBSync returned %d: %s", rc, P.LastError());
    return rc;
}

/* ---- scenarios --------------------------------------------------------- */

/* The rows become the parameter list in n_value order, whatever order they
 * were stored in; only rows that begin with the marker are read and deleted. */
static void scenarioHandOff(void)
{
    static const struct Row rows[] = {
        {30, "*BDE*DEFAULT COMPANY", "12"},
        {10, "*BDE*LANGUAGE", "3"},
        {20, "*BDE*NOTE*BDE*S", NULL},          /* marker twice; NULL value */
        {40, "*BDE*LANGUAGE", "2"},             /* a second LANGUAGE: the first counts */
        {50, "*BDE*MEMO", "first\r\nsecond"},   /* a line break: two lines */
        {5, "OTHER", "kept"},                   /* not a hand-off row */
        {6, "x*BDE*LATE", "kept"},              /* marker not at the start */
        {7, "*bde*LOWER", "kept"},              /* the marker is case-sensitive */
    };
    const char *expected = "LANGUAGE=3\nNOTES=\nDEFAULT COMPANY=12\nLANGUAGE=2\nMEMO=first\nsecond";
    RomaneioDbHandle h = connectCopy();
    storeRows(&h, rows, (int)(sizeof rows / sizeof rows[0]));

    if (sync(&h) == ROMANEIO_OK) {
        const char *params = P.Parameters();
        check(strcmp(params, expected) == 0, "parameter list:\n%s\nexpected:\n%s", params, expected);
        check(P.Language() == 3, "language %d, expected 3", P.Language());
        check(strcmp(P.ExitCaption(), "E&xit") == 0, "exit caption \"%s\", expected \"E&xit\"", P.ExitCaption());
        check(countRows(&h, "name like '*BDE*%'") == 0, "hand-off rows left behind");
        check(countRows(&h, "1 = 1") == 3, "rows of others deleted: %d left, expected 3", countRows(&h, "1 = 1"));
    }

    /* A second DBSync finds no rows: empty list, language 1. */
    if (sync(&h) == ROMANEIO_OK) {
        check(strcmp(P.Parameters(), "") == 0, "second DBSync left \"%s\"", P.Parameters());
        check(P.Language() == 1, "second DBSync: language %d, expected 1", P.Language());
        check(strcmp(P.ExitCaption(), "&Sair") == 0, "exit caption \"%s\", expected \"&Sair\"", P.ExitCaption());
    }
    unloadPlugin();
    disconnect(&h);
}

/* A hand-off that cannot be read fails DBSync with the server's error and
 * leaves the parameter list and the language of the last DBSync alone. */
static void scenarioFailedRead(void)
{
    static const struct Row rows[] = {{1, "*BDE*LANGUAGE", "3"}, {2, "*BDE*DEFAULT COMPANY", "12"}};
    RomaneioDbHandle h = connectCopy();
    int rc;
    storeRows(&h, rows, 2);
    if (sync(&h) != ROMANEIO_OK) {
        unloadPlugin();
        disconnect(&h);
        return;
    }
    storeRows(&h, rows, 1);
    hostSql(&h, "alter table velor.velor_session rename to velor_session_gone", 0, NULL, NULL, 0, NULL);

    rc = P.DBSync(NULL, &h, NULL);
    check(rc == ROMANEIO_ERROR, "DBSync without the table returned %d", rc);
    check(strstr(P.LastError(), "velor_session") != NULL, "the error does not name the table: \"%s\"", P.LastError());
    check(strcmp(P.Parameters(), "LANGUAGE=3\nDEFAULT COMPANY=12") == 0, "parameter list changed to \"%s\"",
          P.Parameters());
    check(P.Language() == 3, "language changed to %d", P.Language());
    unloadPlugin();
    disconnect(&h);
}

/* LANGUAGE values and the language (and caption) they select. */
static void scenarioLanguage(void)
{
    static const struct {
        const char *value;
        int language;
        const char *caption;
    } cases[] = {
        {"2", 2, "&Salir"}, {"3", 3, "E&xit"}, {"1", 1, "&Sair"},  {"abc", 1, "&Sair"},
        {"", 1, "&Sair"},   {"3", 3, "E&xit"}, {NULL, 1, "&Sair"}, {"7", 1, "&Sair"},
    };
    RomaneioDbHandle h = connectCopy();
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        struct Row row = {1, "*BDE*LANGUAGE", cases[i].value};
        storeRows(&h, &row, 1);
        if (sync(&h) != ROMANEIO_OK)
            continue;
        check(P.Language() == cases[i].language, "LANGUAGE=%s: language %d, expected %d",
              cases[i].value ? cases[i].value : "NULL", P.Language(), cases[i].language);
        check(strcmp(P.ExitCaption(), cases[i].caption) == 0, "LANGUAGE=%s: caption \"%s\", expected \"%s\"",
              cases[i].value ? cases[i].value : "NULL", P.ExitCaption(), cases[i].caption);
    }
    unloadPlugin();
    disconnect(&h);
}

/* Before DBSync the library connects by itself from its own parameters and
 * settings, and its after-connect steps make DEFAULT COMPANY (1) current.
 * After DBSync it works on the host's session and its company. */
static void scenarioOwnConnection(void)
{
    double company = -1;
    int rc;
    RomaneioDbHandle h;
    char dir[8192];
    /* The deployment settings of the library's own connection, read when it
     * starts up: before the first call. */
    copyFixture(dir, sizeof dir);
    if (g_odbcDriver[0]) {
        /* The same folder as the connection string of the odbc driver. */
        char connection[20480], ext[4096], *slash;
        snprintf(ext, sizeof ext, "%s", g_library);
        slash = strrchr(ext, '/');
        if (slash)
            *slash = 0;
        snprintf(connection, sizeof connection, "DRIVER=%s;Database=%s/dual.db;LoadExt=%s/libromaneio_server_ext.so",
                 g_odbcDriver, dir, ext);
        setenv("ROMANEIO_DRIVER", "odbc", 1);
        setenv("ROMANEIO_SERVER_NAME", connection, 1);
    } else {
        setenv("ROMANEIO_SERVER_NAME", dir, 1);
    }
    setenv("ROMANEIO_USER_NAME", g_user, 1);
    setenv("ROMANEIO_PASSWORD", g_password, 1);
    setenv("ROMANEIO_ROLE_PASSWORD", g_role, 1);
    rc = P.CurrentCompany(&company);
    check(rc == ROMANEIO_OK, "own connection failed (%d): %s", rc, P.LastError());
    check(company == 1, "own connection: company %g, expected 1", company);
    check(strstr(P.Parameters(), g_password) == NULL && strstr(P.Parameters(), "PASSWORD=") != NULL,
          "the parameter list hands back the password:\n%s", P.Parameters());

    h = connectCopy();
    check(P.SetCompany(&h, 2) == ROMANEIO_OK, "RomaneioSetCompany: %s", P.LastError());
    if (sync(&h) == ROMANEIO_OK) {
        rc = P.CurrentCompany(&company);
        check(rc == ROMANEIO_OK && company == 2, "after DBSync: company %g (%s), expected the host's 2", company,
              P.LastError());
    }
    unloadPlugin();
    disconnect(&h);
}

/* Shifts the clock of the server session behind the host's connection, which
 * the library works on after DBSync. */
static void setClockOffset(const RomaneioDbHandle *h, long seconds)
{
    char sql[128];
    snprintf(sql, sizeof sql, "select ROMANEIO__SET_CLOCK_OFFSET(%ld)", seconds);
    hostSql(h, sql, 0, NULL, NULL, 0, NULL);
}

/* The modal call compares the server's clock with the local one. */
static void scenarioClock(void)
{
    static const struct {
        long offset;
        int refused;
    } cases[] = {
        {0, 0},          {3 * 3600, 0},      {-3 * 3600, 0},     {3 * 3600 + 5, 1},
        {-3 * 3600 - 5, 1}, {2 * 86400, 1},
    };
    size_t i;
    RomaneioDbHandle previous = {0, NULL};
    check(P.AutoCloseModal(1) == ROMANEIO_OK, "auto-close: %s", P.LastError());
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        RomaneioDbHandle h;
        const char *shown;
        int rc;
        h = connectCopy();
        setClockOffset(&h, cases[i].offset);
        sync(&h);
        /* The host closes its old connection only once the library has the new one. */
        if (previous.handle)
            disconnect(&previous);
        previous = h;
        P.ShownWindows();
        rc = P.Ex_F_RomaneioProducaoLinha(NULL, 1);
        check(rc == ROMANEIO_OK, "offset %ld: modal call returned %d: %s", cases[i].offset, rc, P.LastError());
        shown = P.ShownWindows();
        if (cases[i].refused) {
            check(strstr(shown, "modal|QMessageBox|Data/hora do servidor é muito diferente do computador local.")
                      != NULL,
                  "offset %ld: no clock warning; shown:\n%s", cases[i].offset, shown);
            check(strstr(shown, "TF_RomaneioProducaoLinha") == NULL, "offset %ld: form shown despite the warning",
                  cases[i].offset);
        } else {
            check(strstr(shown, "modal|") != NULL && strstr(shown, "TF_RomaneioProducaoLinha") != NULL
                      && strstr(shown, "QMessageBox") == NULL,
                  "offset %ld: the form was not shown alone; shown:\n%s", cases[i].offset, shown);
        }
        check(P.LiveForms() == 0, "offset %ld: modal form not freed", cases[i].offset);
    }
    unloadPlugin();
    disconnect(&previous);
}

/* Modeless calls never warn and keep their forms until LibExit. */
static void scenarioModeless(void)
{
    RomaneioDbHandle h;
    const char *shown;
    h = connectCopy();
    setClockOffset(&h, 5 * 3600);
    sync(&h);
    check(P.AutoCloseModal(1) == ROMANEIO_OK, "auto-close: %s", P.LastError());
    P.ShownWindows();
    check(P.Ex_F_RomaneioProducaoLinha(NULL, 0) == ROMANEIO_OK, "first modeless call: %s", P.LastError());
    check(P.Ex_F_RomaneioProducaoLinha(NULL, 0) == ROMANEIO_OK, "second modeless call: %s", P.LastError());
    shown = P.ShownWindows();
    check(strstr(shown, "QMessageBox") == NULL, "modeless call warned:\n%s", shown);
    check(strstr(shown, "modeless|") != NULL, "no modeless form shown:\n%s", shown);
    check(P.LiveForms() == 2, "%d forms alive, expected 2", P.LiveForms());
    unloadPlugin();
    disconnect(&h);
}

/* Wrong arguments give a status and a message, never a crash. */
static void scenarioBadArguments(void)
{
    RomaneioDbHandle unknownKind = {99, (void *)&unknownKind};
    RomaneioDbHandle empty = {ROMANEIO_DB_SQLITE, NULL};
    RomaneioDbHandle out = {0, NULL};
    double company = 0;
    int rc;
    char missing[8192];

    rc = P.DBSync(NULL, NULL, NULL);
    check(rc == ROMANEIO_BAD_ARGUMENT && P.LastError()[0] != 0, "DBSync(NULL): %d \"%s\"", rc, P.LastError());
    rc = P.DBSync(NULL, &unknownKind, NULL);
    check(rc == ROMANEIO_BAD_ARGUMENT && P.LastError()[0] != 0, "DBSync(kind 99): %d \"%s\"", rc, P.LastError());
    rc = P.DBSync(NULL, &empty, NULL);
    check(rc == ROMANEIO_BAD_ARGUMENT && P.LastError()[0] != 0, "DBSync(null sqlite3*): %d \"%s\"", rc,
          P.LastError());
    rc = P.CurrentCompany(NULL);
    check(rc == ROMANEIO_BAD_ARGUMENT, "CurrentCompany(NULL): %d", rc);

    snprintf(missing, sizeof missing, "%s/no-such-db", g_work);
    rc = P.Connect(missing, g_user, g_password, &out);
    check(rc == ROMANEIO_ERROR && out.handle == NULL && P.LastError()[0] != 0, "connect to a missing folder: %d \"%s\"",
          rc, P.LastError());
    {
        char dir[8192];
        copyFixture(dir, sizeof dir);
        rc = P.Connect(dir, g_user, "wrong password", &out);
        check(rc == ROMANEIO_ERROR && out.handle == NULL, "connect with a wrong password: %d", rc);
    }
    /* A success clears the message. */
    rc = P.LiveForms();
    check(P.AutoCloseModal(0) == ROMANEIO_OK && P.LastError()[0] == 0, "message kept after a success: \"%s\"",
          P.LastError());

    /* After LibExit the library refuses to be entered again, and says so. */
    rc = P.LibExit();
    check(rc == ROMANEIO_OK, "LibExit returned %d: %s", rc, P.LastError());
    rc = P.CurrentCompany(&company);
    check(rc == ROMANEIO_BAD_STATE && P.LastError()[0] != 0, "a call after LibExit: %d \"%s\"", rc, P.LastError());
    rc = P.LibExit();
    check(rc == ROMANEIO_BAD_STATE, "a second LibExit: %d", rc);
}

/* A whole session, for the leak check: everything the library made is freed
 * by LibExit. */
static void scenarioSession(void)
{
    static const struct Row rows[] = {{1, "*BDE*LANGUAGE", "2"}, {2, "*BDE*DEFAULT COMPANY", "1"}};
    RomaneioDbHandle h = connectCopy();
    storeRows(&h, rows, 2);
    sync(&h);
    check(P.AutoCloseModal(1) == ROMANEIO_OK, "auto-close: %s", P.LastError());
    check(P.Ex_F_RomaneioProducaoLinha(NULL, 1) == ROMANEIO_OK, "modal call: %s", P.LastError());
    check(P.Ex_F_RomaneioProducaoLinha(NULL, 0) == ROMANEIO_OK, "modeless call: %s", P.LastError());
    check(strcmp(P.ExitCaption(), "&Salir") == 0, "exit caption \"%s\"", P.ExitCaption());
    unloadPlugin();
    disconnect(&h);
}

/* A host that forgets LibExit: it uses the library, writes its own output
 * through a stdio buffer that only exit() flushes, and exits. The library's
 * leftovers must not crash the exit, or the output is lost with it. Run in a
 * child whose standard output is a pipe, so the buffer is a full one. */
static void scenarioExitWithoutLibExit(void)
{
    static const char marker[] = "host output written before exit";
    int fds[2];
    pid_t child;
    int status = 0;
    char out[4096];
    size_t got = 0;
    ssize_t n;

    if (pipe(fds) != 0)
        fatal("pipe", strerror(errno));
    fflush(stdout);
    child = fork();
    if (child < 0)
        fatal("fork", strerror(errno));
    if (child == 0) {
        RomaneioDbHandle h;
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        setvbuf(stdout, NULL, _IOFBF, 1 << 16);
        h = connectCopy();
        sync(&h);
        P.AutoCloseModal(1);
        P.Ex_F_RomaneioProducaoLinha(NULL, 0);
        P.ExitCaption();
        printf("%s\n", marker);
        exit(0);
    }
    close(fds[1]);
    while (got < sizeof out - 1 && (n = read(fds[0], out + got, sizeof out - 1 - got)) > 0)
        got += (size_t)n;
    out[got] = 0;
    close(fds[0]);
    if (waitpid(child, &status, 0) != child)
        fatal("waitpid", strerror(errno));
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the host did not exit normally (%s %d)",
          WIFSIGNALED(status) ? "signal" : "status", WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    check(strstr(out, marker) != NULL, "the host's buffered output was lost; it read:\n%s", out);
}

/* An ERP host that loads the plug-in for each use: load, sign in, a report
 * to PDF, LibExit, unload; again and again in one process. Each round must
 * work as the first did and leave nothing of the library mapped. Runs on the
 * shipped library, whatever library the scenarios are given. */
static void reloadRounds(int rounds)
{
    static const struct Row rows[] = {{1, "*BDE*LANGUAGE", "2"}, {2, "*BDE*DEFAULT COMPANY", "1"}};
    char shipped[4096], *slash;
    int round;
    snprintf(shipped, sizeof shipped, "%s", g_library);
    slash = strrchr(shipped, '/');
    snprintf(slash ? slash + 1 : shipped, sizeof shipped - (size_t)(slash ? slash + 1 - shipped : 0), "%s",
             "libromaneio.so");
    for (round = 1; round <= rounds; ++round) {
        RomaneioDbHandle h;
        RomaneioReportRequest request;
        char pdf[8192], head[5] = {0};
        FILE *f;
        int rc;
        loadHostEntryPoints(shipped);
        h = connectCopy();
        storeRows(&h, rows, 2);
        rc = P.DBSync(NULL, &h, NULL);
        check(rc == ROMANEIO_OK, "round %d: DBSync returned %d: %s", round, rc, P.LastError());
        memset(&request, 0, sizeof request);
        snprintf(pdf, sizeof pdf, "%s/round%d.pdf", g_work, round);
        request.layout = "data";
        request.dateFrom = "01/01/2020";
        request.dateTo = "31/12/2030";
        request.empresa = -1;
        request.linhaProducao = -1;
        request.outputPdf = pdf;
        rc = P.RunReportPdf(&request);
        check(rc == ROMANEIO_OK, "round %d: report returned %d: %s", round, rc, P.LastError());
        f = fopen(pdf, "rb");
        check(f && fread(head, 1, 4, f) == 4 && strcmp(head, "%PDF") == 0, "round %d: no PDF in %s", round, pdf);
        if (f)
            fclose(f);
        rc = P.LibExit();
        check(rc == ROMANEIO_OK, "round %d: LibExit returned %d: %s", round, rc, P.LastError());
        disconnect(&h);
        closePlugin();
        {
            void *still = dlopen(shipped, RTLD_NOW | RTLD_NOLOAD);
            check(still == NULL, "round %d: the library is still mapped after dlclose", round);
            if (still)
                dlclose(still);
        }
    }
}

/* One host's sign-ins, `rounds` times, each at the same moment as the other
 * host's (`meet` and `wait`: pipes to and from it): the hand-off rows of
 * `language` and `company` stored inside a transaction, DBSync, commit.
 * Returns the number of sign-ins that came out with anything but its own
 * rows. */
static int signIns(const char *dir, int language, int company, int rounds, int meet, int wait)
{
    char lang[8], comp[8], expected[64];
    const char *params;
    RomaneioDbHandle previous = {0, NULL};
    int round, crossed = 0;
    char token = 'x';
    snprintf(lang, sizeof lang, "%d", language);
    snprintf(comp, sizeof comp, "%d", company);
    snprintf(expected, sizeof expected, "LANGUAGE=%d\nDEFAULT COMPANY=%d", language, company);
    for (round = 1; round <= rounds; ++round) {
        RomaneioDbHandle h = connectTo(dir);
        struct Row rows[2];
        rows[0].n = 1;
        rows[0].name = "*BDE*LANGUAGE";
        rows[0].value = lang;
        rows[1].n = 2;
        rows[1].name = "*BDE*DEFAULT COMPANY";
        rows[1].value = comp;
        if (write(meet, &token, 1) != 1 || read(wait, &token, 1) != 1)
            fatal("the other host", "is gone");
        check(P.SetCompany(&h, company) == ROMANEIO_OK, "SetCompany: %s", P.LastError());
        check(P.BeginTransaction(&h) == ROMANEIO_OK, "RomaneioBeginTransaction: %s", P.LastError());
        storeRows(&h, rows, 2);
        if (sync(&h) == ROMANEIO_OK) {
            params = P.Parameters();
            if (strcmp(params, expected) != 0 || P.Language() != language) {
                ++crossed;
                fprintf(stderr, "sign-in %d of language %d: language %d, parameters \"%s\"\n", round, language,
                        P.Language(), params);
            }
        }
        check(P.EndTransaction(&h, 1) == ROMANEIO_OK, "RomaneioEndTransaction: %s", P.LastError());
        /* The library holds the last handle it adopted: the one before goes. */
        if (previous.handle)
            disconnect(&previous);
        previous = h;
    }
    unloadPlugin();
    if (previous.handle)
        disconnect(&previous);
    return crossed;
}

/* Two hosts signing in on one database at the same moment, with different
 * languages and companies, 200 times: neither may ever read (or DBSync
 * delete) the other's hand-off rows. */
static void scenarioConcurrentSignIns(void)
{
    enum { kRounds = 200 };
    char dir[8192];
    int toChild[2], toParent[2], status = 0, crossed;
    pid_t child;
    copyFixture(dir, sizeof dir);
    if (pipe(toChild) != 0 || pipe(toParent) != 0)
        fatal("pipe", strerror(errno));
    fflush(stdout);
    fflush(stderr);
    child = fork();
    if (child < 0)
        fatal("fork", strerror(errno));
    if (child == 0) {
        close(toChild[1]);
        close(toParent[0]);
        crossed = signIns(dir, 3, 3, kRounds, toParent[1], toChild[0]);
        fflush(stdout);
        _exit(crossed == 0 && g_failed == 0 ? 0 : 1);
    }
    close(toChild[0]);
    close(toParent[1]);
    crossed = signIns(dir, 2, 2, kRounds, toChild[1], toParent[0]);
    close(toChild[1]);
    close(toParent[0]);
    if (waitpid(child, &status, 0) != child)
        fatal("waitpid", strerror(errno));
    check(crossed == 0, "%d of %d sign-ins in Spanish came out with the other host's rows", crossed, kRounds);
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0,
          "the other host (English, company 3) crossed or failed (see its lines above)");
}

static void scenarioReload(void)
{
    reloadRounds(10);
}

/* The same, fewer rounds, for the leak check under valgrind. */
static void scenarioReloadShort(void)
{
    reloadRounds(3);
}

int main(int argc, char **argv)
{
    static const struct {
        const char *name;
        void (*run)(void);
    } scenarios[] = {
        {"handoff", scenarioHandOff},       {"language", scenarioLanguage}, {"own-connection", scenarioOwnConnection},
        {"clock", scenarioClock},           {"modeless", scenarioModeless}, {"bad-arguments", scenarioBadArguments},
        {"session", scenarioSession},       {"failed-read", scenarioFailedRead},
        {"exit-without-libexit", scenarioExitWithoutLibExit},
        {"reload", scenarioReload},         {"reload-short", scenarioReloadShort},
        {"concurrent-sign-ins", scenarioConcurrentSignIns},
    };
    size_t i;
    if (argc != 5 && argc != 6) {
        fprintf(stderr, "usage: %s LIBRARY FIXTURE_DIR WORK_DIR SCENARIO [SQLITE_ODBC_DRIVER]\n", argv[0]);
        return 2;
    }
    snprintf(g_library, sizeof g_library, "%s", argv[1]);
    if (argc == 6)
        snprintf(g_odbcDriver, sizeof g_odbcDriver, "%s", argv[5]);
    snprintf(g_fixture, sizeof g_fixture, "%s", argv[2]);
    snprintf(g_work, sizeof g_work, "%s", argv[3]);
    readLogin();
    /* The deployment's settings: the connections the plug-in opens for a
     * host enable the application role with this password. */
    setenv("ROMANEIO_ROLE_PASSWORD", g_role, 1);
    for (i = 0; i < sizeof scenarios / sizeof scenarios[0]; ++i) {
        if (strcmp(argv[4], scenarios[i].name) == 0) {
            if (strncmp(argv[4], "reload", 6) != 0)
                loadPlugin(argv[1]);
            scenarios[i].run();
            closePlugin();
            printf("%d passed, %d failed\n", g_passed, g_failed);
            return g_failed ? 1 : 0;
        }
    }
    fprintf(stderr, "unknown scenario %s\n", argv[4]);
    return 2;
}
