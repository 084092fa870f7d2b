#pragma once
// The query component: SQL as a list of lines, named parameters (":name",
// case-insensitive, also inside comments but never inside quotes; "::" is one
// literal colon), a forward cursor over the result, typed field access and
// ExecSQL for statements and PL/SQL blocks. Bound to a Database through its
// alias, resolved at each open.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace romaneio::data {

class Database;

enum class FieldType { Unknown, String, Float, Integer, Date, DateTime, Blob };

class Param
{
public:
    QString name() const { return m_name; }
    FieldType dataType() const { return m_type; }
    void setDataType(FieldType t) { m_type = t; }
    QVariant value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }

    void setAsFloat(double v);
    void setAsString(const QString &v);   // an empty text binds as NULL
    void setAsInteger(qint64 v);
    void setAsDate(const QDate &v);
    void setAsDateTime(const QDateTime &v);
    // The type is taken from the variant only while it is Unknown; a declared
    // type stays and the value is converted to it.
    void setValue(const QVariant &v);
    void clear();                         // NULL, type kept

private:
    friend class Query;
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
};

class Query;

// A column of the current row. Cheap to copy; valid while the row is current.
class Field
{
public:
    QString fieldName() const;
    FieldType dataType() const;
    bool isNull() const;
    QString asString() const;      // NULL reads as ""
    double asFloat() const;        // NULL reads as 0
    qint64 asInteger() const;      // NULL reads as 0
    QDateTime asDateTime() const;  // NULL reads as an invalid date-time
    QByteArray asBytes() const;
    QVariant asVariant() const;    // NULL reads as a null QVariant; DATE columns as QDateTime

private:
    friend class Query;
    Field(const Query *q, int index) : m_query(q), m_index(index) {}
    const Query *m_query;
    int m_index;
};

class Query
{
public:
    explicit Query(const QString &databaseName = QStringLiteral("Data_Base"));
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    QString databaseName() const;
    void setDatabaseName(const QString &name);

    // SQL text. Every change closes the query and derives the parameter list
    // anew: a parameter still named keeps its value, the others are dropped.
    QStringList sql() const;
    void setSql(const QStringList &lines);
    void setSqlText(const QString &text);   // split at line breaks
    void addSql(const QString &line);
    void clearSql();

    // Parameters in order of first occurrence.
    int paramCount() const;
    Param &param(int index);
    // Throws DatabaseError("Parameter 'X' not found") for an unknown name.
    Param &paramByName(const QString &name);
    Param *findParam(const QString &name);

    void open();          // runs beforeOpen first
    void close();
    bool active() const;
    void execSql();       // statements and BEGIN ... END; blocks
    // Has the server parse and describe what open() or execSql() would send
    // (beforeOpen runs first, as for open), without running it: fails with
    // the server's error where a table, a column, a package or a privilege
    // is missing. The parameters need no value.
    void prepare();

    void first();         // back to the first row (re-runs the statement if needed)
    void next();
    bool eof() const;
    bool isEmpty() const;

    // Field names as Oracle gives them: unquoted names in upper case, a
    // quoted alias as written, a parameter of the select list as ":NAME".
    // DATE columns (by declared type) read as date-times; an expression
    // without a declared type reads as its stored value, and asDateTime()
    // still turns a day count into a date-time.
    int fieldCount() const;
    Field field(int index) const;
    Field fieldByName(const QString &name) const;   // throws for an unknown name
    int fieldIndex(const QString &name) const;      // -1 when unknown
    QStringList fieldNames() const;

    std::function<void(Query &)> beforeOpen;

    // Internal, for Field.
    struct Private;
    const Private &priv() const { return *d; }

private:
    std::unique_ptr<Private> d;
};

} // namespace romaneio::data
