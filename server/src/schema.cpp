/*
 * Loads a schema's SQL script from the Qt resources, splits it into table and index statements,
 * and runs statements on a SQLite connection. Failures leave as exceptions, with a busy database
 * kept apart from other errors.
 */
#include "schema.h"

#include "romaneio/server/embedded_server.h"

#include <sqlite3.h>

#include <QFile>

// Stays outside the namespaces because Q_INIT_RESOURCE declares a function and cannot be used
// inside one.
static void initSchemaResources()
{
    Q_INIT_RESOURCE(server_schema);
}

namespace romaneio::server::detail {

namespace {

QString script(const QString &schema)
{
    initSchemaResources();
    QFile f(QStringLiteral(":/romaneio/server/sql/%1.sql").arg(schema.toLower()));
    if (!f.open(QIODevice::ReadOnly))
        throw ServerError(QStringLiteral("O esquema %1 não faz parte do banco do Romaneio.").arg(schema).toStdString());
    return QString::fromUtf8(f.readAll());
}

// Statements end with ';' at the end of a line; comment lines are dropped.
QStringList split(const QString &text)
{
    QStringList out;
    QString current;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // Blank lines are skipped only between statements; inside one they are kept.
        if (t.startsWith(QLatin1String("--")) || (t.isEmpty() && current.isEmpty()))
            continue;
        current += line + QLatin1Char('\n');
        // A ';' in mid-line does not split, and text after the last closing ';' is not returned.
        if (t.endsWith(QLatin1Char(';'))) {
            out << current.trimmed();
            current.clear();
        }
    }
    return out;
}

const QLatin1String kIndexMark("\n-- indexes\n");

} // namespace

QStringList tableStatements(const QString &schema)
{
    const QString s = script(schema);
    const int mark = s.indexOf(kIndexMark);
    return split(mark < 0 ? s : s.left(mark));
}

QStringList indexStatements(const QString &schema)
{
    const QString s = script(schema);
    const int mark = s.indexOf(kIndexMark);
    // The cut starts at the mark itself, whose line split() drops as a comment.
    return mark < 0 ? QStringList() : split(s.mid(mark));
}

void exec(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        if (isBusy(rc)) {
            sqlite3_free(err);
            throw BusyError(busyMessage().toStdString());
        }
        // Copies the message before its buffer, owned by SQLite's allocator, is freed.
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw ServerError(QStringLiteral("Falha no banco de dados (%1) ao executar: %2").arg(msg, sql.left(200)).toStdString());
    }
}

bool isBusy(int rc)
{
    // Extended codes keep the primary one in the low byte: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff is 5,
    // SQLITE_BUSY.
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Stops at the first failure, since exec() throws, and opens no transaction of its own.
void execAll(sqlite3 *db, const QStringList &statements)
{
    for (const QString &s : statements)
        exec(db, s);
}

} // namespace romaneio::server::detail
