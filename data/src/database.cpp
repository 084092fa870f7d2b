/*
 * Keeps one server connection, its parameters and the queries attached to it, and lets other code
 * find it by alias. A non-null backend is what counts as connected: open() makes one for the
 * chosen driver, while adopt() and openWith() take one over without running the connect handlers.
 * Code that needs the server calls backend(), which opens the connection on first use. Parameters
 * and driver can change only while it is closed, and closing ends the queries before the backend
 * goes.
 */
#include "romaneio/data/database.h"

#include "backend.h"
#include "romaneio/data/query.h"
#include "sql_trace.h"

#include <algorithm>
#include <vector>

namespace romaneio::data {

DatabaseError::DatabaseError(const QString &message, int code, Session session)
    : std::runtime_error(message.toStdString()), m_message(message), m_code(code), m_session(session)
{
}

namespace {

// The database session: every connection by its alias. One thread only.
std::vector<Database *> &registry()
{
    // The pointers are not owned: the constructor adds each one and the destructor takes it out.
    static std::vector<Database *> all;
    return all;
}

QString nameOf(const QString &line)
{
    const int eq = int(line.indexOf(QLatin1Char('=')));
    // A line without an equals sign is all name, and blanks around the name do not count.
    return (eq < 0 ? line : line.left(eq)).trimmed();
}

} // namespace

struct Database::Private
{
    QString alias;
    QString driver;
    QStringList params;
    std::unique_ptr<Backend> backend;
    // True only for a backend taken by adopt(); release() acts on nothing else.
    bool adopted = false;
    // Not owned. attach() and detach() keep the list, so that close() can reach every query on it.
    std::vector<Query *> queries;
};

Database::Database(const QString &aliasName, const QString &driver) : d(std::make_unique<Private>())
{
    d->alias = aliasName;
    // Lower case, because open() compares with "sqlite" and "odbc" exactly.
    d->driver = driver.toLower();
    registry().push_back(this);
}

Database::~Database()
{
    auto &all = registry();
    // Leaves the registry before closing, so byAlias() cannot hand out a connection that is being
    // destroyed.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    try {
        close();
    } catch (...) {
        // A destructor reports nothing; the handle is freed all the same.
    }
}

QString Database::aliasName() const { return d->alias; }
QString Database::driver() const { return d->driver; }

QChar Database::decimalSeparator()
{
    Query q(aliasName());
    // The session's own settings shape the answer: ",5" or "0,5" gives a comma, ".5" a dot. The
    // loop returns the first character that is neither a digit nor a blank.
    q.setSqlText(QStringLiteral("SELECT TO_CHAR(0.5) FROM DUAL"));
    q.open();
    const QString half = q.field(0).asString();
    for (const QChar c : half)
        if (!c.isDigit() && c != QLatin1Char(' '))
            return c;
    throw DatabaseError(QStringLiteral("The server wrote one half as '%1': no decimal character").arg(half));
}

// The throwing form of readNumber: "12,5" with a comma gives 12.5, but with a dot it raises
// DatabaseError.
double readServerNumber(const QString &text, QChar decimal)
{
    bool ok = false;
    const double v = detail::readNumber(text, decimal, &ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("'%1' is not a valid number (decimal character '%2')").arg(text, decimal));
    return v;
}

void Database::setDriver(const QString &driver)
{
    if (connected())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    d->driver = driver.toLower();
}

QStringList Database::params() const { return d->params; }

void Database::setParams(const QStringList &lines)
{
    if (connected())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    d->params = lines;
}

QString Database::paramValue(const QString &name) const
{
    // The first line with the name wins, whatever its case. The value comes back untrimmed and may
    // hold further equals signs.
    for (const QString &line : d->params) {
        if (nameOf(line).compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            const int eq = int(line.indexOf(QLatin1Char('=')));
            return eq < 0 ? QString() : line.mid(eq + 1);
        }
    }
    return QString();
}

// Tells an absent parameter from an empty one; paramValue() gives an empty string for both.
bool Database::hasParam(const QString &name) const
{
    for (const QString &line : d->params) {
        if (nameOf(line).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool Database::connected() const { return d->backend != nullptr; }

void Database::open()
{
    if (connected())
        return;
    // Runs before the parameters are read, so the handler can still change them, or stop the
    // connection by throwing.
    if (beforeConnect)
        beforeConnect(*this);
    const QString server = paramValue(QStringLiteral("SERVER NAME"));
    const QString user = paramValue(QStringLiteral("USER NAME"));
    const QString password = paramValue(QStringLiteral("PASSWORD"));
    if (server.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("The connection %1 has no SERVER NAME to connect to").arg(d->alias));
    detail::followTraceSetting();
    if (d->driver == QLatin1String("sqlite"))
        d->backend = makeSqliteBackend(server, user, password);
    else if (d->driver == QLatin1String("odbc"))
        d->backend = makeOdbcBackend(server, user, password);
    else
        throw DatabaseError(QStringLiteral("Unknown database driver '%1'").arg(d->driver));
    // The backend is already in place here, so queries run by the after-connect handler use it
    // instead of opening the connection again.
    d->adopted = false;
    // The connection stays open when the handler fails: the caller sees the
    // error, and later queries run on the connection as it is.
    if (afterConnect)
        afterConnect(*this);
}

void Database::close()
{
    // Queries close first, while the backend that their cursors rely on still exists.
    closeDataSets();
    d->backend.reset();
    d->adopted = false;
}

void Database::startTransaction()
{
    // On a closed connection this opens it first, handlers included, and then begins the
    // transaction.
    backend().beginTransaction();
}

void Database::commit()
{
    backend().endTransaction(true);
}

void Database::rollback()
{
    backend().endTransaction(false);
}

void Database::closeDataSets()
{
    // Closing detaches, so work on a copy.
    const std::vector<Query *> queries = d->queries;
    for (Query *q : queries)
        q->close();
    d->queries.clear();
}

void Database::adopt(const NativeHandle &handle)
{
    if (connected())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    detail::followTraceSetting();
    // SERVER NAME and the login are not used: the handle is already connected, and its session
    // stays as the host set it up. The backend made here does not own the handle.
    if (handle.kind == NativeHandle::Kind::Sqlite)
        d->backend = adoptSqliteBackend(handle.handle);
    else if (handle.kind == NativeHandle::Kind::Odbc)
        d->backend = adoptOdbcBackend(handle.handle);
    else
        throw DatabaseError(QStringLiteral("Invalid database handle"));
    d->adopted = true;
}

void Database::release()
{
    // A connection opened here is left open; close() ends that one.
    if (!d->adopted)
        return;
    closeDataSets();
    d->backend.reset();   // an adopted backend never closes the handle
    d->adopted = false;
}

bool Database::adopted() const { return d->adopted; }

// Takes ownership of a ready backend and counts it as the connection's own, so release() ignores
// it and close() destroys it.
void Database::openWith(std::unique_ptr<Backend> backend)
{
    if (connected())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    if (!backend)
        throw DatabaseError(QStringLiteral("Invalid database handle"));
    detail::followTraceSetting();
    d->backend = std::move(backend);
    d->adopted = false;
}

NativeHandle Database::nativeHandle() const
{
    // Asks without connecting: a closed database gives an empty handle, where backend() would open
    // it.
    return d->backend ? d->backend->nativeHandle() : NativeHandle{};
}

QString Database::embeddedFolder() const
{
    return d->backend ? d->backend->embeddedFolder() : QString();
}

Backend &Database::backend()
{
    // After open() returns the backend is set; when connecting fails, open() throws and the line
    // below is not reached.
    if (!d->backend)
        open();
    return *d->backend;
}

// Case does not matter. If two connections share an alias, the one created first is returned; null
// when none has it.
Database *Database::byAlias(const QString &aliasName)
{
    for (Database *db : registry()) {
        if (db->d->alias.compare(aliasName, Qt::CaseInsensitive) == 0)
            return db;
    }
    return nullptr;
}

void Database::attach(Query *q)
{
    // A query is listed once, however often it attaches.
    if (std::find(d->queries.begin(), d->queries.end(), q) == d->queries.end())
        d->queries.push_back(q);
}

void Database::detach(Query *q)
{
    // Does nothing for a query that is not listed, so detaching twice does no harm.
    d->queries.erase(std::remove(d->queries.begin(), d->queries.end(), q), d->queries.end());
}

} // namespace romaneio::data
