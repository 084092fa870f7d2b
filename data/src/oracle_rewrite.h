#pragma once
// Turns one Oracle statement or anonymous block, as the library writes it,
// into the SQLite statements that do the same on the embedded server. Works
// on the token stream of sql_lexer.h; user values never enter the SQL text:
// parameters become "?" placeholders with their source recorded beside them.

#include <QString>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <vector>

namespace romaneio::data::detail {

// Where the value of one "?" comes from: a parameter of the query (its index)
// or a value the rewrite took out of the text (the password of SET ROLE).
struct BindSource
{
    int param = -1;
    QVariant literal;
};

struct SqliteStatement
{
    QString sql;
    std::vector<BindSource> binds;
};

struct SqlitePlan
{
    bool block = false;   // a BEGIN ... END; block: run all, atomically
    std::vector<SqliteStatement> statements;
};

struct RewriteContext
{
    // Index of the query parameter with this name (any case), -1 if none.
    std::function<int(QStringView)> paramIndex;
    // True when the server has a function of this name (functionNameFor's form).
    std::function<bool(const QString &)> isFunction;
    // True when a column of this name (upper case) is declared DATE in some
    // table; may be left empty.
    std::function<bool(const QString &)> isDateColumn;
};

// Throws DatabaseError naming the construct for what the embedded server
// cannot run (the outer-join mark, ROWNUM, PL/SQL beyond procedure calls and
// DML) and for what Oracle itself rejects though SQLite would run it
// (SQLite's own functions, types and operators, AS before a table alias, a
// SELECT without FROM, a trailing ";", ...).
//
// Parameters become numbered placeholders "?N" (N: position in binds), so
// a parameter alone in a select list gives a column named "?N".
SqlitePlan rewriteForSqlite(QStringView sql, const RewriteContext &context);

} // namespace romaneio::data::detail
