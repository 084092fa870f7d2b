/*
 * Keeps one statement's text and typed parameters, runs it on the connection its alias names, and
 * gives access to the rows. Setting the text rebuilds the parameter list from the names the lexer
 * finds. Opening resolves the alias, runs the statement through the tracing layer and keeps the
 * cursor, whose presence is what makes a query active. A Field holds just the query and a column
 * index, so it reads the row the cursor stands on at that moment. Changing the text or the alias,
 * executing and preparing all close an open result first.
 */
#include "romaneio/data/query.h"

#include "backend.h"
#include "romaneio/data/database.h"
#include "sql_lexer.h"
#include "sql_trace.h"

#include <QSet>

namespace romaneio::data {

// ---- Param -----------------------------------------------------------------

void Param::setAsFloat(double v)
{
    m_type = FieldType::Float;
    m_value = v;
}

void Param::setAsString(const QString &v)
{
    m_type = FieldType::String;
    // Oracle treats an empty string as NULL, so "" is stored as null here too. The type is still
    // String, not Unknown.
    m_value = v.isEmpty() ? QVariant() : QVariant(v);
}

void Param::setAsInteger(qint64 v)
{
    m_type = FieldType::Integer;
    m_value = v;
}

void Param::setAsDate(const QDate &v)
{
    m_type = FieldType::Date;
    // An invalid date becomes null, and the type set above still tells the driver what kind of
    // null it is.
    m_value = v.isValid() ? QVariant(v) : QVariant();
}

void Param::setAsDateTime(const QDateTime &v)
{
    m_type = FieldType::DateTime;
    m_value = v.isValid() ? QVariant(v) : QVariant();
}

void Param::setValue(const QVariant &v)
{
    // Null leaves the type alone: a Float parameter stays Float, and an Unknown one stays open to
    // the type of the first real value.
    if (!v.isValid() || v.isNull()) {
        m_value = QVariant();
        return;
    }
    // A declared type stays, and the value is converted to it; only a
    // parameter of unknown type takes the type of the variant.
    FieldType type = m_type;
    if (type == FieldType::Unknown) {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            type = FieldType::Float;
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        // A bool counts as a number: true is stored as 1, false as 0.
        case QMetaType::Bool:
            type = FieldType::Integer;
            break;
        case QMetaType::QDate:
            type = FieldType::Date;
            break;
        case QMetaType::QDateTime:
            type = FieldType::DateTime;
            break;
        case QMetaType::QByteArray:
            type = FieldType::Blob;
            break;
        default:
            type = FieldType::String;
            break;
        }
    }
    switch (type) {
    case FieldType::Float:
        setAsFloat(v.toDouble());
        break;
    case FieldType::Integer:
        setAsInteger(v.toLongLong());
        break;
    case FieldType::Date:
        // A date and time given to a Date parameter loses its time of day: 14:30 on 5 March
        // becomes 5 March.
        setAsDate(v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate());
        break;
    case FieldType::DateTime:
        // A plain date becomes the first moment of that day in local time.
        setAsDateTime(v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime());
        break;
    case FieldType::Blob:
        m_type = FieldType::Blob;
        // Stored directly, so an empty array is not turned into null the way an empty string is.
        m_value = v.toByteArray();
        break;
    default:
        setAsString(v.toString());
        break;
    }
}

void Param::clear()
{
    // The type stays, so a later setValue() still converts to it.
    m_value = QVariant();
}

// ---- Query -----------------------------------------------------------------

struct Query::Private
{
    QString databaseName;
    QStringList lines;
    QString text;
    std::vector<std::unique_ptr<Param>> params;

    // Set by open() as its last step but one and reset by close(), which needs it to know where to
    // detach.
    Database *db = nullptr;               // while open
    std::unique_ptr<Cursor> cursor;
    QStringList fieldNames;
    bool moved = false;                   // next() ran since the first row
    // Remembered apart from the cursor, because hasRow() also turns false once the last row has
    // been passed.
    bool empty = true;                    // the result has no row at all
};

Query::Query(const QString &databaseName) : d(std::make_unique<Private>())
{
    d->databaseName = databaseName;
}

Query::~Query()
{
    // Also detaches from the database, which would otherwise keep a pointer to a destroyed query.
    close();
}

QString Query::databaseName() const { return d->databaseName; }

void Query::setDatabaseName(const QString &name)
{
    close();
    d->databaseName = name;
}

QStringList Query::sql() const { return d->lines; }

void Query::setSql(const QStringList &lines)
{
    close();
    d->lines = lines;
    d->text = lines.join(QLatin1Char('\n'));
    // Keep the Param objects of names still present, so their values (and
    // references callers hold) survive the new text.
    const QStringList names = detail::declaredParams(d->text);
    // Follows the order of the new text, so a parameter that survives may change its index.
    std::vector<std::unique_ptr<Param>> fresh;
    fresh.reserve(size_t(names.size()));
    for (const QString &name : names) {
        std::unique_ptr<Param> kept;
        for (auto &old : d->params) {
            // An entry already moved out is null and must be skipped before its name is read.
            // Going from "a = :x" to "b = :y and a = :X", y gets a new object and X takes over the
            // old one, which keeps its spelling x.
            if (old && old->m_name.compare(name, Qt::CaseInsensitive) == 0) {
                kept = std::move(old);
                break;
            }
        }
        if (!kept) {
            kept = std::make_unique<Param>();
            kept->m_name = name;
        }
        fresh.push_back(std::move(kept));
    }
    // Parameters whose names left the text are destroyed here, and pointers or references to them
    // end with them.
    d->params = std::move(fresh);
}

void Query::setSqlText(const QString &text)
{
    QString t = text;
    // The pair goes first: replaced singly, its "\r" would become a second line break and add a
    // blank line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // A final line break ends the last line and starts no new one: "a\nb\n" gives two lines, while
    // "a\n\n" keeps one blank line after a.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setSql(lines);
}

void Query::addSql(const QString &line)
{
    // Goes through setSql(), so each added line closes the query and scans the whole text again;
    // values already set survive.
    QStringList lines = d->lines;
    lines.append(line);
    setSql(lines);
}

void Query::clearSql() { setSql(QStringList()); }

int Query::paramCount() const { return int(d->params.size()); }

Param &Query::param(int index)
{
    if (index < 0 || index >= paramCount())
        throw DatabaseError(QStringLiteral("Parameter index %1 out of range").arg(index));
    return *d->params[size_t(index)];
}

Param *Query::findParam(const QString &name)
{
    for (auto &p : d->params) {
        if (p->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    // Null lets a caller test for a parameter; paramByName() turns the same miss into an
    // exception.
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

namespace {

Database &resolve(const QString &alias)
{
    // Looked up anew on each open, execution and prepare, so the alias need not exist when the
    // query is created.
    Database *db = Database::byAlias(alias);
    if (!db)
        throw DatabaseError(QStringLiteral("Database alias '%1' not found").arg(alias));
    return *db;
}

std::vector<const Param *> paramList(const std::vector<std::unique_ptr<Param>> &params)
{
    // Borrowed pointers in the order of the query's own list, so position N here is param(N).
    std::vector<const Param *> out;
    out.reserve(params.size());
    for (const auto &p : params)
        out.push_back(p.get());
    return out;
}

// Oracle folds unquoted names to upper case; a quoted alias keeps its case.
QStringList oracleFieldNames(const Cursor &cursor, const QString &sql)
{
    // Holds the inner text of each quoted identifier, alias or not, with doubled quotes made
    // single: "a""b" is kept as a"b.
    QSet<QString> quoted;
    for (const detail::Token &t : detail::tokenize(sql)) {
        if (t.kind == detail::TokenKind::QuotedIdent && t.len >= 2)
            quoted.insert(sql.mid(t.pos + 1, t.len - 2).replace(QLatin1String("\"\""), QLatin1String("\"")));
    }
    QStringList names;
    for (int i = 0; i < cursor.columnCount(); ++i) {
        const QString n = cursor.columnName(i);
        // For SELECT nome, valor AS "Total", columns reported as nome and Total become NOME and
        // Total.
        names.append(quoted.contains(n) ? n : n.toUpper());
    }
    return names;
}

} // namespace

void Query::open()
{
    if (active())
        return;
    // Runs before the alias, text and parameters are read, so the hook can still change them for
    // this very open.
    if (beforeOpen)
        beforeOpen(*this);
    Database &db = resolve(d->databaseName);
    Backend &backend = db.backend();
    // If this throws, no cursor is stored and the query stays closed and unattached.
    d->cursor = detail::tracedOpen(backend, d->text, paramList(d->params));
    d->fieldNames = oracleFieldNames(*d->cursor, d->text);
    d->moved = false;
    // A new cursor already stands on its first row, so no next() is needed before asking.
    d->empty = !d->cursor->hasRow();
    d->db = &db;
    db.attach(this);
}

void Query::close()
{
    // The cursor goes before the detach, while the query is still registered with its connection.
    // On a closed query the whole method changes nothing.
    d->cursor.reset();
    d->fieldNames.clear();
    if (d->db) {
        d->db->detach(this);
        d->db = nullptr;
    }
}

bool Query::active() const { return d->cursor != nullptr; }

void Query::execSql()
{
    // Any open result is given up, even if the statement then fails.
    close();
    Database &db = resolve(d->databaseName);
    detail::tracedExecute(db.backend(), d->text, paramList(d->params));
}

void Query::prepare()
{
    close();
    // As in open(), the hook comes first, so the statement described is the one open() would run.
    if (beforeOpen)
        beforeOpen(*this);
    detail::tracedDescribe(resolve(d->databaseName).backend(), d->text, paramList(d->params));
}

namespace {
[[noreturn]] void notOpen()
{
    throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}
} // namespace

void Query::first()
{
    if (!d->cursor)
        notOpen();
    // A rewind runs the statement again, so it is skipped while the cursor is still on its first
    // row.
    if (d->moved) {
        d->cursor->rewind();
        d->moved = false;
        // The repeated run may find other rows than the first one did.
        d->empty = !d->cursor->hasRow();
    }
}

void Query::next()
{
    if (!d->cursor)
        notOpen();
    d->cursor->next();
    // Also set when the step passes the last row, so first() can return from the end.
    d->moved = true;
}

bool Query::eof() const
{
    // A closed query counts as at its end, so a loop on eof() stops instead of throwing.
    return !d->cursor || !d->cursor->hasRow();
}

bool Query::isEmpty() const
{
    // After three rows are read to the end, eof() is true but this stays false.
    return !d->cursor || d->empty;
}

int Query::fieldCount() const { return int(d->fieldNames.size()); }

Field Query::field(int index) const
{
    // Checked before the index, since a closed query has no fields and would otherwise report a
    // wrong index.
    if (!d->cursor)
        notOpen();
    if (index < 0 || index >= fieldCount())
        throw DatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
    return Field(this, index);
}

int Query::fieldIndex(const QString &name) const
{
    for (int i = 0; i < d->fieldNames.size(); ++i) {
        // With two columns of the same name in any case, the first one wins.
        if (d->fieldNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field Query::fieldByName(const QString &name) const
{
    if (!d->cursor)
        notOpen();
    const int i = fieldIndex(name);
    if (i < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, i);
}

QStringList Query::fieldNames() const { return d->fieldNames; }

// ---- Field -----------------------------------------------------------------

namespace {
inline const Cursor &cursorOf(const Query *q)
{
    // Fetched on each read: a Field kept across next() gives the new row, and one kept across
    // close() throws.
    const Cursor *c = q->priv().cursor.get();
    if (!c)
        notOpen();
    return *c;
}
} // namespace

// Reads the stored names instead of the cursor, so on a closed query it gives an empty string and
// does not throw.
QString Field::fieldName() const { return m_query->priv().fieldNames.value(m_index); }
FieldType Field::dataType() const { return cursorOf(m_query).columnType(m_index); }
bool Field::isNull() const { return cursorOf(m_query).isNull(m_index); }
QString Field::asString() const { return cursorOf(m_query).toString(m_index); }
double Field::asFloat() const { return cursorOf(m_query).toFloat(m_index); }
qint64 Field::asInteger() const { return cursorOf(m_query).toInteger(m_index); }
QDateTime Field::asDateTime() const { return cursorOf(m_query).toDateTime(m_index); }
QByteArray Field::asBytes() const { return cursorOf(m_query).toBytes(m_index); }
QVariant Field::asVariant() const { return cursorOf(m_query).toVariant(m_index); }

} // namespace romaneio::data
