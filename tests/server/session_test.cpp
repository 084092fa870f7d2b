// Opening a database folder, the per-connection session and the server
// packages: current company, national-language settings, role check, the
// companies a user may see, error wording and the online-accounting cycle.

#include "fixture.h"
#include "romaneio/server/connection_loss.h"
#include "sql_helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace romaneio;
using romaneio::test::Fixture;

namespace {

// Turns the outcome of an open into text: the empty string means the folder opened, anything else
// is the message of the ServerError. Only that type is caught, so another kind of exception
// escapes and fails the calling test instead of passing for an ordinary refusal.
QString openError(const QString &dir, const server::Login &login)
{
    try {
        // The connection is a local that lives only until the return, so a successful open is not
        // kept for the caller.
        server::Connection c = server::connect(dir, login);
        return QString();
    } catch (const server::ServerError &e) {
        return QString::fromUtf8(e.what());
    }
}

// Reads the view through the caller's own connection, because the rows depend on who is logged in
// there. If the statement can't be prepared, s stays null, sqlite3_step gives no SQLITE_ROW and
// the result is an empty list, the same as for a user without companies.
QList<int> permittedCompanies(sqlite3 *db)
{
    QList<int> out;
    sqlite3_stmt *s = nullptr;
    // The ORDER BY fixes the sequence, which the tests need because they compare the result with a
    // QList element by element.
    sqlite3_prepare_v2(db, "SELECT CODIGO_EMPRESA FROM VELOR.EMPRESAS_PERMITIDAS ORDER BY 1", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        out << sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return out;
}

} // namespace

TEST(ServerOpen, AttachesEverySchemaWithForeignKeysAndRollbackJournal)
{
    auto db = Fixture::instance().connect();
    for (const QString &schema : server::schemaNames()) {
        EXPECT_EQ(test::text(db.get(), QStringLiteral("PRAGMA %1.journal_mode").arg(schema)), QStringLiteral("delete"))
            << schema.toStdString();
    }
    // Foreign key enforcement belongs to the connection, not to the file, and SQLite normally
    // starts with it off. It therefore has to be switched on at each open, or the foreign keys
    // would be declared but not checked.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
    // Comparing the row count with the plant's companies shows that the attached schema holds the
    // fixture's data and is not a freshly created empty file.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM VELOR_FIS.EMPRESA")),
              QString::number(Fixture::instance().plant().companies.size()));
}

// The rows start from the login that works and change the user, the password or the folder.
// Together they fix that the user name ignores case while the password does not, and that a wrong
// user and a wrong password get the same wording.
TEST(ServerOpen, LoginFailuresSayWhatIsWrong)
{
    const Fixture &f = Fixture::instance();
    QTemporaryDir empty;
    struct Case
    {
        const char *name;
        QString dir;
        server::Login login;
        const char *expected; // a part of the message; empty: opens
    };
    const Case cases[] = {
        {"right login", f.folder(), f.login(), ""},
        {"user name in another case", f.folder(), {f.login().user.toUpper(), f.login().password}, ""},
        {"wrong password", f.folder(), {f.login().user, QStringLiteral("errada")}, "Usuário ou senha inválidos"},
        {"password in another case", f.folder(), {f.login().user, f.login().password.toUpper()}, "Usuário ou senha inválidos"},
        {"unknown user", f.folder(), {QStringLiteral("ninguem"), f.login().password}, "Usuário ou senha inválidos"},
        {"empty user", f.folder(), {QString(), QString()}, "Usuário ou senha inválidos"},
        {"missing folder", f.folder() + QStringLiteral("-nao-existe"), f.login(), "não existe"},
        {"empty folder", empty.path(), f.login(), "não é um banco do Romaneio"},
    };
    for (const Case &c : cases) {
        const QString error = openError(c.dir, c.login);
        // An empty expectation needs its own branch: contains() with an empty string is true for
        // any text, so the row that must open would pass even with an error.
        if (*c.expected == '\0')
            EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
        else
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << c.name << ": " << error.toStdString();
    }
}

// Searches the raw bytes of the files instead of querying tables, so a password left in an index
// or in a freed page would be found too.
TEST(ServerOpen, NoPasswordIsStoredInTheClear)
{
    const Fixture &f = Fixture::instance();
    for (const QString &schema : server::schemaNames()) {
        QFile file(QDir(f.folder()).filePath(server::schemaFileName(schema)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The whole file is taken into memory so that a match can't be missed by falling across
        // the border of two blocks.
        const QByteArray bytes = file.readAll();
        // An empty byte array counts as contained in every other, so this check needs the
        // fixture's passwords to be non-empty.
        EXPECT_FALSE(bytes.contains(f.login().password.toUtf8())) << schema.toStdString();
        EXPECT_FALSE(bytes.contains(f.rolePassword().toUtf8())) << schema.toStdString();
    }
}

TEST(ServerDatabaseFolder, TellsOurFoldersFromOthers)
{
    EXPECT_TRUE(server::isDatabaseFolder(Fixture::instance().folder()));

    // The same file names holding a foreign SQLite database.
    QTemporaryDir foreign;
    // The main file's name is joined with the schema files' names, which a lambda called on the
    // spot collects. The foreign folder thus has the right set of names and can only be told apart
    // by what the files contain.
    for (const QString &file : QStringList{server::mainFileName()} + [] {
             QStringList l;
             for (const QString &s : server::schemaNames())
                 l << server::schemaFileName(s);
             return l;
         }()) {
        sqlite3 *db = nullptr;
        sqlite3_open(QDir(foreign.path()).filePath(file).toUtf8().constData(), &db);
        // SQLite writes nothing to a new file until the first change. Without this table the files
        // would be empty, and the test would cover empty files instead of valid databases of
        // another program.
        sqlite3_exec(db, "CREATE TABLE T (X)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    EXPECT_FALSE(server::isDatabaseFolder(foreign.path()));
    EXPECT_TRUE(openError(foreign.path(), Fixture::instance().login()).contains(QStringLiteral("não é um banco do Romaneio")));

    // One of our folders that lost a schema file, or had it replaced by text.
    test::WritableCopy missing;
    // The rest of the copy stays intact, so the false answer on the next line can only come from
    // this one absent schema file.
    QFile::remove(QDir(missing.folder()).filePath(server::schemaFileName(QStringLiteral("VELOR_PEC"))));
    EXPECT_FALSE(server::isDatabaseFolder(missing.folder()));
    test::WritableCopy garbled;
    const QString pcp = QDir(garbled.folder()).filePath(server::schemaFileName(QStringLiteral("VELOR_PCP")));
    // Removing the database first makes the text the entire content of a new file, with no old
    // pages behind it.
    QFile::remove(pcp);
    QFile text(pcp);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a database");
    // Closing flushes the text to disk. Before that, the check below could read a file that is
    // still empty and answer false for another reason.
    text.close();
    EXPECT_FALSE(server::isDatabaseFolder(garbled.folder()));

    // QDir takes an empty path to mean the current directory, so an empty folder name must give
    // false on its own account and not depend on where the tests run.
    EXPECT_FALSE(server::isDatabaseFolder(QString()));
}

namespace {

// Serves `dir`'s dual.db as it is served to a connection that another
// program opened (the SQLite ODBC driver); the error, or empty.
QString foreignConnectionError(const QString &dir)
{
    // The open flags leave out SQLITE_OPEN_CREATE, so a missing main file is not silently created
    // here.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QDir(dir).filePath(server::mainFileName()).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE,
                    nullptr);
    // The guard is set right after the open, so the handle is closed on the normal return and when
    // serveForeignConnection throws. SQLite may hand back a handle even when opening fails, and
    // that one needs closing as well.
    const auto closing = qScopeGuard([db] { sqlite3_close_v2(db); });
    try {
        server::serveForeignConnection(db);
        return QString();
    } catch (const server::ServerError &e) {
        return QString::fromUtf8(e.what());
    }
}

// Shortens the file in place and reports whether it worked, so a case whose damage did not happen
// stops at the ASSERT instead of testing a sound file. The size must not be negative: the case
// that drops 4096 bytes needs a file of at least that length.
bool cut(const QString &path, qint64 size)
{
    return QFile::resize(path, size);
}

} // namespace

// A folder of ours with one file lost, emptied, cut short or overwritten:
// the message names that file, on both ways in, and a file cut past its
// first page (whose header, and stamp, survive) is caught before a statement
// reaches the missing pages.
TEST(ServerDatabaseFolder, NamesTheFileThatIsMissingDamagedOrCut)
{
    // One way to damage one file, with the message it must lead to. The damage function gets the
    // file's full path and returns true only when it succeeded.
    struct Case
    {
        const char *name;
        QString file;
        std::function<bool(const QString &)> damage;
        const char *says;   // %1: the file's path
    };
    const auto schema = [](const char *name) { return server::schemaFileName(QString::fromLatin1(name)); };
    // For a file of 40960 bytes the first row leaves 20480 and the second 36864. The third leaves
    // 1000, enough for SQLite's 100-byte header but less than a 4096-byte page. The last row
    // damages the main file, and its message differs: the folder is then not a database of ours at
    // all, rather than a damaged one.
    const Case cases[] = {
        {"a schema file cut in half", schema("VELOR_PCP"),
         [](const QString &p) { return cut(p, QFileInfo(p).size() / 2); },
         "O banco do Romaneio em \"%2\" está danificado: o arquivo \"%1\" está danificado ("},
        // SQLite itself reads on happily: its schema is whole.
        {"a schema file cut by its last page", schema("VELOR_PCP"),
         [](const QString &p) { return cut(p, QFileInfo(p).size() - 4096); },
         "O banco do Romaneio em \"%2\" está danificado: o arquivo \"%1\" está cortado"},
        {"a schema file cut inside its first page", schema("VELOR_PCP"), [](const QString &p) { return cut(p, 1000); },
         "O banco do Romaneio em \"%2\" está danificado: o arquivo \"%1\""},
        {"a schema file emptied", schema("VELOR_FIS"), [](const QString &p) { return cut(p, 0); },
         "está danificado: o arquivo \"%1\" está vazio"},
        {"a schema file lost", schema("VELOR_PEC"), [](const QString &p) { return QFile::remove(p); },
         "está danificado: falta o arquivo \"%1\""},
        {"a schema file overwritten with text", schema("VELOR_MAT"),
         [](const QString &p) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("not a database") > 0;
         },
         "está danificado: o arquivo \"%1\" está danificado ("},
        {"dual.db lost", server::mainFileName(), [](const QString &p) { return QFile::remove(p); },
         "A pasta \"%2\" não é um banco do Romaneio: falta o arquivo \"%1\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new copy because the damage is permanent; with a shared one, the second
        // message could name the first case's file.
        test::WritableCopy copy;
        const QString path = QDir(copy.folder()).filePath(c.file);
        ASSERT_TRUE(c.damage(path));
        // The markers are filled by plain replacement because rows may use only %1 or both.
        // QString::arg would complain about a row that has no place for its second argument.
        const QString expected = QString::fromUtf8(c.says).replace(QLatin1String("%1"), path).replace(QLatin1String("%2"), copy.folder());
        // The yes-or-no check must agree with the two ways of opening, even for the file that lost
        // only its last page and whose header is still good.
        EXPECT_FALSE(server::isDatabaseFolder(copy.folder()));
        const QString opened = openError(copy.folder(), Fixture::instance().login());
        EXPECT_TRUE(opened.contains(expected)) << opened.toStdString();
        // With dual.db gone there is no foreign connection to serve, since the helper opens
        // exactly that file and does not create it. The case is therefore only checked through the
        // normal open.
        if (c.file != server::mainFileName()) {
            const QString served = foreignConnectionError(copy.folder());
            EXPECT_TRUE(served.contains(expected)) << served.toStdString();
        }
    }
}

// A folder, or a file, that may not be written is named when the database is
// opened, not left to the first write's bare "attempt to write a readonly
// database". Root writes whatever the modes say, so as root the open runs in
// a child that has become nobody.
TEST(ServerOpen, AFolderOrFileThatCannotBeWrittenIsNamed)
{
    const QFileDevice::Permissions readOnly =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // A directory needs its execute bits before the files in it can be reached. Without them the
    // open would fail because it can't get in, not because it can't write.
    const QFileDevice::Permissions enter = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    struct Case
    {
        const char *name;
        bool folderReadOnly;
        const char *says;   // %1: the folder, %2: velor_pcp.db
    };
    const Case cases[] = {
        {"read-only folder", true, "O banco do Romaneio em \"%1\" não aceita gravação: a pasta é somente leitura"},
        {"read-only file", false, "O banco do Romaneio em \"%1\" não aceita gravação: o arquivo \"%2\" é somente leitura"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::WritableCopy copy;
        const QString dir = copy.folder();
        // Only velor_pcp.db is read-only: the others anyone may write, the
        // child that is nobody included.
        const QString velor = QDir(dir).filePath(server::schemaFileName(QStringLiteral("VELOR_PCP")));
        // All files are first opened up to the owner and to others, and one is narrowed
        // afterwards. In the other order this loop would undo the read-only mode.
        for (const QString &file : QDir(dir).entryList(QDir::Files))
            ASSERT_TRUE(QFile::setPermissions(QDir(dir).filePath(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                            | QFileDevice::ReadOther | QFileDevice::WriteOther));
        // This happens in both cases. In the read-only folder case the file is read-only too, so
        // that row also fixes the precedence: the folder is named, not the file.
        ASSERT_TRUE(QFile::setPermissions(velor, readOnly));
        // With folderReadOnly the folder ends as r-xr-xr-x, otherwise as rwxrwxrwx. Group and
        // others are included because the child process is neither the owner nor in its group.
        ASSERT_TRUE(QFile::setPermissions(dir, readOnly | enter | (c.folderReadOnly ? QFileDevice::Permissions()
                                                                                       : QFileDevice::WriteOwner
                                                                                             | QFileDevice::WriteGroup
                                                                                             | QFileDevice::WriteOther)));
        // Deleting files requires write permission on their directory, so the owner's write bit is
        // given back before the copy is cleaned up. The guard is declared after the copy and so is
        // destroyed before it, also when an ASSERT leaves the test early.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(dir, readOnly | enter | QFileDevice::WriteOwner);
            QFile::setPermissions(velor, readOnly | QFileDevice::WriteOwner);
        });
        QString error;
        // The effective user decides, because that is the identity the kernel checks file access
        // against.
        if (::geteuid() != 0) {
            error = openError(dir, Fixture::instance().login());
        } else {
            const QString parent = QFileInfo(dir).absolutePath();
            // The child must pass through the parent directory to reach the copy, so read and
            // enter bits are added to the ones already there.
            ASSERT_TRUE(QFile::setPermissions(parent, QFile::permissions(parent) | readOnly | enter));
            // After the fork the two processes no longer share memory, so the child's message has
            // to travel back through a pipe.
            int pipe[2];
            ASSERT_EQ(::pipe(pipe), 0);
            const pid_t child = ::fork();
            // The child leaves through _exit, which skips destructors and exit handlers. Otherwise
            // it would run the restore guard and remove the temporary copy while the parent still
            // uses them, or go on with the rest of the test run.
            if (child == 0) {
                ::close(pipe[0]);
                // Starts as failure, so a child that can't change its identity or send its text is
                // reported as such.
                int status = 1;
                // The group goes first: once setuid has given up root, the process may no longer
                // change its group.
                if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
                    const QByteArray text = openError(dir, Fixture::instance().login()).toUtf8();
                    // The status is 0 only if the complete text went into the pipe. An unexpected
                    // successful open writes 0 of 0 bytes and also gives 0; the parent then finds
                    // an empty error, and the comparison with the expected message fails.
                    status = ::write(pipe[1], text.constData(), size_t(text.size())) == text.size() ? 0 : 1;
                }
                ::_exit(status);
            }
            ::close(pipe[1]);
            QByteArray text;
            char block[1024];
            // The read returns 0 only when no write end is open any more, which is why the parent
            // closes its own copy first; otherwise this loop would never end. Reading before
            // waitpid also keeps a long message from blocking the child on a full pipe while the
            // parent waits for it.
            for (ssize_t n; (n = ::read(pipe[0], block, sizeof block)) > 0;)
                text.append(block, int(n));
            ::close(pipe[0]);
            int status = -1;
            ::waitpid(child, &status, 0);
            // Tells a problem of the test setup from a wrong message: without a clean exit the
            // received text proves nothing.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not become nobody";
            error = QString::fromUtf8(text);
        }
        const QString expected = QString::fromUtf8(c.says).replace(QLatin1String("%1"), dir).replace(QLatin1String("%2"), velor);
        EXPECT_TRUE(error.contains(expected)) << error.toStdString();
    }
}

// Both connections open the same folder, so a company number stored in the database, or in a
// variable of the process, would show up on the other one.
TEST(ServerSession, CurrentCompanyIsPerConnection)
{
    auto a = Fixture::instance().connect();
    auto b = Fixture::instance().connect();
    const QString get = QStringLiteral("SELECT VELOR__PKG_VELOR__GET_EMPRESA() FROM DUAL");
    EXPECT_EQ(test::text(a.get(), get), QStringLiteral("<NULL>")); // NULL until set
    // The number is bound as the floating-point value 12.0 and must read back as 12, without a
    // decimal part.
    ASSERT_TRUE(test::run(a.get(), QStringLiteral("SELECT VELOR__PKG_VELOR__SET_EMPRESA(?)"), {12.0}).ok);
    ASSERT_TRUE(test::run(b.get(), QStringLiteral("SELECT VELOR__PKG_VELOR__SET_EMPRESA(?)"), {2.0}).ok);
    // Read only after both connections have set their value. If the state were shared, the later 2
    // would have replaced the 12 here.
    EXPECT_EQ(test::text(a.get(), get), QStringLiteral("12"));
    EXPECT_EQ(test::text(b.get(), get), QStringLiteral("2"));
    // The logo query of the library selects by the current company.
    EXPECT_EQ(test::text(b.get(), QStringLiteral("SELECT RAZAO_SOCIAL FROM VELOR_FIS.EMPRESA "
                                                 "WHERE CODIGO_EMPRESA = VELOR__PKG_VELOR__GET_EMPRESA()")),
              Fixture::instance().plant().companies.at(1).razaoSocial);
    // test::text returns a failed statement as its error text behind an exclamation mark, so this
    // expects a conversion error and not a value.
    EXPECT_TRUE(test::text(a.get(), QStringLiteral("SELECT VELOR__PKG_VELOR__SET_EMPRESA('abc')")).startsWith(QStringLiteral("!ORA-06502")));
}

TEST(ServerSession, NlsParametersSetTheDefaultDateFormat)
{
    auto db = Fixture::instance().connect();
    // The inner TO_DATE names its format, so the date is the same before and after the settings
    // change and only its conversion to text can differ. The day and month are both below 13 on
    // purpose: read month first, 05/03/2026 would be 3 May, while the expected answer is 5 March.
    const QString dateText = QStringLiteral("SELECT ROMANEIO__DATE_TEXT(TO_DATE('05/03/2026', 'DD/MM/YYYY'))");
    // Taken before the settings are applied. The later check that it differs proves that the call
    // changed the format, and that the session did not start with it.
    const QString before = test::text(db.get(), dateText);
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT ROMANEIO__SESSION('NLS')")), QStringLiteral("0"));
    ASSERT_TRUE(test::run(db.get(), QStringLiteral("SELECT VELOR__SET_NLS_PARAMETERS()")).ok);
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT ROMANEIO__SESSION('NLS')")), QStringLiteral("1"));
    EXPECT_EQ(test::text(db.get(), dateText), QStringLiteral("05/03/2026"));
    EXPECT_NE(before, QStringLiteral("05/03/2026"));
    // TO_DATE without a format reads the same format.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT TO_CHAR(TO_DATE('05/03/2026'), 'YYYY-MM-DD')")),
              QStringLiteral("2026-03-05"));
}

// Starts on a connection without a role and walks one session through refusals and grants, so the
// order of the steps matters: the role must still be NULL after the first refusal.
TEST(ServerSession, RoleNeedsItsPassword)
{
    auto db = Fixture::instance().connectWithoutRole();
    const QString setRole = QStringLiteral("SELECT ROMANEIO__SET_ROLE(?, ?)");
    const QString role = QStringLiteral("SELECT ROMANEIO__SESSION('ROLE')");
    EXPECT_EQ(test::text(db.get(), setRole, {QStringLiteral("VELOR_USER"), QStringLiteral("errada")}),
              QStringLiteral("!ORA-01979: missing or invalid password for role 'VELOR_USER'"));
    EXPECT_EQ(test::text(db.get(), role), QStringLiteral("<NULL>"));
    // The function has no result of its own, so success reads as NULL. The role has to be asked
    // for separately to see that it took effect.
    EXPECT_EQ(test::text(db.get(), setRole, {QStringLiteral("VELOR_USER"), Fixture::instance().rolePassword()}),
              QStringLiteral("<NULL>"));
    EXPECT_EQ(test::text(db.get(), role), QStringLiteral("VELOR_USER"));
    EXPECT_EQ(test::text(db.get(), setRole, {QStringLiteral("velor_user"), Fixture::instance().rolePassword()}),
              QStringLiteral("<NULL>"));
    // The session already holds the role here, yet a wrong password is still refused: the password
    // is checked on each call, not only on the first.
    EXPECT_EQ(test::text(db.get(), setRole, {QStringLiteral("VELOR_USER"), QStringLiteral("errada")}),
              QStringLiteral("!ORA-01979: missing or invalid password for role 'VELOR_USER'"));
    // A missing password gets the same error as a wrong one and is not taken as a request without
    // a password.
    EXPECT_EQ(test::text(db.get(), setRole, {QStringLiteral("VELOR_USER"), QString()}),
              QStringLiteral("!ORA-01979: missing or invalid password for role 'VELOR_USER'"));
    // The password is right for the other role, but the name is unknown. That gives ORA-01919,
    // while a known role with a bad password gives ORA-01979.
    EXPECT_TRUE(test::text(db.get(), setRole, {QStringLiteral("OUTRO"), Fixture::instance().rolePassword()})
                    .startsWith(QStringLiteral("!ORA-01919")));
}

TEST(ServerSession, PermittedCompaniesFollowTheUser)
{
    const Fixture &f = Fixture::instance();
    auto main = f.connect();
    auto other = server::connect(f.folder(), f.otherLogin());
    // server::connect only logs in, so the role is set by hand on connections that don't come from
    // the fixture.
    server::setRole(other.get(), QStringLiteral("VELOR_USER"), f.rolePassword());
    EXPECT_EQ(permittedCompanies(main.get()), f.plant().visibleCompanies());
    // The last company of the plant is outside this user's list. The check keeps the test
    // meaningful: if the fixture let the user see every company, a view without a filter would
    // pass as well.
    EXPECT_FALSE(permittedCompanies(main.get()).contains(f.plant().companies.last().codigo));
    EXPECT_EQ(permittedCompanies(other.get()), QList<int>{2});

    // Changing a user's companies shows on its next query.
    test::WritableCopy copy;
    // setUser works on a folder, not on a connection, so it is pointed at a private copy; on the
    // shared folder it would change the login other tests use.
    server::setUser(copy.folder(), f.otherLogin(), {1, 3});
    auto changed = server::connect(copy.folder(), f.otherLogin());
    server::setRole(changed.get(), QStringLiteral("VELOR_USER"), f.rolePassword());
    EXPECT_EQ(permittedCompanies(changed.get()), (QList<int>{1, 3}));
    // A new password replaces the old one.
    server::setUser(copy.folder(), {f.otherLogin().user, QStringLiteral("nova")}, {1});
    EXPECT_THROW(server::connect(copy.folder(), f.otherLogin()), server::ServerError);
    EXPECT_NO_THROW(server::connect(copy.folder(), {f.otherLogin().user, QStringLiteral("nova")}));
}

TEST(ServerObjects, NamesAndPresence)
{
    // The parts are put in upper case and joined with two underscores, which keeps the single
    // underscores inside a name distinct from the joints. The number of parts is free: three for a
    // package's function, two for a standalone one.
    EXPECT_EQ(server::functionNameFor({QStringLiteral("velor"), QStringLiteral("pkg_velor"), QStringLiteral("set_empresa")}),
              QStringLiteral("VELOR__PKG_VELOR__SET_EMPRESA"));
    EXPECT_EQ(server::functionNameFor({QStringLiteral("VELOR"), QStringLiteral("SET_NLS_PARAMETERS")}),
              QStringLiteral("VELOR__SET_NLS_PARAMETERS"));
    auto db = Fixture::instance().connect();
    for (const char *name : {"VELOR__PKG_VELOR__SET_EMPRESA", "VELOR__PKG_VELOR__GET_EMPRESA", "VELOR__SET_NLS_PARAMETERS",
                             "VELOR__PKG_ERRO__MENSAGEM_ERRO",
                             "VELOR_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA",
                             "VELOR_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA"})
        EXPECT_TRUE(server::hasFunction(db.get(), QString::fromLatin1(name))) << name;
    EXPECT_FALSE(server::hasFunction(db.get(), QStringLiteral("VELOR__PKG_VELOR__NAO_EXISTE")));
    // UPPER exists in SQLite, but it is not one of the server's functions, so the answer must be
    // false.
    EXPECT_FALSE(server::hasFunction(db.get(), QStringLiteral("UPPER")));
}

// Several conditions appear twice in the table, once in Oracle's wording and once in SQLite's, and
// both forms must lead to the same sentence for the user. Where the raw text names a column or
// table, rows also check that the name is carried over.
TEST(ServerObjects, MensagemErroWordsEachKindOfError)
{
    auto db = Fixture::instance().connect();
    struct Case
    {
        const char *raw;
        const char *expected; // a part of the answer
    };
    const Case cases[] = {
        {"ORA-00001: unique constraint (VELOR_PCP.PK_LOTE_ENTRADA) violated", "Registro duplicado"},
        {"UNIQUE constraint failed: EMPRESA.CODIGO_EMPRESA", "Registro duplicado"},
        {"ORA-02291: integrity constraint (VELOR_PCP.FK_LOTE) violated - parent key not found", "não existe no cadastro"},
        {"ORA-02292: integrity constraint (VELOR_PCP.FK_LOTE) violated - child record found", "outros registros dependem"},
        {"FOREIGN KEY constraint failed", "ligado a outro cadastro"},
        {"ORA-01400: cannot insert NULL into (\"VELOR_FIS\".\"EMPRESA\".\"RAZAO_SOCIAL\")",
         "Campo obrigatório não informado: RAZAO_SOCIAL"},
        {"NOT NULL constraint failed: EMPRESA.RAZAO_SOCIAL", "Campo obrigatório não informado: RAZAO_SOCIAL"},
        {"ORA-12899: value too large for column \"VELOR_FIS\".\"EMPRESA\".\"UF\" (actual: 3, maximum: 2)",
         "maior do que o campo permite"},
        {"ORA-01031: insufficient privileges", "não tem permissão"},
        {"ORA-00942: table or view does not exist", "não encontrada no banco de dados"},
        {"no such table: VELOR_PCP.LOTE_ENTRADAS", "não encontrada no banco de dados: VELOR_PCP.LOTE_ENTRADAS"},
        {"ORA-00904: \"T\".\"PESOS\": invalid identifier", "Coluna não encontrada"},
        {"no such column: T.PESOS", "Coluna não encontrada no banco de dados: T.PESOS"},
        {"ORA-03113: end-of-file on communication channel", "conexão com o banco de dados foi perdida"},
        {"disk I/O error", "conexão com o banco de dados foi perdida"},
        {"ORA-00028: your session has been killed", "conexão com o banco de dados foi perdida"},
        {"ORA-12152: TNS:unable to send break message", "conexão com o banco de dados foi perdida"},
        {"ORA-12571: TNS:packet writer failure", "conexão com o banco de dados foi perdida"},
        {"ORA-00933: SQL command not properly ended", "Erro de sintaxe"},
        {"near \"FORM\": syntax error", "Erro de sintaxe"},
        {"ORA-01979: missing or invalid password for role 'VELOR_USER'", "papel de acesso"},
        // The packages' own errors already carry their sentence.
        {"ORA-20001: Lote fechado para apontamento.\nORA-06512: at \"VELOR_PCP.PKG_LOTE\", line 10",
         "Lote fechado para apontamento."},
        // Anything else keeps the raw text.
        {"something unexpected happened", "something unexpected happened"},
    };
    for (const Case &c : cases) {
        const QString answer = test::text(db.get(), QStringLiteral("SELECT VELOR__PKG_ERRO__MENSAGEM_ERRO(?) MENSAGEM FROM DUAL"),
                                          {QString::fromUtf8(c.raw)});
        EXPECT_TRUE(answer.contains(QString::fromUtf8(c.expected))) << c.raw << " -> " << answer.toStdString();
        // A leading exclamation mark would mean that the wording function failed. Without this
        // check, an error that happened to contain the expected words could pass as an answer.
        EXPECT_FALSE(answer.startsWith(QLatin1Char('!'))) << c.raw;
    }
    // The package error's answer drops the ORA-06512 location lines.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT VELOR__PKG_ERRO__MENSAGEM_ERRO(?)"),
                         {QStringLiteral("ORA-20001: Lote fechado.\nORA-06512: at line 1")}),
              QStringLiteral("Lote fechado."));
    // No error text gives no message: NULL comes back as NULL, not as a generic sentence.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT VELOR__PKG_ERRO__MENSAGEM_ERRO(NULL)")), QStringLiteral("<NULL>"));
}

// One list of Oracle's numbers for a lost session: what the ODBC backend
// stops on is what the user is told is a lost connection, and no other.
TEST(ServerObjects, ConnectionLossIsOneListForTheBackendAndTheWording)
{
    auto db = Fixture::instance().connect();
    // Pads the number to five digits as Oracle prints it, so 28 becomes "ORA-00028: x". The rest
    // of the text is a bare x, so only the number can decide the wording.
    const auto answer = [&db](int number) {
        return test::text(db.get(), QStringLiteral("SELECT VELOR__PKG_ERRO__MENSAGEM_ERRO(?) FROM DUAL"),
                          {QStringLiteral("ORA-%1: x").arg(number, 5, 10, QLatin1Char('0'))});
    };
    const auto worded = [&answer](int number) {
        return answer(number).contains(QStringLiteral("conexão com o banco de dados foi perdida"));
    };
    // Killed, not logged on, shutting down, instance ended, idle or connect
    // time exceeded, end of file on the channel, not connected, lost contact,
    // break failures, timeouts, no listener, packet failures, connection reset.
    for (int number : {28, 1012, 1089, 1092, 2396, 2399, 3113, 3114, 3135, 12152, 12153, 12170, 12537, 12541,
                       12547, 12560, 12571, 28547}) {
        // Both sides are asked about the same number. One added to only one of them would let the
        // backend stop while the user reads another message, or the reverse.
        EXPECT_TRUE(server::isConnectionLossError(number)) << "ORA-" << number;
        EXPECT_TRUE(worded(number)) << "ORA-" << number << ": " << answer(number).toStdString();
    }
    // These are ordinary errors, some numerically close to the others: 1017 lies near 1012, and
    // 12899 is in the same thousands as 12571. A test by range instead of by exact number would
    // fail here.
    for (int number : {1, 54, 942, 1722, 1017, 12899}) {
        EXPECT_FALSE(server::isConnectionLossError(number)) << "ORA-" << number;
        EXPECT_FALSE(worded(number)) << "ORA-" << number;
    }
}

// Feeds the errors that real statements produce back into the wording function. The hand-written
// table above can't notice when the server's own texts change; this chain can.
TEST(ServerObjects, RealErrorsOfTheServerAreWorded)
{
    // The texts the server itself raises get a specific answer, not the
    // generic one.
    test::WritableCopy copy;
    auto db = copy.connect();
    const QString word = QStringLiteral("SELECT VELOR__PKG_ERRO__MENSAGEM_ERRO(?)");
    // Company 1 already exists in the copied data, so the primary key refuses the row.
    const QString dup = test::run(db.get(), QStringLiteral("INSERT INTO VELOR_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'X')")).error;
    EXPECT_TRUE(test::text(db.get(), word, {dup}).contains(QStringLiteral("Registro duplicado"))) << dup.toStdString();
    // The mandatory name is left out, and the worded answer must still say which column it was.
    const QString nul = test::run(db.get(), QStringLiteral("INSERT INTO VELOR_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (99)")).error;
    EXPECT_TRUE(test::text(db.get(), word, {nul}).contains(QStringLiteral("RAZAO_SOCIAL"))) << nul.toStdString();
    // Parameter 99999 has no parent row, and the other columns are filled so that a missing value
    // does not fail first.
    const QString fk = test::run(db.get(), QStringLiteral("INSERT INTO VELOR_PCP.LOTE_ENTRADA (ID_PARAMETRO_LOTE, SEQUENCIAL_PRODUTO, "
                                                          "CODIGO_ALMOXARIFADO, DATA_PRODUCAO, PESO, QUANTIDADE) VALUES (99999, 1, 101, 46000, 1, 1)")).error;
    EXPECT_TRUE(test::text(db.get(), word, {fk}).contains(QStringLiteral("integridade referencial"))) << fk.toStdString();
    const QString missing = test::run(db.get(), QStringLiteral("SELECT X FROM VELOR_PCP.NAO_EXISTE")).error;
    EXPECT_TRUE(test::text(db.get(), word, {missing}).contains(QStringLiteral("não encontrada"))) << missing.toStdString();
}

// Follows one session through fail, record and reset. The failing call leaves its findings in the
// session's memory, GRAVA_INCONSISTENCIA turns them into rows, and ZERA_INCONSISTENCIA clears what
// is pending.
TEST(ServerObjects, OnlineAccountingFailureIsRecordedAndReset)
{
    test::WritableCopy copy;
    auto db = copy.connect();
    auto other = copy.connect();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM VELOR_FIS.INCONSISTENCIA_CONTABILIZACAO");
    const QString grava = QStringLiteral("SELECT VELOR_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
    const QString zera = QStringLiteral("SELECT VELOR_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()");
    // The recorded rows carry the session's current company, so it has to be set before the
    // accounting call; the query further down looks for CODIGO_EMPRESA = 1.
    ASSERT_TRUE(test::run(db.get(), QStringLiteral("SELECT VELOR__PKG_VELOR__SET_EMPRESA(1)")).ok);

    // Provoke: the accounting fails with the CTB_ONLINE mark.
    const test::Outcome failed = test::run(db.get(), QStringLiteral("SELECT VELOR_FIS__PKG_CONTABILIZACAO__CONTABILIZA_ONLINE(3)"));
    ASSERT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("CTB_ONLINE"))) << failed.error.toStdString();
    EXPECT_TRUE(failed.error.startsWith(QStringLiteral("ORA-20001"))) << failed.error.toStdString();
    // The findings must outlive the failed statement without being in the table yet. A row written
    // by the failing call itself could be lost with its transaction.
    EXPECT_EQ(test::text(db.get(), count), QStringLiteral("0")); // nothing written yet

    // Record: the pending inconsistencies become rows, once.
    ASSERT_TRUE(test::run(db.get(), grava).ok);
    // The argument 3 given to CONTABILIZA_ONLINE comes back as three rows.
    EXPECT_EQ(test::text(db.get(), count), QStringLiteral("3"));
    // Recording uses up the pending list, so a second call adds nothing and the count stays 3
    // instead of becoming 6.
    ASSERT_TRUE(test::run(db.get(), grava).ok);
    EXPECT_EQ(test::text(db.get(), count), QStringLiteral("3"));
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM VELOR_FIS.INCONSISTENCIA_CONTABILIZACAO "
                                                  "WHERE CODIGO_EMPRESA = 1 AND DATA = TRUNC(SYSDATE()) AND CHAVE IS NOT NULL "
                                                  "AND ESPECIE IS NOT NULL AND DOCUMENTO IS NOT NULL AND DESCRICAO_ERRO IS NOT NULL")),
              QStringLiteral("3"));
    // One description is longer than the 250 characters the list shows.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM VELOR_FIS.INCONSISTENCIA_CONTABILIZACAO "
                                                  "WHERE LENGTH(DESCRICAO_ERRO) > 250")),
              QStringLiteral("1"));
    // The pending state is the session's: another connection records nothing.
    ASSERT_TRUE(test::run(other.get(), grava).ok);
    EXPECT_EQ(test::text(db.get(), count), QStringLiteral("3"));

    // Reset: what the error handler runs afterwards.
    ASSERT_TRUE(test::run(db.get(), zera).ok);
    // The rows recorded earlier are removed so that the count after the next GRAVA_INCONSISTENCIA
    // shows only what was still pending.
    ASSERT_TRUE(test::run(db.get(), QStringLiteral("DELETE FROM VELOR_FIS.INCONSISTENCIA_CONTABILIZACAO")).ok);
    ASSERT_TRUE(test::run(db.get(), grava).ok);
    EXPECT_EQ(test::text(db.get(), count), QStringLiteral("0"));

    // A failure with nothing to record, and one with the caller's text.
    EXPECT_FALSE(test::run(db.get(), QStringLiteral("SELECT VELOR_FIS__PKG_CONTABILIZACAO__CONTABILIZA_ONLINE(0)")).ok);
    // With the argument 0 the call fails but leaves nothing behind, so recording must succeed and
    // write no rows.
    ASSERT_TRUE(test::run(db.get(), grava).ok);
    EXPECT_EQ(test::text(db.get(), count), QStringLiteral("0"));
    EXPECT_FALSE(test::run(db.get(), QStringLiteral("SELECT VELOR_FIS__PKG_CONTABILIZACAO__CONTABILIZA_ONLINE(2, 'Conta 3.1.01 inexistente')")).ok);
    ASSERT_TRUE(test::run(db.get(), grava).ok);
    // The argument 2 gives two rows, and both carry the caller's text instead of a default
    // description.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM VELOR_FIS.INCONSISTENCIA_CONTABILIZACAO "
                                                  "WHERE DESCRICAO_ERRO = 'Conta 3.1.01 inexistente'")),
              QStringLiteral("2"));
}

// SQLite has no date type of its own and stores these values as numbers. The declared column type
// is what tells a reader that 46000 is a date and not a quantity.
TEST(ServerSchema, DateColumnsAreDeclaredAsDate)
{
    auto db = Fixture::instance().connect();
    struct Column
    {
        const char *schema;
        const char *table;
        const char *column;
    };
    const Column dates[] = {
        {"VELOR_PCP", "LOTE_ENTRADA", "DATA_PRODUCAO"},     {"VELOR_PCP", "LOTE_ENTRADA", "DATA_ETIQUETA"},
        {"VELOR_PCP", "LOTE_ENTRADA", "DATA_CANCELAMENTO"}, {"VELOR_PCP", "TABELA_PCP", "DATA_PROGRAMACAO"},
        {"VELOR_FIS", "INCONSISTENCIA_CONTABILIZACAO", "DATA"},
    };
    for (const Column &c : dates) {
        EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT type FROM pragma_table_info(?, ?) WHERE name = ?"),
                             {QString::fromLatin1(c.table), QString::fromLatin1(c.schema), QString::fromLatin1(c.column)}),
                  QStringLiteral("DATE"))
            << c.table << "." << c.column;
    }
}

TEST(ServerSchema, BoxQueriesUseTheirIndexes)
{
    auto db = Fixture::instance().connect();
    // Returns SQLite's query plan as text, one step per line. Column 3 of EXPLAIN QUERY PLAN holds
    // the description; if the statement can't be prepared the text is empty and the checks fail.
    auto plan = [&](const QString &sql) {
        QString out;
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db.get(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 3))) + QLatin1Char('\n');
        sqlite3_finalize(s);
        return out;
    };
    EXPECT_TRUE(plan(QStringLiteral("SELECT * FROM VELOR_PCP.LOTE_ENTRADA T WHERE T.DATA_PRODUCAO BETWEEN 46000 AND 46001"))
                    .contains(QStringLiteral("IX_LOTE_ENTRADA_DATA")));
    // The constraint list after the index name shows how many columns of the index are used. All
    // three must be there, in the order of the index and not of the WHERE clause; if only the date
    // were used, the shorter check above would still pass.
    EXPECT_TRUE(plan(QStringLiteral("SELECT * FROM VELOR_PCP.LOTE_ENTRADA T WHERE T.ID_PARAMETRO_LOTE = 1 "
                                    "AND T.DATA_PRODUCAO = 46000 AND T.SEQUENCIAL_PRODUTO = 3"))
                    .contains(QStringLiteral("IX_LOTE_ENTRADA_DATA (DATA_PRODUCAO=? AND ID_PARAMETRO_LOTE=? "
                                             "AND SEQUENCIAL_PRODUTO=?)")));
}

TEST(ServerSchema, CommitAcrossSchemasIsAtomic)
{
    test::WritableCopy copy;
    auto db = copy.connect();
    ASSERT_TRUE(test::run(db.get(), QStringLiteral("BEGIN")).ok);
    // This statement and the next change two different schema files inside one transaction, so the
    // ROLLBACK has to undo work in both.
    ASSERT_TRUE(test::run(db.get(), QStringLiteral("INSERT INTO VELOR.VELOR_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*X', '1', 1)")).ok);
    ASSERT_TRUE(test::run(db.get(), QStringLiteral("DELETE FROM VELOR_PCP.INVENTARIO_CANCELADAS")).ok);
    ASSERT_TRUE(test::run(db.get(), QStringLiteral("ROLLBACK")).ok);
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM VELOR.VELOR_SESSION")), QStringLiteral("0"));
    // Needs rows in the fixture's table: the count must be anything but 0, because the DELETE had
    // emptied it.
    EXPECT_NE(test::text(db.get(), QStringLiteral("SELECT COUNT(*) FROM VELOR_PCP.INVENTARIO_CANCELADAS")), QStringLiteral("0"));
}

TEST(ServerFixture, WritableCopiesLeaveTheSharedFolderAlone)
{
    const QString count = QStringLiteral("SELECT COUNT(*) FROM VELOR.VELOR_SESSION");
    auto shared = Fixture::instance().connect();
    // The count is taken from the shared folder rather than assumed to be 0, so the test does not
    // depend on what the fixture puts there.
    const QString before = test::text(shared.get(), count);
    {
        test::WritableCopy copy;
        auto db = copy.connect();
        ASSERT_TRUE(test::run(db.get(), QStringLiteral("INSERT INTO VELOR.VELOR_SESSION (NAME, C_VALUE, N_VALUE) "
                                                       "VALUES ('*BDE*LANGUAGE', '3', 1)")).ok);
        EXPECT_EQ(test::text(db.get(), count), QString::number(before.toInt() + 1));
        // Made after the first copy was changed. It must still show the old count, which proves
        // that copies are drawn from the shared folder's content and not from one another.
        test::WritableCopy second;
        // The temporary connection lives until the end of the whole expression, so the raw handle
        // from get() stays valid during the query.
        EXPECT_EQ(test::text(second.connect().get(), count), before);
    }
    EXPECT_EQ(test::text(shared.get(), count), before);
}

// Oracle's ALL_OBJECTS lists only what the session may use: without the
// application role the schemas' objects are not there, DUAL always is. The
// dictionary's stand-ins (users, roles, installed units) are never listed.
TEST(ServerCatalog, AllObjectsListsTheSchemasOnlyThroughTheRole)
{
    auto db = Fixture::instance().connectWithoutRole();
    // Gives the listed type, or an empty string when the object is not in the list. The ok check
    // is needed because a failed query would also leave the value empty and look like a hidden
    // object.
    const auto typeOf = [&db](const char *owner, const char *name) {
        const test::Outcome o = test::run(
            db.get(), QStringLiteral("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = ? AND OBJECT_NAME = ?"),
            {QString::fromLatin1(owner), QString::fromLatin1(name)});
        EXPECT_TRUE(o.ok) << o.error.toStdString();
        return o.value.toString();
    };
    // Joins the entire listing into one string, so any object besides DUAL would make the
    // comparison fail.
    EXPECT_EQ(test::text(db.get(), QStringLiteral("SELECT group_concat(OWNER || '.' || OBJECT_NAME) FROM ALL_OBJECTS")),
              QStringLiteral("SYS.DUAL"));

    // The role is set on the same open connection, so the listing must follow the session's
    // current state and not what held when it was opened.
    ASSERT_TRUE(test::run(db.get(), QStringLiteral("SELECT ROMANEIO__SET_ROLE('VELOR_USER', ?)"),
                          {Fixture::instance().rolePassword()})
                    .ok);
    EXPECT_EQ(typeOf("SYS", "DUAL"), QStringLiteral("TABLE"));
    EXPECT_EQ(typeOf("VELOR_PCP", "LOTE_ENTRADA"), QStringLiteral("TABLE"));
    EXPECT_EQ(typeOf("VELOR", "EMPRESAS_PERMITIDAS"), QStringLiteral("VIEW"));
    EXPECT_EQ(typeOf("VELOR", "PKG_VELOR"), QStringLiteral("PACKAGE"));
    EXPECT_EQ(typeOf("VELOR", "SET_NLS_PARAMETERS"), QStringLiteral("PROCEDURE"));
    EXPECT_EQ(typeOf("VELOR_FIS", "PKG_CONTABILIZACAO"), QStringLiteral("PACKAGE"));
    // Even with the role these two give no row, so they are left out by name or kind and not for
    // lack of rights.
    EXPECT_EQ(typeOf("VELOR", "USUARIO_BANCO"), QString());
    EXPECT_EQ(typeOf("VELOR", "PACOTE_SERVIDOR"), QString());

    // Read-only, and no other table can be made of it.
    EXPECT_FALSE(test::run(db.get(), QStringLiteral("INSERT INTO ALL_OBJECTS VALUES ('A', 'B', 'TABLE')")).ok);
    EXPECT_FALSE(test::run(db.get(), QStringLiteral("CREATE VIRTUAL TABLE temp.objetos USING ALL_OBJECTS")).ok);
}
