// Writes a plant as a database folder. The folder is built under a
// temporary name beside the target and renamed into place only when it is
// complete, so a reader never sees half a database and a failure leaves the
// old folder (if any) as it was.

#include "romaneio/server/demo_data.h"

#include "schema.h"
#include "server_catalog.h"
#include "sqlite_handles.h"
#include "session.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace romaneio::server {

using namespace detail;

namespace {

OwnedDb openFile(const QString &path)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    OwnedDb db(raw);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(path, QString::fromUtf8(sqlite3_errmsg(raw))));
    return db;
}

// A prepared INSERT with positional binding helpers.
class Insert
{
public:
    Insert(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail(QStringLiteral("Falha no banco de dados: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    Insert &operator<<(int v) { sqlite3_bind_int(m_stmt, ++m_i, v); return *this; }
    Insert &operator<<(qint64 v) { sqlite3_bind_int64(m_stmt, ++m_i, v); return *this; }
    Insert &operator<<(double v) { sqlite3_bind_double(m_stmt, ++m_i, v); return *this; }
    Insert &operator<<(const QString &v)
    {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(m_stmt, ++m_i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert &operator<<(const QByteArray &blob)
    {
        if (blob.isEmpty())
            sqlite3_bind_null(m_stmt, ++m_i);
        else
            sqlite3_bind_blob(m_stmt, ++m_i, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        return *this;
    }
    template<typename T>
    Insert &operator<<(const std::optional<T> &v)
    {
        if (v)
            return *this << *v;
        sqlite3_bind_null(m_stmt, ++m_i);
        return *this;
    }
    void run()
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            fail(QStringLiteral("Falha ao gravar os dados: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        sqlite3_reset(m_stmt);
        m_i = 0;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_i = 0;
};

void createFile(const QString &path, const QStringList &statements, int pageSize)
{
    OwnedDb db = openFile(path);
    // Nothing reads the folder before it is renamed into place; a crash
    // meanwhile loses only the temporary folder.
    exec(db.get(), QStringLiteral("PRAGMA synchronous = OFF"));
    exec(db.get(), QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
    exec(db.get(), QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
    exec(db.get(), QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    exec(db.get(), QStringLiteral("BEGIN"));
    execAll(db.get(), statements);
    exec(db.get(), QStringLiteral("COMMIT"));
}

void writeRows(sqlite3 *db, const Plant &p, const WriteOptions &options)
{
    {
        Insert ins(db, "INSERT INTO VELOR_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CIDADE, UF, LOGOTIPO) "
                       "VALUES (?, ?, ?, ?, ?, ?)");
        Insert par(db, "INSERT INTO VELOR_PCP.PARAMETROS (CODIGO_EMPRESA, PRODUCAO_POR_LOCAL) VALUES (?, ?)");
        for (const Company &c : p.companies) {
            (ins << c.codigo << c.razaoSocial << c.nomeFantasia << c.cidade << c.uf << c.logotipo).run();
            if (c.producaoPorLocal)
                (par << c.codigo << *c.producaoPorLocal).run();
        }
    }
    {
        Insert ins(db, "INSERT INTO VELOR_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO) VALUES (?, ?, ?)");
        for (const ProductionLine &l : p.lines)
            (ins << l.id << l.empresa << l.descricao).run();
    }
    {
        Insert ins(db, "INSERT INTO VELOR_PCP.LOCAL_PRODUCAO (ID_LOCAL_PRODUCAO, CODIGO_EMPRESA, DESCRICAO) VALUES (?, ?, ?)");
        for (const Place &l : p.places)
            (ins << l.id << l.empresa << l.descricao).run();
    }
    {
        Insert ins(db, "INSERT INTO VELOR_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, DESCRICAO, DATA_ABATE) "
                       "VALUES (?, ?, ?, ?, ?)");
        for (const Lot &l : p.lots)
            (ins << l.id << l.empresa << l.numero << l.descricao << l.dataAbate).run();
    }
    {
        Insert ins(db, "INSERT INTO VELOR_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, DESCRICAO, DATA_PROGRAMACAO) "
                       "VALUES (?, ?, ?, ?, ?)");
        for (const ProductionOrder &o : p.orders)
            (ins << o.id << o.empresa << o.linhaProducao << o.descricao << o.dataProgramacao).run();
    }
    {
        Insert fam(db, "INSERT INTO VELOR_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (?, ?)");
        for (const Family &f : p.families)
            (fam << f.codigo << f.nome).run();
        Insert grp(db, "INSERT INTO VELOR_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (?, ?, ?)");
        for (const Group &g : p.groups)
            (grp << g.familia << g.codigo << g.nome).run();
        Insert mat(db, "INSERT INTO VELOR_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES (?, ?, ?, ?)");
        for (const Material &m : p.materials)
            (mat << m.codigo << m.descricao << m.familia << m.grupo).run();
        Insert alm(db, "INSERT INTO VELOR_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, DESCRICAO) VALUES (?, ?, ?)");
        for (const Warehouse &w : p.warehouses)
            (alm << w.codigo << w.empresa << w.descricao).run();
    }
    {
        Insert lin(db, "INSERT INTO VELOR_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (?, ?, ?)");
        for (const CommercialLine &l : p.commercialLines)
            (lin << l.sequencial << l.codigo << l.descricao).run();
        Insert prod(db, "INSERT INTO VELOR_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, SEQUENCIAL_LINHA) "
                        "VALUES (?, ?, ?, ?, ?)");
        for (const Product &x : p.products)
            (prod << x.sequencial << x.codigo << x.descricao << x.material << x.sequencialLinha).run();
    }
    {
        Insert box(db, "INSERT INTO VELOR_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_PARAMETRO_LOTE, SEQUENCIAL_PRODUTO, "
                       "CODIGO_ALMOXARIFADO, ID_TABELA_PCP, ID_LOCAL_PRODUCAO, DATA_PRODUCAO, DATA_ETIQUETA, PESO, QUANTIDADE, "
                       "PRODUCAO, CANCELADO, DATA_CANCELAMENTO, EXPEDIDO, ID_REQUISICAO_PRODUTO_ITEM) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const qint64 total = p.boxes.size();
        qint64 done = 0;
        for (const Box &b : p.boxes) {
            (box << b.id << b.lote << b.sequencialProduto << b.almoxarifado << b.tabelaPcp << b.localProducao
                 << b.dataProducao << b.dataEtiqueta << b.peso << b.quantidade << b.producao << b.cancelado
                 << b.dataCancelamento << b.expedido << b.requisicaoItem)
                .run();
            if (options.progress && ++done % 20000 == 0)
                options.progress(done, total);
        }
        if (options.progress)
            options.progress(total, total);
    }
    {
        Insert deb(db, "INSERT INTO VELOR_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_LOTE_ENTRADA, DATA_PESAGEM, PESO) VALUES (?, ?, ?, ?)");
        for (const DeboningWeighing &w : p.deboning)
            (deb << w.id << w.loteEntrada << w.data << w.peso).run();
        Insert inv(db, "INSERT INTO VELOR_PCP.INVENTARIO_CANCELADAS (ID_INVENTARIO_CANCELADAS, ID_LOTE_ENTRADA, DATA_CANCELAMENTO) "
                       "VALUES (?, ?, ?)");
        for (const InventoryCancellation &c : p.inventoryCancellations)
            (inv << c.id << c.loteEntrada << c.data).run();
    }
    {
        Insert unit(db, "INSERT INTO VELOR.PACOTE_SERVIDOR (DONO, NOME, TIPO) VALUES (?, ?, ?)");
        for (const ServerUnit &u : serverUnits())
            (unit << u.owner << u.name << u.type).run();
    }
}

void checkForeignKeys(sqlite3 *db)
{
    for (const QString &schema : schemaNames()) {
        sqlite3_stmt *s = nullptr;
        const QByteArray sql = QStringLiteral("PRAGMA %1.foreign_key_check").arg(schema).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
        const bool bad = sqlite3_step(s) == SQLITE_ROW;
        const QString table = bad ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))) : QString();
        sqlite3_finalize(s);
        if (bad)
            fail(QStringLiteral("Os dados gerados violam uma chave estrangeira da tabela %1.%2.").arg(schema, table));
    }
}

// The build runs without syncs; the files reach the disk here, once, before
// the folder is renamed into place.
void syncFolder(const QString &dir)
{
    const QDir d(dir);
    for (const QString &name : d.entryList(QDir::Files)) {
        QFile f(d.filePath(name));
        if (!f.open(QIODevice::ReadWrite))
            fail(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(f.fileName()));
#ifdef Q_OS_WIN
        const bool ok = _commit(f.handle()) == 0;
#else
        const bool ok = ::fsync(f.handle()) == 0;
#endif
        if (!ok)
            fail(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(f.fileName()));
    }
}

// The rename into place reaches the disk only with the folder that holds it.
void syncParent(const QString &parent)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0)
            ::close(fd);
        fail(QStringLiteral("Não foi possível gravar a pasta \"%1\".").arg(QDir::toNativeSeparators(parent)));
    }
    ::close(fd);
#else
    Q_UNUSED(parent)
#endif
}

// The names of the working folders beside the target: the new database while
// it is built, and the previous one between the two renames of a replacement.
QString workPattern(const QString &target, const char *kind)
{
    return QStringLiteral(".%1-%2-XXXXXX").arg(target, QLatin1String(kind));
}

bool isWorkName(const QString &name, const QString &target, const char *kind)
{
    static const QRegularExpression suffix(QStringLiteral("^[A-Za-z0-9]{6}$"));
    const QString prefix = QStringLiteral(".%1-%2-").arg(target, QLatin1String(kind));
    return name.startsWith(prefix) && suffix.match(name.mid(prefix.size())).hasMatch();
}

// True when every file of dir is one a database folder holds (a schema file
// or one of its journals), so that removing it loses nothing of anyone else's.
bool holdsOnlyDatabaseFiles(const QString &dir)
{
    QStringList ours{mainFileName()};
    for (const QString &schema : schemaNames())
        ours << schemaFileName(schema);
    const auto isOurs = [&ours](const QString &name) {
        for (const QString &file : ours)
            if (name == file || name.startsWith(file + QLatin1Char('-')))
                return true;
        return false;
    };
    const QDir d(dir);
    if (!d.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
        return false;
    for (const QString &name : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!isOurs(name))
            return false;
    return true;
}

// What an earlier creation of the same target left when it was killed: a
// half-built new folder is removed; the previous database, caught between the
// two renames of a replacement, goes back into place.
void clearLeftovers(const QString &parent, const QString &targetPath, const QString &targetName)
{
    const QDir d(parent);
    for (const QString &name : d.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = d.filePath(name);
        if (isWorkName(name, targetName, "antigo") && !QFileInfo::exists(targetPath) && isDatabaseFolder(path)) {
            if (!QDir().rename(path, targetPath))
                fail(QStringLiteral("Não foi possível devolver o banco anterior de \"%1\" ao seu lugar.")
                         .arg(QDir::toNativeSeparators(targetPath)));
        } else if ((isWorkName(name, targetName, "novo") || isWorkName(name, targetName, "antigo"))
                   && holdsOnlyDatabaseFiles(path)) {
            QDir(path).removeRecursively();
        }
    }
}

void build(const QString &dir, const Plant &plant, const Credentials &credentials, const WriteOptions &options)
{
    // The main file holds DUAL alone, in 1 KiB pages: SQLite lets each sort
    // of a statement hold 250 of the main file's pages in memory (or the main
    // file's page cache, if larger) before it spills to a temporary file, and
    // a long report's statement keeps several sorts open while it streams.
    // In 4 KiB pages a month's report held 2.5 MB in its sorts for the whole
    // preview.
    createFile(QDir(dir).filePath(mainFileName()),
               {QStringLiteral("CREATE TABLE DUAL (DUMMY VARCHAR2(1))"), QStringLiteral("INSERT INTO DUAL VALUES ('X')")},
               1024);
    for (const QString &schema : schemaNames())
        createFile(QDir(dir).filePath(schemaFileName(schema)), tableStatements(schema), 8192);

    {
        OwnedDb db = openFile(QDir(dir).filePath(mainFileName()));
        for (const QString &schema : schemaNames()) {
            exec(db.get(), QStringLiteral("ATTACH DATABASE '%1' AS %2")
                               .arg(QDir(dir).filePath(schemaFileName(schema)).replace(QLatin1Char('\''), QLatin1String("''")),
                                    schema));
            exec(db.get(), QStringLiteral("PRAGMA %1.journal_mode = OFF").arg(schema));
            exec(db.get(), QStringLiteral("PRAGMA %1.synchronous = OFF").arg(schema));
        }
        exec(db.get(), QStringLiteral("BEGIN"));
        writeRows(db.get(), plant, options);
        exec(db.get(), QStringLiteral("COMMIT"));
        checkForeignKeys(db.get());
    }
    // Indexes after the bulk load: building them once is far cheaper than
    // keeping them up to date row by row.
    for (const QString &schema : schemaNames()) {
        OwnedDb db = openFile(QDir(dir).filePath(schemaFileName(schema)));
        exec(db.get(), QStringLiteral("PRAGMA synchronous = OFF"));
        exec(db.get(), QStringLiteral("BEGIN"));
        execAll(db.get(), indexStatements(schema));
        exec(db.get(), QStringLiteral("COMMIT"));
        exec(db.get(), QStringLiteral("ANALYZE"));
    }
    setUser(dir, Login{credentials.user, credentials.password}, plant.visibleCompanies());
    setRolePassword(dir, QStringLiteral("VELOR_USER"), credentials.rolePassword);
}

} // namespace

void createDatabase(const QString &dir, const Plant &plant, const Credentials &credentials, const WriteOptions &options)
{
    if (credentials.user.trimmed().isEmpty())
        fail(QStringLiteral("Informe o usuário do banco."));
    if (const QString defect = rolePasswordDefect(credentials.rolePassword); !defect.isEmpty())
        fail(defect);
    // "banco/" and "banco" name the same folder.
    const QFileInfo target(QDir::cleanPath(QDir(dir).absolutePath()));
    const QString targetPath = target.absoluteFilePath();
    const QString parent = target.absolutePath();
    if (!QDir().mkpath(parent))
        fail(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(parent)));

    // One creation of a target at a time; a lock left by a process that died
    // is taken over, so what that process left is known to be nobody's work.
    QLockFile lock(QDir(parent).filePath(QStringLiteral(".%1.lock").arg(target.fileName())));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        fail(lock.error() == QLockFile::LockFailedError
                 ? QStringLiteral("O banco \"%1\" já está sendo criado por outro programa.").arg(QDir::toNativeSeparators(targetPath))
                 : QStringLiteral("Não foi possível criar arquivos na pasta \"%1\".").arg(QDir::toNativeSeparators(parent)));
    clearLeftovers(parent, targetPath, target.fileName());

    const bool exists = QFileInfo::exists(targetPath);
    if (exists && !options.force)
        fail(QStringLiteral("A pasta \"%1\" já existe.").arg(QDir::toNativeSeparators(targetPath)));
    // Even when forced, only a database folder (or an empty one) is replaced:
    // a mistyped path must not wipe unrelated files.
    if (exists && !isDatabaseFolder(targetPath)
        && !(QFileInfo(targetPath).isDir() && QDir(targetPath).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)))
        fail(QStringLiteral("A pasta \"%1\" existe e não é um banco do Romaneio; ela não será substituída.")
                 .arg(QDir::toNativeSeparators(targetPath)));

    QTemporaryDir work(QDir(parent).filePath(workPattern(target.fileName(), "novo")));
    if (!work.isValid())
        fail(QStringLiteral("Não foi possível criar uma pasta temporária em \"%1\".").arg(QDir::toNativeSeparators(parent)));

    build(work.path(), plant, credentials, options);
    syncFolder(work.path());

    if (exists) {
        QTemporaryDir old(QDir(parent).filePath(workPattern(target.fileName(), "antigo")));
        if (!old.isValid() || !QDir().rmdir(old.path()) || !QDir().rename(targetPath, old.path()))
            fail(QStringLiteral("Não foi possível substituir a pasta \"%1\".").arg(QDir::toNativeSeparators(targetPath)));
        if (!QDir().rename(work.path(), targetPath)) {
            QDir().rename(old.path(), targetPath);
            fail(QStringLiteral("Não foi possível substituir a pasta \"%1\".").arg(QDir::toNativeSeparators(targetPath)));
        }
        work.setAutoRemove(false);
        syncParent(parent);
        // `old` removes the previous database when it goes out of scope.
    } else {
        if (!QDir().rename(work.path(), targetPath))
            fail(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(targetPath)));
        work.setAutoRemove(false);
        syncParent(parent);
    }
}

} // namespace romaneio::server
