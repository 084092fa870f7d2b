// The "sqlite" driver: the embedded server through SQLite's C API. Statements
// arrive in Oracle SQL and are rewritten (oracle_rewrite.h) just before they
// are prepared. The cursor reads columns straight from the statement.

#include "backend.h"

#include <QDir>
#include <QFileInfo>
#include "oracle_rewrite.h"
#include "sqlite_dialect.h"
#include "sql_lexer.h"
#include "statement_cache.h"

#include "romaneio/server/day_count.h"
#include "romaneio/server/embedded_server.h"

#include <QHash>
#include <QSet>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <optional>

namespace romaneio::data {

namespace detail {

// Oracle's numbers for the errors that callers and the server's wording
// recognise; SQLite's own text follows so nothing is lost.
QString oracleErrorText(const QString &sqliteText)
{
    if (sqliteText.startsWith(QLatin1String("ORA-")) || sqliteText.startsWith(QLatin1String("PLS-")))
        return sqliteText;
    struct Mapping { const char *needle; const char *oracle; };
    static const Mapping mappings[] = {
        {"no such table", "ORA-00942: table or view does not exist"},
        {"no such view", "ORA-00942: table or view does not exist"},
        // The server's privilege check: without the application role the
        // schemas' objects do not exist for the session, as on Oracle.
        {"is prohibited", "ORA-00942: table or view does not exist"},
        {"not authorized", "ORA-00942: table or view does not exist"},
        {"no such column", "ORA-00904: invalid identifier"},
        {"no such function", "ORA-00904: invalid identifier"},
        {"UNIQUE constraint failed", "ORA-00001: unique constraint violated"},
        {"NOT NULL constraint failed", "ORA-01400: cannot insert NULL"},
        {"FOREIGN KEY constraint failed", "ORA-02291: integrity constraint violated"},
        {"syntax error", "ORA-00900: invalid SQL statement"},
        // Another connection kept its lock past our wait.
        {"database is locked", "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"},
        {"database table is locked", "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"},
    };
    for (const Mapping &m : mappings) {
        if (sqliteText.contains(QLatin1String(m.needle)))
            return QStringLiteral("%1\n%2").arg(QLatin1String(m.oracle), sqliteText);
    }
    return sqliteText;
}

int oracleErrorCode(const QString &text, int fallback)
{
    if (text.startsWith(QLatin1String("ORA-"))) {
        bool ok = false;
        const int code = text.mid(4, 5).toInt(&ok);
        if (ok)
            return code;
    }
    return fallback;
}

} // namespace detail

namespace {

// Where SQLite puts its temporary files on Unix: the first of these that is
// a folder it may write to.
QString sqliteTemporaryFolder()
{
    QStringList candidates;
    for (const char *variable : {"SQLITE_TMPDIR", "TMPDIR"}) {
        if (qEnvironmentVariableIsSet(variable))
            candidates.append(qEnvironmentVariable(variable));
    }
    candidates << QStringLiteral("/var/tmp") << QStringLiteral("/usr/tmp") << QStringLiteral("/tmp");
    for (const QString &folder : candidates) {
        const QFileInfo info(folder);
        if (info.isDir() && info.isWritable())
            return folder;
    }
    return QStringLiteral(".");
}

// The folder of the database a connection is on; empty when it has none.
QString folderOf(sqlite3 *db)
{
    const char *main = db ? sqlite3_db_filename(db, "main") : nullptr;
    return main && *main ? QFileInfo(QString::fromUtf8(main)).absolutePath() : QString();
}

DatabaseError errorOf(sqlite3 *db, int rc)
{
    QString text = detail::oracleErrorText(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    const int primary = rc & 0xff;
    const QString folder = folderOf(db);
    // A full disk or a write that failed says nothing of where: the database
    // folder holds the files, and the temporary folder the sorts of a long
    // statement, which SQLite writes there once they outgrow their memory.
    if ((primary == SQLITE_FULL || primary == SQLITE_IOERR) && db) {
        text += QStringLiteral("\nNão há espaço, ou não foi possível gravar, nos arquivos do banco em \"%1\" ou nos "
                               "arquivos temporários das consultas em \"%2\" (a pasta de TMPDIR).")
                    .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(sqliteTemporaryFolder()));
    }
    // SQLite says a file is malformed without saying which: the folder's
    // check names it (and what is wrong in it), so that the user can tell a
    // technician which file to restore.
    if (primary == SQLITE_CORRUPT && !folder.isEmpty()) {
        for (const server::FileCheck &f : server::checkFolderFiles(folder)) {
            if (!f.problem.isEmpty())
                text += QLatin1Char('\n') + f.problem;
        }
    }
    return DatabaseError(text, detail::oracleErrorCode(text, rc));
}

[[noreturn]] void raise(sqlite3 *db, int rc)
{
    throw errorOf(db, rc);
}

// The decimal character the session writes numbers with, from the server.
QChar sessionDecimal(sqlite3 *db)
{
    sqlite3_stmt *raw = nullptr;
    QChar decimal = QLatin1Char('.');
    if (sqlite3_prepare_v2(db, "SELECT TO_CHAR(0.5) FROM DUAL", -1, &raw, nullptr) == SQLITE_OK
        && sqlite3_step(raw) == SQLITE_ROW && sqlite3_column_bytes(raw, 0) > 0)
        decimal = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0))).at(0);
    sqlite3_finalize(raw);
    return decimal;
}

struct StmtDeleter
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

Stmt prepare(sqlite3 *db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, &tail);
    Stmt stmt(raw);
    if (rc != SQLITE_OK)
        raise(db, rc);
    if (!stmt)
        throw DatabaseError(QStringLiteral("Empty SQL statement"));
    for (const char *p = tail; p && *p; ++p) {
        if (!isspace(static_cast<unsigned char>(*p)))
            throw DatabaseError(QStringLiteral("ORA-00911: invalid character (one statement at a time; "
                                               "use a BEGIN ... END; block for several)"));
    }
    return stmt;
}

void bindValue(sqlite3 *db, sqlite3_stmt *stmt, int pos, FieldType type, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt, pos);
    } else {
        if (type == FieldType::Unknown) {
            switch (value.typeId()) {
            case QMetaType::Double: case QMetaType::Float: type = FieldType::Float; break;
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
            case QMetaType::Bool: type = FieldType::Integer; break;
            case QMetaType::QDate: type = FieldType::Date; break;
            case QMetaType::QDateTime: type = FieldType::DateTime; break;
            case QMetaType::QByteArray: type = FieldType::Blob; break;
            default: type = FieldType::String; break;
            }
        }
        switch (type) {
        case FieldType::Float:
            rc = sqlite3_bind_double(stmt, pos, value.toDouble());
            break;
        case FieldType::Integer:
            rc = sqlite3_bind_int64(stmt, pos, value.toLongLong());
            break;
        case FieldType::Date:
        case FieldType::DateTime: {
            const double days = value.typeId() == QMetaType::QDate ? server::toDayCount(value.toDate())
                                                                   : server::toDayCount(value.toDateTime());
            rc = sqlite3_bind_double(stmt, pos, days);
            break;
        }
        case FieldType::Blob: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob(stmt, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString text = value.toString();
            if (text.isEmpty()) {
                rc = sqlite3_bind_null(stmt, pos);   // Oracle holds no empty text
            } else {
                const QByteArray utf8 = text.toUtf8();
                rc = sqlite3_bind_text(stmt, pos, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        raise(db, rc);
}

void bindAll(sqlite3 *db, sqlite3_stmt *stmt, const detail::SqliteStatement &st,
             const std::vector<const Param *> &params)
{
    for (size_t i = 0; i < st.binds.size(); ++i) {
        const detail::BindSource &src = st.binds[i];
        const int pos = int(i) + 1;
        if (src.param >= 0) {
            const Param *p = params.at(size_t(src.param));
            bindValue(db, stmt, pos, p->dataType(), p->value());
        } else {
            bindValue(db, stmt, pos, FieldType::Unknown, src.literal);
        }
    }
}

using StatementCache = detail::StatementCache<Stmt>;

class SqliteCursor final : public Cursor
{
public:
    SqliteCursor(sqlite3 *db, Stmt stmt, std::shared_ptr<StatementCache> cache, QString sql)
        : m_db(db), m_stmt(std::move(stmt)), m_cache(std::move(cache)), m_sql(std::move(sql))
    {
        sqlite3_stmt *s = m_stmt.get();
        const int n = sqlite3_column_count(s);
        m_columns.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            Column &c = m_columns[size_t(i)];
            c.name = QString::fromUtf8(sqlite3_column_name(s, i));
            const char *decl = sqlite3_column_decltype(s, i);
            c.declared = detail::typeFromDeclaration(decl ? QString::fromUtf8(decl) : QString());
            c.isDate = c.declared == FieldType::DateTime;
        }
        fetchAll();
    }

    ~SqliteCursor() override
    {
        if (m_cache)
            m_cache->give(m_sql, std::move(m_stmt));
    }

    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int i) const override { return m_columns[size_t(i)].name; }
    void renameColumn(int i, const QString &name) { m_columns[size_t(i)].name = name; }
    FieldType columnType(int i) const override
    {
        const Column &c = m_columns[size_t(i)];
        if (c.declared != FieldType::Unknown || !m_hasRow)
            return c.declared;
        switch (sqlite3_value_type(value(i))) {
        case SQLITE_INTEGER: return FieldType::Integer;
        case SQLITE_FLOAT: return FieldType::Float;
        case SQLITE_TEXT: return FieldType::String;
        case SQLITE_BLOB: return FieldType::Blob;
        default: return FieldType::Unknown;
        }
    }
    bool hasRow() const override { return m_hasRow; }
    bool next() override
    {
        if (!m_hasRow)
            return false;
        if (m_streaming) {
            step();
        } else if ((m_row + 1) * m_columns.size() < m_cells.size()) {
            ++m_row;
        } else if (m_live) {
            // Past what was read ahead: the statement goes on from there, and
            // the room of the rows read ahead is given back for the rest of a
            // long report.
            std::vector<Cell>().swap(m_cells);
            m_row = 0;
            m_streaming = true;
            step();
        } else {
            m_hasRow = false;
            if (m_pending) {
                const DatabaseError e = *m_pending;
                m_pending.reset();
                throw e;
            }
        }
        return m_hasRow;
    }
    // Runs the statement again, as opening the query anew would.
    void rewind() override { fetchAll(); }

    // Each read takes the cell's value once and asks it for type and content:
    // on a streaming statement SQLite locks the connection on every
    // sqlite3_column_* call, and a type check plus a read would lock twice.
    bool isNull(int i) const override
    {
        return !m_hasRow || sqlite3_value_type(value(i)) == SQLITE_NULL;
    }
    qint64 toInteger(int i) const override
    {
        if (!m_hasRow)
            return 0;
        sqlite3_value *v = value(i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return sqlite3_value_int64(v);
        case SQLITE_FLOAT: return qRound64(sqlite3_value_double(v));
        case SQLITE_NULL: return 0;
        default: return qRound64(textToFloat(v));
        }
    }
    double toFloat(int i) const override
    {
        if (!m_hasRow)
            return 0;
        sqlite3_value *v = value(i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return sqlite3_value_double(v);
        case SQLITE_NULL: return 0;
        default: return textToFloat(v);
        }
    }
    QString toString(int i) const override
    {
        if (!m_hasRow)
            return QString();
        sqlite3_value *v = value(i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: return QString();
        case SQLITE_INTEGER:
            if (m_columns[size_t(i)].isDate)
                return detail::dateTimeText(server::fromDayCount(sqlite3_value_double(v)));
            return QString::number(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            if (m_columns[size_t(i)].isDate)
                return detail::dateTimeText(server::fromDayCount(sqlite3_value_double(v)));
            return detail::floatText(sqlite3_value_double(v));
        default: return text(v);
        }
    }
    QDateTime toDateTime(int i) const override
    {
        if (!m_hasRow)
            return QDateTime();
        sqlite3_value *v = value(i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return server::fromDayCount(sqlite3_value_double(v));
        case SQLITE_NULL: return QDateTime();
        default: {
            const QString t = text(v);
            const QDateTime dt = detail::parseDateTime(t);
            if (!dt.isValid())
                throw DatabaseError(QStringLiteral("'%1' is not a valid date and time").arg(t));
            return dt;
        }
        }
    }
    QByteArray toBytes(int i) const override
    {
        if (!m_hasRow)
            return QByteArray();
        sqlite3_value *v = value(i);
        const void *p = sqlite3_value_blob(v);
        return QByteArray(static_cast<const char *>(p), sqlite3_value_bytes(v));
    }
    QVariant toVariant(int i) const override
    {
        if (!m_hasRow)
            return QVariant();
        sqlite3_value *v = value(i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: return QVariant();
        case SQLITE_INTEGER:
            if (m_columns[size_t(i)].isDate)
                return server::fromDayCount(sqlite3_value_double(v));
            return QVariant(qint64(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            if (m_columns[size_t(i)].isDate)
                return server::fromDayCount(sqlite3_value_double(v));
            return QVariant(sqlite3_value_double(v));
        case SQLITE_TEXT: return text(v);
        default: return toBytes(i);
        }
    }

private:
    struct Column
    {
        QString name;
        FieldType declared = FieldType::Unknown;
        bool isDate = false;
    };

    struct ValueFree
    {
        void operator()(sqlite3_value *v) const { sqlite3_value_free(v); }
    };
    using Cell = std::unique_ptr<sqlite3_value, ValueFree>;

    // The rows are read ahead as the statement opens, and a statement that
    // ends within kReadAheadBytes is reset at once: in rollback-journal
    // mode an unfinished statement keeps its read lock on every file it
    // read, and a report that walks its rows page by page for minutes would
    // keep every other user's write (a sign-in storing its hand-off rows)
    // waiting until that write gives up as busy. A larger result (an export
    // of a whole table, a month of the packing list) goes on streaming from
    // the statement after the rows read ahead, so that its memory stays
    // bounded.
    //
    // The budget is in bytes, not cells, as a cell of long text costs many
    // times one of a number. 1 MiB holds some 12,000 numeric cells: a
    // sign-in's rows, the hand-off, a lookup list of thousands of entries
    // and a day of the packing list all end within it. What a larger result
    // reads ahead only adds to SQLite's own sorts and page caches at a
    // report's peak, once for each statement open (the report's own and
    // those of its side queries).
    static constexpr size_t kReadAheadBytes = size_t(1) << 20;

    // What a cell read ahead holds, in bytes, as an estimate: its slot in
    // m_cells, the sqlite3_value itself (a Mem, 56 bytes in a 64-bit build)
    // and a copy of its text or blob (with the terminator SQLite adds), each
    // copy a heap block of its own. Only text and blobs are asked for their
    // size: asking a number would turn it into text.
    static size_t cellBytes(sqlite3_value *v)
    {
        // A block as the allocator hands it out: SQLite's 8-byte size
        // prefix and malloc's 8-byte header, rounded up to malloc's 16.
        const auto block = [](size_t n) { return (n + 16 + 15) & ~size_t(15); };
        constexpr size_t kValueStruct = 56;
        size_t bytes = sizeof(Cell) + block(kValueStruct);
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            bytes += block(size_t(sqlite3_value_bytes(v)) + 3);
        return bytes;
    }

    void fetchAll()
    {
        sqlite3_stmt *s = m_stmt.get();
        const int n = int(m_columns.size());
        m_cells.clear();
        m_row = 0;
        m_hasRow = false;
        m_streaming = false;
        m_live = false;
        m_pending.reset();
        sqlite3_reset(s);
        size_t held = 0;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                Cell cell(sqlite3_value_dup(sqlite3_column_value(s, i)));
                if (!cell) {
                    sqlite3_reset(s);
                    throw DatabaseError(QStringLiteral("ORA-04030: out of process memory"));
                }
                held += cellBytes(cell.get());
                m_cells.push_back(std::move(cell));
            }
            if (held >= kReadAheadBytes) {
                m_live = true;
                m_hasRow = true;
                return;
            }
        }
        // The error text is only reported once the statement is reset.
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            // The rows before a failing one are read first, as from the
            // statement itself: the error comes where its row would.
            if (m_cells.empty())
                raise(m_db, rc);
            m_pending = errorOf(m_db, rc);
        }
        m_hasRow = !m_cells.empty();
    }
    void step()
    {
        const int rc = sqlite3_step(m_stmt.get());
        m_hasRow = rc == SQLITE_ROW;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            sqlite3_reset(m_stmt.get());
            raise(m_db, rc);
        }
    }
    sqlite3_value *value(int i) const
    {
        return m_streaming ? sqlite3_column_value(m_stmt.get(), i) : m_cells[m_row * m_columns.size() + size_t(i)].get();
    }
    static QString text(sqlite3_value *v)
    {
        const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QString::fromUtf8(p, sqlite3_value_bytes(v));
    }
    // Text read as a number: the server wrote it with the session's decimal
    // character, so it is read back with that one.
    double textToFloat(sqlite3_value *v) const
    {
        return readServerNumber(text(v), sessionDecimal(m_db));
    }

    sqlite3 *m_db;
    Stmt m_stmt;
    std::vector<Column> m_columns;
    std::vector<Cell> m_cells;   // the rows read ahead, one after another
    size_t m_row = 0;
    bool m_live = false;         // the statement has rows beyond m_cells
    bool m_streaming = false;    // m_cells are used up: rows come from the statement
    std::optional<DatabaseError> m_pending;   // the failure of the row after m_cells
    bool m_hasRow = false;
    std::shared_ptr<StatementCache> m_cache;
    QString m_sql;
};

// How long a transaction waits for the write lock, in ms.
constexpr int kTransactionWaitMs = 120000;

class SqliteBackend final : public Backend
{
public:
    SqliteBackend(sqlite3 *db, bool owns)
        : m_db(db), m_owns(owns), m_statements(std::make_shared<StatementCache>(
              [db](const QString &sql) { return prepare(db, sql); },
              [](Stmt &s) {
                  sqlite3_reset(s.get());
                  sqlite3_clear_bindings(s.get());
              }))
    {
    }
    ~SqliteBackend() override
    {
        // No statement of ours may outlive the connection (an adopted one is
        // the host's to close).
        m_statements->close();
        if (m_owns)
            server::close(m_db);
    }

    NativeHandle nativeHandle() const override { return NativeHandle{NativeHandle::Kind::Sqlite, m_db}; }
    bool ownsHandle() const override { return m_owns; }
    QString embeddedFolder() const override { return folderOf(m_db); }

    // IMMEDIATE: the write lock is taken at once, so that two sessions that
    // both mean to write wait for each other instead of each holding a read
    // lock the other's commit needs.
    //
    // Hosts that sign in together queue here, each for its hand-off rows:
    // the last of 50 at once waits for 49 hand-offs, which a statement's
    // few seconds do not cover on a loaded or instrumented machine.
    void beginTransaction() override
    {
        sqlite3_busy_timeout(m_db, kTransactionWaitMs);
        const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(m_db, server::lockWaitMs());
        if ((rc & 0xff) == SQLITE_BUSY)
            throw DatabaseError(QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified or timeout "
                                               "expired: the transaction waited %1 s for other sessions' transactions "
                                               "to end")
                                    .arg(kTransactionWaitMs / 1000),
                                54);
        if (rc != SQLITE_OK)
            raise(m_db, rc);
    }
    void endTransaction(bool commit) override { run(commit ? "COMMIT" : "ROLLBACK"); }

    void describe(const QString &sql, const std::vector<const Param *> &, ExecutionReport *report) override
    {
        for (const detail::SqliteStatement &st : planFor(sql).statements) {
            if (report)
                report->sent.append(st.sql);
            romaneio::data::prepare(m_db, st.sql);
        }
    }

    std::unique_ptr<Cursor> openCursor(const QString &sql, const std::vector<const Param *> &params,
                                       ExecutionReport *report) override
    {
        const detail::SqlitePlan &plan = planFor(sql);
        if (plan.block || plan.statements.size() != 1)
            throw DatabaseError(QStringLiteral("A PL/SQL block returns no rows: run it with ExecSQL"));
        const detail::SqliteStatement &st = plan.statements.front();
        if (report)
            report->sent.append(st.sql);
        Stmt stmt = m_statements->take(st.sql);
        if (sqlite3_column_count(stmt.get()) == 0)
            throw DatabaseError(QStringLiteral("The statement returns no rows: run it with ExecSQL"));
        bindAll(m_db, stmt.get(), st, params);
        auto cursor = std::make_unique<SqliteCursor>(m_db, std::move(stmt), m_statements, st.sql);
        for (const auto &[column, name] : detail::parameterColumnNames(*cursor, st, params))
            cursor->renameColumn(column, name);
        return cursor;
    }

    void execute(const QString &sql, const std::vector<const Param *> &params, ExecutionReport *report) override
    {
        const detail::SqlitePlan &plan = planFor(sql);
        // A block is atomic, as on Oracle: a failing statement undoes the ones
        // before it, without touching work done before the block.
        const bool atomic = plan.block && plan.statements.size() > 1;
        if (atomic)
            run("SAVEPOINT romaneio_block");
        try {
            for (const detail::SqliteStatement &st : plan.statements) {
                if (report)
                    report->sent.append(st.sql);
                Stmt stmt = prepare(m_db, st.sql);
                bindAll(m_db, stmt.get(), st, params);
                int rc;
                while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
                }
                if (rc != SQLITE_DONE) {
                    sqlite3_reset(stmt.get());
                    raise(m_db, rc);
                }
                if (report)
                    report->rowsAffected = sqlite3_changes(m_db);
            }
        } catch (...) {
            if (atomic) {
                sqlite3_exec(m_db, "ROLLBACK TO romaneio_block", nullptr, nullptr, nullptr);
                sqlite3_exec(m_db, "RELEASE romaneio_block", nullptr, nullptr, nullptr);
            }
            throw;
        }
        if (atomic)
            run("RELEASE romaneio_block");
    }

private:
    void run(const char *sql)
    {
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            raise(m_db, rc);
    }

    const detail::SqlitePlan &planFor(const QString &sql)
    {
        auto it = m_plans.constFind(sql);
        if (it != m_plans.constEnd())
            return *it;
        detail::SqlitePlan plan = detail::sqlitePlanFor(sql, [this](const QString &name) {
            auto f = m_functions.constFind(name);
            if (f == m_functions.constEnd())
                f = m_functions.insert(name, server::hasFunction(m_db, name));
            return *f;
        }, [this](const QString &name) { return dateColumns().contains(name); });
        if (m_plans.size() > 256)
            m_plans.clear();
        return *m_plans.insert(sql, std::move(plan));
    }

    // The names of the columns declared DATE in the attached schemas (in
    // every table that has a column of that name), read once: date
    // arithmetic on them keeps whole seconds.
    const QSet<QString> &dateColumns()
    {
        if (m_dateColumns)
            return *m_dateColumns;
        m_dateColumns.emplace();
        const char *const sql =
            "SELECT upper(c.name) FROM pragma_table_list t, pragma_table_info(t.name, t.schema) c "
            "GROUP BY upper(c.name) HAVING min(upper(c.type) LIKE 'DATE%') = 1";
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &raw, nullptr) == SQLITE_OK) {
            Stmt stmt(raw);
            while (sqlite3_step(raw) == SQLITE_ROW)
                m_dateColumns->insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0))));
        }
        return *m_dateColumns;
    }

    sqlite3 *m_db;
    bool m_owns;
    std::optional<QSet<QString>> m_dateColumns;
    std::shared_ptr<StatementCache> m_statements;
    QHash<QString, detail::SqlitePlan> m_plans;
    QHash<QString, bool> m_functions;
};

} // namespace

std::unique_ptr<Backend> makeSqliteBackend(const QString &dir, const QString &user, const QString &password)
{
    sqlite3 *db = nullptr;
    try {
        db = server::open(dir, server::Login{user, password});
    } catch (const server::ServerError &e) {
        throw DatabaseError(QString::fromUtf8(e.what()));
    }
    return std::make_unique<SqliteBackend>(db, true);
}

std::unique_ptr<Backend> adoptSqliteBackend(void *handle)
{
    if (!handle)
        throw DatabaseError(QStringLiteral("Invalid database handle"));
    return std::make_unique<SqliteBackend>(static_cast<sqlite3 *>(handle), false);
}

} // namespace romaneio::data
