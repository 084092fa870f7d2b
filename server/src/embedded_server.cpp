#include "romaneio/server/embedded_server.h"

#include "password_hash.h"
#include "schema.h"
#include "session.h"
#include "sqlite_handles.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace romaneio::server {

using namespace detail;

namespace {

// A failure of the database under one of our statements: a lock that another
// connection kept past the wait is reported as such, never as a fault.
[[noreturn]] void failDb(sqlite3 *db, int rc)
{
    if (isBusy(rc))
        throw BusyError(busyMessage().toStdString());
    fail(QStringLiteral("Falha no banco de dados: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

Stmt prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *s = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr);
    if (rc != SQLITE_OK)
        failDb(db, rc);
    return Stmt(s);
}

void bindBlob(sqlite3_stmt *s, int i, const QByteArray &b)
{
    sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void step(sqlite3 *db, sqlite3_stmt *s)
{
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
        sqlite3_reset(s);
        failDb(db, rc);
    }
    sqlite3_reset(s);
}

QString filePath(const QString &dir, const QString &file)
{
    return QDir(dir).filePath(file);
}

// What is wrong with one file of a database folder, as a phrase naming it;
// empty when SQLite can read it, it carries our stamp and it is as long as
// its header says. A file that stays locked while we wait is not judged:
// that is BusyError.
QString fileDefect(const QString &path)
{
    const QString name = QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path));
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("falta o arquivo %1").arg(name);
    if (!info.isFile())
        return QStringLiteral("%1 não é um arquivo").arg(name);
    if (info.size() == 0)
        return QStringLiteral("o arquivo %1 está vazio").arg(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("o arquivo %1 não pode ser lido (%2)").arg(name, file.errorString());
    file.close();
    // Read-write where we may write: a journal left by a writer that died
    // mid-commit is then rolled back here instead of making the file
    // unreadable.
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                   info.isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
    OwnedDb db(raw);
    const auto damaged = [&] {
        return QStringLiteral("o arquivo %1 está danificado (%2)").arg(name, QString::fromUtf8(sqlite3_errmsg(raw)));
    };
    if (rc != SQLITE_OK)
        return damaged();
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    sqlite3_stmt *s = nullptr;
    const int prc = sqlite3_prepare_v2(raw, "PRAGMA application_id", -1, &s, nullptr);
    Stmt st(s);
    if (isBusy(prc))
        throw BusyError(busyMessage().toStdString());
    if (prc != SQLITE_OK)
        return damaged();
    const int src = sqlite3_step(s);
    if (isBusy(src))
        throw BusyError(busyMessage().toStdString());
    if (src != SQLITE_ROW)
        return damaged();
    if (sqlite3_column_int(s, 0) != kApplicationId)
        return QStringLiteral("o arquivo %1 não é de um banco do Romaneio").arg(name);
    // A file cut short keeps its header, and SQLite finds the missing pages
    // only when a statement reaches them: the header's page count (valid when
    // its version stamp matches the change counter) times the page size must
    // fit in the file. A journal still beside it (a folder we may not write)
    // means the file is mid-transaction: not judged.
    if (QFileInfo::exists(path + QStringLiteral("-journal")) || !file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray h = file.read(100);
    const auto be32 = [&h](int at) {
        return quint32(uchar(h[at])) << 24 | quint32(uchar(h[at + 1])) << 16 | quint32(uchar(h[at + 2])) << 8
               | quint32(uchar(h[at + 3]));
    };
    if (h.size() == 100 && be32(24) == be32(92)) {
        const quint32 pageSize = quint32(uchar(h[16])) << 8 | quint32(uchar(h[17]));
        const qint64 expected = qint64(be32(28)) * (pageSize == 1 ? 65536 : pageSize);
        if (expected > info.size())
            return QStringLiteral("o arquivo %1 está cortado (tem %2 bytes, o banco registra %3)")
                .arg(name)
                .arg(info.size())
                .arg(expected);
    }
    return QString();
}

// Runs work and reports a lock held past the wait with the folder's name.
template<typename Work>
auto namingFolderWhenBusy(const QString &dir, Work &&work)
{
    try {
        return work();
    } catch (const BusyError &) {
        throw BusyError(busyMessage(QDir::toNativeSeparators(dir)).toStdString());
    }
}

// Refuses, naming the file, a folder that is not a whole Romaneio database.
void checkDatabaseFolder(const QString &dir)
{
    if (const QString defect = databaseFolderDefect(dir); !defect.isEmpty())
        fail(defect);
}

// Every session writes (its hand-off rows, at least), and SQLite creates
// each transaction's journal beside the files: a folder or a file that may
// not be written is refused at once, by name, rather than at the first write
// with SQLite's bare "attempt to write a readonly database". access() also
// says so for root on a read-only file system.
void checkWritable(const QString &dir)
{
    const QString folder = QStringLiteral("O banco do Romaneio em \"%1\" não aceita gravação: ").arg(QDir::toNativeSeparators(dir));
    if (::access(QFile::encodeName(dir).constData(), W_OK | X_OK) != 0)
        fail(folder + QStringLiteral("a pasta é somente leitura (%1).").arg(QString::fromLocal8Bit(std::strerror(errno))));
    for (const QString &file : QStringList{mainFileName()} + [] {
             QStringList l;
             for (const QString &schema : schemaNames())
                 l << schemaFileName(schema);
             return l;
         }()) {
        const QString path = filePath(dir, file);
        if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
            fail(folder + QStringLiteral("o arquivo \"%1\" é somente leitura (%2).")
                              .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    }
}

OwnedDb openVelorFile(const QString &dir)
{
    return namingFolderWhenBusy(dir, [&] {
        checkDatabaseFolder(dir);
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(filePath(dir, schemaFileName(QStringLiteral("VELOR"))).toUtf8().constData(),
                                       &raw, SQLITE_OPEN_READWRITE, nullptr);
        OwnedDb db(raw);
        if (rc != SQLITE_OK)
            fail(QStringLiteral("Não foi possível abrir o banco em \"%1\": %2").arg(dir, QString::fromUtf8(sqlite3_errmsg(raw))));
        sqlite3_busy_timeout(raw, kBusyTimeoutMs);
        return db;
    });
}

void checkLogin(sqlite3 *db, const Login &login)
{
    Stmt st = prepare(db, QStringLiteral("SELECT SAL, HASH, ITERACOES FROM VELOR.USUARIO_BANCO WHERE USUARIO = ?"));
    bindText(st.get(), 1, login.user.trimmed().toUpper());
    PasswordHash stored;
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failDb(db, rc);
    if (rc == SQLITE_ROW) {
        stored.salt = QByteArray(static_cast<const char *>(sqlite3_column_blob(st.get(), 0)), sqlite3_column_bytes(st.get(), 0));
        stored.hash = QByteArray(static_cast<const char *>(sqlite3_column_blob(st.get(), 1)), sqlite3_column_bytes(st.get(), 1));
        stored.iterations = sqlite3_column_int(st.get(), 2);
    }
    // An unknown user and a wrong password get the same answer.
    if (login.user.trimmed().isEmpty() || !verifyPassword(login.password, stored))
        fail(QStringLiteral("Usuário ou senha inválidos."));
}

// What every connection to a folder gets, however it was opened: the
// schemas attached under their names and the settings Oracle's SQL needs.
void setUpConnection(sqlite3 *raw, const QString &dir)
{
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // A double-quoted name is always an identifier, as in Oracle: SQLite's
    // fallback to a string literal would let ORDER BY "MISSING" sort by a
    // constant instead of failing.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    exec(raw, QStringLiteral("PRAGMA foreign_keys = ON"));
    {
        Stmt attach = prepare(raw, QStringLiteral("ATTACH DATABASE ? AS ?"));
        for (const QString &schema : schemaNames()) {
            bindText(attach.get(), 1, filePath(dir, schemaFileName(schema)));
            bindText(attach.get(), 2, schema);
            step(raw, attach.get());
        }
    }
    // Rollback journals on every file: SQLite then commits a transaction that
    // spans schemas atomically, through a super-journal.
    for (const QString &schema : schemaNames())
        exec(raw, QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(schema));
    // A page cache of 500 KiB per schema file, a quarter of SQLite's default:
    // the report statement rereads the box table's pages from the system's
    // file cache at no cost that shows, while a long report keeps every cache
    // full for its whole run. The main file holds DUAL alone, but its cache
    // sets what each sort of a statement may hold in memory before it spills
    // to a temporary file (that cache, or 250 of the main file's pages if
    // more: see the database writer). A month's report statement keeps four
    // sorts open while it streams, so the main file's cache is the smallest
    // that keeps the sorts' merges cheap.
    exec(raw, QStringLiteral("PRAGMA main.cache_size = -250"));
    for (const QString &schema : schemaNames())
        exec(raw, QStringLiteral("PRAGMA %1.cache_size = -500").arg(schema));
}

// A connection that another program opened (the SQLite ODBC driver) learns
// its user from ROMANEIO__LOGIN. Until then the session's privilege check
// keeps the schemas closed, as a server keeps them from a session that has
// not logged in.
void fnLogin(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *session = static_cast<Session *>(sqlite3_user_data(ctx));
    const auto text = [](sqlite3_value *v) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    };
    const Login login{text(argv[0]), text(argv[1])};
    try {
        const InternalWork internal(session);
        checkLogin(session->db, login);
    } catch (const ServerError &e) {
        const QByteArray message = QStringLiteral("ORA-01017: invalid username/password; logon denied\n%1")
                                       .arg(QString::fromUtf8(e.what()))
                                       .toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
        return;
    }
    session->loggedIn = true;
    session->user = login.user.trimmed().toUpper();
    sqlite3_result_int(ctx, 1);
}

} // namespace

void serveForeignConnection(sqlite3 *db)
{
    const char *file = sqlite3_db_filename(db, "main");
    const QString dir = file && *file ? QFileInfo(QString::fromUtf8(file)).absolutePath() : QString();
    if (!file || QFileInfo(QString::fromUtf8(file)).fileName() != mainFileName())
        fail(QStringLiteral("O arquivo \"%1\" não é o %2 de um banco do Romaneio.")
                 .arg(QString::fromUtf8(file ? file : ""), mainFileName()));
    checkDatabaseFolder(dir);
    checkWritable(dir);
    setUpConnection(db, dir);
    Session *session = initConnection(db, QString());
    session->loggedIn = false;
    // The session belongs to the connection (initConnection), which outlives
    // this function.
    if (sqlite3_create_function_v2(db, "ROMANEIO__LOGIN", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, session, fnLogin,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Falha no banco de dados: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

int lockWaitMs()
{
    return kBusyTimeoutMs;
}

QString busyMessage(const QString &dir)
{
    if (dir.isEmpty())
        return QStringLiteral("O banco de dados está em uso por outro usuário ou programa e não foi liberado a tempo. "
                              "Tente novamente em instantes.");
    return QStringLiteral("O banco de dados em \"%1\" está em uso por outro usuário ou programa e não foi liberado a "
                          "tempo. Tente novamente em instantes.")
        .arg(dir);
}

QStringList schemaNames()
{
    return {QStringLiteral("VELOR"),     QStringLiteral("VELOR_FIS"), QStringLiteral("VELOR_PCP"),
            QStringLiteral("VELOR_VEN"), QStringLiteral("VELOR_MAT"), QStringLiteral("VELOR_PEC")};
}

QString schemaFileName(const QString &schema)
{
    return schema.toLower() + QStringLiteral(".db");
}

QString mainFileName()
{
    return QStringLiteral("dual.db");
}

QString databaseFolderDefect(const QString &dir)
{
    const QString native = QDir::toNativeSeparators(dir);
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return QStringLiteral("A pasta \"%1\" não existe.").arg(native);
    return namingFolderWhenBusy(dir, [&] {
        // Without our dual.db the folder is someone else's; with it, a
        // missing or bad schema file is damage to one of ours.
        const QString main = fileDefect(filePath(dir, mainFileName()));
        if (!main.isEmpty())
            return QStringLiteral("A pasta \"%1\" não é um banco do Romaneio: %2.").arg(native, main);
        for (const QString &schema : schemaNames()) {
            const QString defect = fileDefect(filePath(dir, schemaFileName(schema)));
            if (!defect.isEmpty())
                return QStringLiteral("O banco do Romaneio em \"%1\" está danificado: %2.").arg(native, defect);
        }
        return QString();
    });
}

std::vector<FileCheck> checkFolderFiles(const QString &dir)
{
    std::vector<FileCheck> out;
    QStringList files{mainFileName()};
    for (const QString &schema : schemaNames())
        files.append(schemaFileName(schema));
    for (const QString &file : files) {
        FileCheck checked{file, QString()};
        const QString path = filePath(dir, file);
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        OwnedDb db(raw);
        QStringList problems;
        if (rc != SQLITE_OK) {
            problems.append(QString::fromUtf8(sqlite3_errmsg(raw)));
        } else {
            sqlite3_busy_timeout(raw, kBusyTimeoutMs);
            sqlite3_stmt *s = nullptr;
            if (sqlite3_prepare_v2(raw, "PRAGMA quick_check", -1, &s, nullptr) != SQLITE_OK) {
                problems.append(QString::fromUtf8(sqlite3_errmsg(raw)));
            } else {
                Stmt st(s);
                int step;
                while ((step = sqlite3_step(s)) == SQLITE_ROW) {
                    const QString row = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
                    if (row != QLatin1String("ok"))
                        problems.append(row);
                }
                if (step != SQLITE_DONE)
                    problems.append(QString::fromUtf8(sqlite3_errmsg(raw)));
            }
        }
        if (!problems.isEmpty())
            checked.problem = QStringLiteral("o arquivo \"%1\" está danificado: %2")
                                  .arg(QDir::toNativeSeparators(path), problems.mid(0, 5).join(QStringLiteral("; ")));
        out.push_back(checked);
    }
    return out;
}

bool isDatabaseFolder(const QString &dir)
{
    return databaseFolderDefect(dir).isEmpty();
}

sqlite3 *open(const QString &dir, const Login &login)
{
    checkDatabaseFolder(dir);
    checkWritable(dir);

    return namingFolderWhenBusy(dir, [&] {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(filePath(dir, mainFileName()).toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        OwnedDb db(raw);
        if (rc != SQLITE_OK)
            fail(QStringLiteral("Não foi possível abrir o banco em \"%1\": %2").arg(dir, QString::fromUtf8(sqlite3_errmsg(raw))));
        setUpConnection(raw, dir);
        Session *session = initConnection(raw, login.user.trimmed());
        {
            const InternalWork internal(session);
            checkLogin(raw, login);
        }
        return db.release();
    });
}

void close(sqlite3 *db)
{
    if (db)
        sqlite3_close_v2(db);
}

void setClockOffset(sqlite3 *db, qint64 seconds)
{
    Stmt st = prepare(db, QStringLiteral("SELECT ROMANEIO__SET_CLOCK_OFFSET(?)"));
    sqlite3_bind_int64(st.get(), 1, seconds);
    sqlite3_step(st.get());
}

void setRole(sqlite3 *db, const QString &role, const QString &password)
{
    Stmt st = prepare(db, QStringLiteral("SELECT ROMANEIO__SET_ROLE(?, ?)"));
    bindText(st.get(), 1, role);
    bindText(st.get(), 2, password);
    if (sqlite3_step(st.get()) != SQLITE_ROW)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
}

QString functionNameFor(const QStringList &dottedParts)
{
    QStringList parts;
    for (const QString &p : dottedParts)
        parts << p.trimmed().toUpper();
    return parts.join(QStringLiteral("__"));
}

bool hasFunction(sqlite3 *db, const QString &name)
{
    if (!db || !serverObjectNames().contains(name.toUpper()))
        return false;
    sqlite3_stmt *raw = nullptr;
    // Builds of SQLite without the introspection pragmas: every connection
    // from open() has all the server objects.
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_function_list WHERE name = ?", -1, &raw, nullptr) != SQLITE_OK)
        return true;
    Stmt st(raw);
    bindText(raw, 1, name.toLower());
    return sqlite3_step(raw) == SQLITE_ROW;
}

void setUser(const QString &dir, const Login &login, const QList<int> &companies)
{
    const QString user = login.user.trimmed().toUpper();
    if (user.isEmpty())
        fail(QStringLiteral("Informe o nome do usuário."));
    OwnedDb db = openVelorFile(dir);
    const PasswordHash h = hashPassword(login.password);
    exec(db.get(), QStringLiteral("BEGIN IMMEDIATE"));
    try {
        Stmt up = prepare(db.get(), QStringLiteral(
            "INSERT INTO USUARIO_BANCO (USUARIO, SAL, HASH, ITERACOES) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (USUARIO) DO UPDATE SET SAL = excluded.SAL, HASH = excluded.HASH, ITERACOES = excluded.ITERACOES"));
        bindText(up.get(), 1, user);
        bindBlob(up.get(), 2, h.salt);
        bindBlob(up.get(), 3, h.hash);
        sqlite3_bind_int(up.get(), 4, h.iterations);
        step(db.get(), up.get());
        Stmt del = prepare(db.get(), QStringLiteral("DELETE FROM USUARIO_EMPRESA WHERE USUARIO = ?"));
        bindText(del.get(), 1, user);
        step(db.get(), del.get());
        Stmt ins = prepare(db.get(), QStringLiteral("INSERT OR IGNORE INTO USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?, ?)"));
        for (int c : companies) {
            bindText(ins.get(), 1, user);
            sqlite3_bind_int(ins.get(), 2, c);
            step(db.get(), ins.get());
        }
        exec(db.get(), QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

QString rolePasswordDefect(const QString &password)
{
    if (password.contains(QLatin1Char('"')) || password.contains(QChar()))
        return QStringLiteral("A senha do papel de acesso não pode conter aspas duplas (\") nem o caractere nulo: "
                              "a sessão a envia entre aspas em SET ROLE ... IDENTIFIED BY, onde o Oracle não as aceita.");
    return QString();
}

void setRolePassword(const QString &dir, const QString &role, const QString &password)
{
    const QString name = role.trimmed().toUpper();
    if (name.isEmpty())
        fail(QStringLiteral("Informe o nome do papel de acesso."));
    if (const QString defect = rolePasswordDefect(password); !defect.isEmpty())
        fail(defect);
    OwnedDb db = openVelorFile(dir);
    const PasswordHash h = hashPassword(password);
    Stmt up = prepare(db.get(), QStringLiteral(
        "INSERT INTO PAPEL_ACESSO (PAPEL, SAL, HASH, ITERACOES) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (PAPEL) DO UPDATE SET SAL = excluded.SAL, HASH = excluded.HASH, ITERACOES = excluded.ITERACOES"));
    bindText(up.get(), 1, name);
    bindBlob(up.get(), 2, h.salt);
    bindBlob(up.get(), 3, h.hash);
    sqlite3_bind_int(up.get(), 4, h.iterations);
    step(db.get(), up.get());
}

} // namespace romaneio::server
