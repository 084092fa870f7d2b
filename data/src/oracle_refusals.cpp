// The pass that refuses, before any rewriting, what a statement holds that
// Oracle would refuse or the embedded server cannot run; it reads the
// tokens and writes nothing.

#include "oracle_refusals.h"

#include "romaneio/data/database.h"

#include <vector>

namespace romaneio::data::detail {

namespace {

// Functions and keywords that SQLite knows and Oracle does not: a statement
// using them would run here and fail at a plant, so they are refused here too.
const char *const kSqliteOnlyFunctions[] = {
    "IFNULL", "STRFTIME", "DATETIME", "JULIANDAY", "UNIXEPOCH", "TIME", "DATE", "GROUP_CONCAT",
    "PRINTF", "FORMAT", "TYPEOF", "RANDOM", "RANDOMBLOB", "IIF", "ZEROBLOB", "HEX", "UNHEX",
    "QUOTE", "CHANGES", "TOTAL_CHANGES", "LAST_INSERT_ROWID", "TOTAL", "LIKELIHOOD", "UNLIKELY",
    "LIKELY", "SQLITE_VERSION", "SQLITE_SOURCE_ID", "SUBSTRING", "UNICODE", "OCTET_LENGTH",
    "JSON", "JSON_EXTRACT", "JSON_OBJECT", "JSON_ARRAY", "CHAR", "CEILING", "LOG10", "LOG2", "PI",
    "DEGREES", "RADIANS", "STRING_AGG", "LOAD_EXTENSION", "SQLITE_COMPILEOPTION_USED", "CONCAT_WS"};
// Unlike the functions above, these words are refused wherever they stand as a word of their own,
// with or without a parenthesis after them. Only a word behind a dot escapes: LIMIT alone is
// refused, t.LIMIT passes.
const char *const kSqliteOnlyKeywords[] = {"LIMIT", "GLOB", "PRAGMA", "REGEXP", "MATCH", "ISNULL", "NOTNULL",
                                           "AUTOINCREMENT", "VACUUM", "ATTACH", "DETACH", "REINDEX",
                                           "INDEXED", "UPSERT", "CONFLICT"};

// Oracle's names of types, for CAST: SQLite takes any word as a type.
const char *const kOracleTypes[] = {
    "NUMBER", "INTEGER", "INT", "SMALLINT", "DECIMAL", "DEC", "NUMERIC", "FLOAT", "REAL", "DOUBLE",
    "VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR", "NCHAR", "CHARACTER", "DATE", "TIMESTAMP", "CLOB", "NCLOB",
    "BLOB", "RAW", "BINARY_FLOAT", "BINARY_DOUBLE", "LONG"};

// Works on its own copy of the statement's tokens and leaves by exception at the first thing it
// refuses, so finishing the walk means that nothing was found.
class Refusals : private OracleTokens
{
public:
    explicit Refusals(const OracleTokens &statement) : OracleTokens(statement) {}

    // One walk from left to right. Both ways of refusing throw, so when a statement holds several
    // faults the leftmost token that triggers a check decides the message.
    void checkSupported() const
    {
        const int n = int(toks.size());
        // The clause each open parenthesis level is in, for AS before a
        // table alias.
        std::vector<QString> clause(1);
        for (int i = 0; i < n; ++i) {
            const TokenKind k = kind(i);
            if (k == TokenKind::Punct) {
                const QStringView p = text(i);
                if (p == u"(") {
                    const int q = nextSig(i + 1);
                    if (isPunct(q, u"+") && isPunct(nextSig(q + 1), u")"))
                        unsupported(QStringLiteral("the outer-join mark (+); write LEFT JOIN ... ON"));
                    // The new level starts with no clause and the outer one waits beneath it. In
                    // FROM (SELECT a AS b FROM t) AS x, the first AS is seen under SELECT and
                    // passes; after the closing parenthesis FROM is on top again and AS x is
                    // refused.
                    clause.emplace_back();
                } else if (p == u")") {
                    // The bottom entry is never popped, so clause.back() stays valid even when the
                    // text has more closing parentheses than opening ones.
                    if (clause.size() > 1)
                        clause.pop_back();
                } else if (p == u"=" && i + 1 < n && isPunct(i + 1, u"=") && adjacent(i, i + 1)) {
                    // The two signs must touch to count as one operator. The test of i + 1 against
                    // n comes first because adjacent() indexes the tokens without checking.
                    notOracle(QStringLiteral("ORA-00936: the operator == (SQLite only; write =)"));
                } else if ((p == u"<" || p == u">") && i + 1 < n && isPunct(i + 1, p) && adjacent(i, i + 1)) {
                    // Both characters must be the same, so <> is not caught here.
                    notOracle(QStringLiteral("the operator %1%1 (SQLite only)").arg(p));
                } else if (p == u"%" || p == u"&" || p == u"|" || p == u"~") {
                    notOracle(QStringLiteral("ORA-00911: the operator %1 (SQLite only)").arg(p));
                } else if (p == u"[" || p == u"]" || p == u"`") {
                    notOracle(QStringLiteral("ORA-00911: identifiers in %1 (SQLite only; Oracle quotes names with \")")
                                  .arg(p));
                } else if (p == u"?" || p == u"@" || p == u"$") {
                    notOracle(QStringLiteral("ORA-00911: the parameter mark %1 (SQLite only; write :name)").arg(p));
                }
                continue;
            }
            // A word behind a dot is a qualified name, so a column such as t.date is not mistaken
            // for a function or keyword.
            if (k != TokenKind::Word || isPunct(prevSig(i), u"."))
                continue;
            if (isWord(i, "ROWNUM"))
                unsupported(QStringLiteral("ROWNUM"));
            for (const char *kw : kSqliteOnlyKeywords) {
                if (isWord(i, kw))
                    unsupported(QStringLiteral("%1 (SQLite only)").arg(QLatin1String(kw)));
            }
            const int next = nextSig(i + 1);
            // CHAR(10) after AS is a type, not SQLite's function.
            if (isPunct(next, u"(") && !isWord(prevSig(i), "AS")) {
                for (const char *f : kSqliteOnlyFunctions) {
                    if (isWord(i, f))
                        unsupported(QStringLiteral("the function %1 (SQLite only)").arg(QLatin1String(f)));
                }
                if (isWord(i, "CAST"))
                    checkCast(next);
                // MAX(a, b) has one comma of its own and is refused; MAX(NVL(a, 0)) has none, as
                // its comma lies one level deeper, and passes as an aggregate.
                if ((isWord(i, "MAX") || isWord(i, "MIN")) && topLevelCommas(next) > 0)
                    notOracle(QStringLiteral("ORA-00909: %1 with several arguments (SQLite only; write %2)")
                                  .arg(text(i).toString().toUpper(),
                                       isWord(i, "MAX") ? QStringLiteral("GREATEST") : QStringLiteral("LEAST")));
            }
            // An optional NOT is stepped over, then the next word must be one that may follow IS:
            // x IS NOT NULL passes, x IS 5 is refused.
            if (isWord(i, "IS")) {
                int v = next;
                if (isWord(v, "NOT"))
                    v = nextSig(v + 1);
                if (!isWord(v, "NULL") && !isWord(v, "NAN") && !isWord(v, "INFINITE") && !isWord(v, "EMPTY")
                    && !isWord(v, "OF") && !isWord(v, "A") && !isWord(v, "JSON"))
                    notOracle(QStringLiteral("ORA-00908: IS used as a comparison (SQLite only; Oracle writes "
                                             "IS [NOT] NULL and compares with =)"));
            }
            if (isWord(i, "SELECT"))
                checkHasFrom(i);
            static const char *const clauses[] = {"SELECT", "FROM", "WHERE", "GROUP", "HAVING", "ORDER",
                                                  "CONNECT", "START", "UNION", "INTERSECT", "MINUS", "EXCEPT",
                                                  "ON", "USING", "SET", "VALUES", "INTO", "WITH"};
            // Only FROM matters to the AS check below; the other words are listed because they end
            // a FROM on the same level.
            for (const char *c : clauses)
                if (isWord(i, c))
                    clause.back() = QLatin1String(c);
            // An ON before it has ended the FROM clause, but a table follows again: in FROM t JOIN
            // u ON t.a = u.a JOIN v AS w, this is what gets AS w refused.
            if (isWord(i, "JOIN"))
                clause.back() = QStringLiteral("FROM");
            if (isWord(i, "AS") && clause.back() == QLatin1String("FROM"))
                notOracle(QStringLiteral("ORA-00933: AS before a table alias (Oracle writes FROM table alias)"));
        }
    }

private:
    bool adjacent(int i, int j) const
    {
        return toks[size_t(i)].pos + toks[size_t(i)].len == toks[size_t(j)].pos;
    }

    // Counts from the opening parenthesis itself, which brings depth to 1, so only commas between
    // the call's own arguments are counted.
    int topLevelCommas(int open) const
    {
        const int close = closing(open);
        int depth = 0, commas = 0;
        for (int k = open; k >= 0 && k < close; ++k) {
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")"))
                --depth;
            else if (depth == 1 && isPunct(k, u","))
                ++commas;
        }
        return commas;
    }

    // CAST(expr AS type): the type must be one of Oracle's.
    void checkCast(int open) const
    {
        const int close = closing(open);
        int depth = 0;
        // Only the AS at depth 1 belongs to this CAST. In CAST(CAST(a AS TEXT) AS NUMBER) the
        // outer call sees NUMBER and passes; the main walk then reaches the inner CAST and refuses
        // TEXT.
        for (int k = open; k >= 0 && k < close; ++k) {
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")"))
                --depth;
            else if (depth == 1 && isWord(k, "AS")) {
                // Only the first word of the type is compared, so a length such as (10) or a
                // second word as in DOUBLE PRECISION plays no part.
                const int type = nextSig(k + 1);
                if (type < close && kind(type) == TokenKind::Word && !inList(text(type), kOracleTypes))
                    notOracle(QStringLiteral("ORA-00902: invalid datatype %1 in CAST (not an Oracle type)")
                                  .arg(text(type).toString().toUpper()));
            }
        }
    }

    // Oracle's SELECT always has FROM (FROM DUAL for a single row).
    void checkHasFrom(int select) const
    {
        // Depth is relative to this SELECT, so a FROM inside parentheses does not count for it:
        // neither that of a subquery in the select list nor that of EXTRACT(DAY FROM d).
        int depth = 0;
        for (int k = select + 1; k < int(toks.size()); ++k) {
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")") && --depth < 0)
                break;
            else if (depth == 0 && (isWord(k, "UNION") || isWord(k, "INTERSECT") || isWord(k, "MINUS")
                                    || isWord(k, "EXCEPT") || isPunct(k, u";")))
                break;
            else if (depth == 0 && isWord(k, "FROM"))
                return;
        }
        // Reached when the tokens run out, or when a set operator, a semicolon or the parenthesis
        // that closes this subquery comes before any FROM. SELECT 1 UNION SELECT 2 FROM DUAL fails
        // at its first SELECT.
        notOracle(QStringLiteral("ORA-00923: FROM keyword not found where expected (write FROM DUAL)"));
    }
};

} // namespace

void unsupported(const QString &what)
{
    throw DatabaseError(QStringLiteral("Unsupported by the embedded server: %1").arg(what));
}

void notOracle(const QString &what)
{
    throw DatabaseError(QStringLiteral("Not Oracle SQL: %1").arg(what));
}

// Returns normally when nothing is refused, and otherwise throws a DatabaseError; the caller's
// tokens stay as they were.
void refuseNonOracle(const OracleTokens &statement)
{
    Refusals(statement).checkSupported();
}

} // namespace romaneio::data::detail
