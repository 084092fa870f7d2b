#include "oracle_rewrite.h"

#include "romaneio/data/database.h"
#include "romaneio/server/embedded_server.h"
#include "sql_lexer.h"

#include <QStringList>

namespace romaneio::data::detail {

namespace {

// Functions and keywords that SQLite knows and Oracle does not: a statement
// using them would run here and fail at a plant, so they are refused here too.
const char *const kSqliteOnlyFunctions[] = {
    "IFNULL", "STRFTIME", "DATETIME", "JULIANDAY", "UNIXEPOCH", "TIME", "DATE", "GROUP_CONCAT",
    "PRINTF", "FORMAT", "TYPEOF", "RANDOM", "RANDOMBLOB", "IIF", "ZEROBLOB", "HEX", "UNHEX",
    "QUOTE", "CHANGES", "TOTAL_CHANGES", "LAST_INSERT_ROWID", "TOTAL", "LIKELIHOOD", "UNLIKELY",
    "LIKELY", "SQLITE_VERSION", "SQLITE_SOURCE_ID", "SUBSTRING", "UNICODE", "OCTET_LENGTH",
    "JSON", "JSON_EXTRACT", "JSON_OBJECT", "JSON_ARRAY"};
const char *const kSqliteOnlyKeywords[] = {"LIMIT", "GLOB", "PRAGMA"};

[[noreturn]] void unsupported(const QString &what)
{
    throw DatabaseError(QStringLiteral("Unsupported by the embedded server: %1").arg(what));
}

class Rewriter
{
public:
    Rewriter(QStringView sql, const RewriteContext &context) : s(sql), ctx(context)
    {
        for (const Token &t : tokenize(sql)) {
            if (t.kind == TokenKind::LineComment || t.kind == TokenKind::BlockComment)
                toks.push_back(Token{TokenKind::Space, t.pos, 0});   // a comment separates like a blank
            else
                toks.push_back(t);
        }
    }

    SqlitePlan run()
    {
        checkSupported();
        SqlitePlan plan;
        int b = nextSig(0);
        int e = int(toks.size());
        if (b >= e)
            throw DatabaseError(QStringLiteral("Empty SQL statement"));
        if (isWord(b, "DECLARE"))
            unsupported(QStringLiteral("DECLARE sections in PL/SQL blocks"));
        if (isWord(b, "BEGIN")) {
            plan.block = true;
            runBlock(b, e, plan);
            return plan;
        }
        // One plain statement; a trailing ";" is tolerated.
        int last = prevSig(e);
        if (last >= 0 && isPunct(last, u";"))
            e = last;
        plan.statements.push_back(statement(b, e));
        return plan;
    }

private:
    QStringView s;
    const RewriteContext &ctx;
    std::vector<Token> toks;

    QStringView text(int i) const { return s.mid(toks[size_t(i)].pos, toks[size_t(i)].len); }
    TokenKind kind(int i) const { return toks[size_t(i)].kind; }
    bool isWord(int i, const char *w) const
    {
        return i >= 0 && i < int(toks.size()) && kind(i) == TokenKind::Word
               && text(i).compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isPunct(int i, QStringView p) const
    {
        return i >= 0 && i < int(toks.size()) && kind(i) == TokenKind::Punct && text(i) == p;
    }
    int nextSig(int i) const
    {
        while (i < int(toks.size()) && kind(i) == TokenKind::Space)
            ++i;
        return i;
    }
    // Last significant token before i, or -1.
    int prevSig(int i) const
    {
        --i;
        while (i >= 0 && kind(i) == TokenKind::Space)
            --i;
        return i;
    }

    void checkSupported() const
    {
        const int n = int(toks.size());
        for (int i = 0; i < n; ++i) {
            if (isPunct(i, u"(")) {
                const int p = nextSig(i + 1);
                if (isPunct(p, u"+") && isPunct(nextSig(p + 1), u")"))
                    unsupported(QStringLiteral("the outer-join mark (+); write LEFT JOIN ... ON"));
            }
            if (kind(i) != TokenKind::Word || isPunct(prevSig(i), u"."))
                continue;
            if (isWord(i, "ROWNUM"))
                unsupported(QStringLiteral("ROWNUM"));
            for (const char *k : kSqliteOnlyKeywords) {
                if (isWord(i, k))
                    unsupported(QStringLiteral("%1 (SQLite only)").arg(QLatin1String(k)));
            }
            if (isPunct(nextSig(i + 1), u"(")) {
                for (const char *f : kSqliteOnlyFunctions) {
                    if (isWord(i, f))
                        unsupported(QStringLiteral("the function %1 (SQLite only)").arg(QLatin1String(f)));
                }
            }
        }
    }

    // BEGIN stmt; stmt; ... END;  Each statement is a procedure call or DML.
    void runBlock(int b, int e, SqlitePlan &plan)
    {
        int last = prevSig(e);
        if (last >= 0 && isPunct(last, u";"))
            last = prevSig(last);
        if (!isWord(last, "END"))
            throw DatabaseError(QStringLiteral("PLS-00103: a BEGIN block must close with END;"));
        int pieceStart = b + 1;
        int depth = 0;
        for (int i = b + 1; i <= last; ++i) {
            if (isPunct(i, u"("))
                ++depth;
            else if (isPunct(i, u")"))
                --depth;
            const bool atEnd = i == last;
            if ((depth == 0 && isPunct(i, u";")) || atEnd) {
                const int first = nextSig(pieceStart);
                if (first < i)
                    blockStatement(first, i, plan);
                pieceStart = i + 1;
            }
        }
    }

    void blockStatement(int b, int e, SqlitePlan &plan)
    {
        static const char *const dml[] = {"INSERT", "UPDATE", "DELETE", "MERGE", "SELECT"};
        for (const char *k : dml) {
            if (isWord(b, k)) {
                plan.statements.push_back(statement(b, e));
                return;
            }
        }
        if (isWord(b, "NULL") && nextSig(b + 1) >= e)
            return;
        static const char *const plsql[] = {"IF", "FOR", "LOOP", "WHILE", "BEGIN", "DECLARE", "EXCEPTION",
                                            "RAISE", "RETURN", "COMMIT", "ROLLBACK", "EXECUTE"};
        for (const char *k : plsql) {
            if (isWord(b, k))
                unsupported(QStringLiteral("%1 inside a PL/SQL block").arg(QLatin1String(k)));
        }
        // A procedure call: NAME[.NAME[.NAME]] [ ( arguments ) ]
        if (kind(b) != TokenKind::Word)
            throw DatabaseError(QStringLiteral("PLS-00103: unexpected \"%1\" in a PL/SQL block").arg(text(b)));
        QStringList parts;
        const int after = chain(b, parts);
        const QString name = server::functionNameFor(parts);
        if (!ctx.isFunction(name))
            throw DatabaseError(QStringLiteral("PLS-00201: identifier '%1' must be declared")
                                    .arg(parts.join(QLatin1Char('.')).toUpper()));
        int argsBegin = nextSig(after);
        SqliteStatement st;
        st.sql = QStringLiteral("SELECT ") + name;
        if (argsBegin < e && isPunct(argsBegin, u"(")) {
            int depth = 0;
            int close = -1;
            for (int i = argsBegin; i < e; ++i) {
                if (isPunct(i, u"("))
                    ++depth;
                else if (isPunct(i, u")") && --depth == 0) {
                    close = i;
                    break;
                }
            }
            if (close < 0 || nextSig(close + 1) < e)
                throw DatabaseError(QStringLiteral("PLS-00103: malformed call of %1").arg(parts.join(QLatin1Char('.'))));
            copyTokens(argsBegin, close + 1, st);
        } else if (argsBegin < e) {
            if (isPunct(argsBegin, u":="))
                unsupported(QStringLiteral("assignments inside a PL/SQL block"));
            throw DatabaseError(QStringLiteral("PLS-00103: unexpected \"%1\" after %2")
                                    .arg(text(argsBegin), parts.join(QLatin1Char('.'))));
        } else {
            st.sql += QStringLiteral("()");
        }
        plan.statements.push_back(std::move(st));
    }

    // Collects a dotted name starting at word b; returns the index after it.
    int chain(int b, QStringList &parts) const
    {
        parts.append(text(b).toString());
        int i = b + 1;
        while (i + 1 < int(toks.size()) && isPunct(i, u".")
               && (kind(i + 1) == TokenKind::Word || kind(i + 1) == TokenKind::QuotedIdent)) {
            if (kind(i + 1) == TokenKind::QuotedIdent)
                return b + 1;   // a quoted part is a table or column, never a server object here
            parts.append(text(i + 1).toString());
            i += 2;
        }
        return i;
    }

    SqliteStatement statement(int b, int e)
    {
        SqliteStatement st;
        if (isWord(b, "SET") && isWord(nextSig(b + 1), "ROLE"))
            return setRole(nextSig(b + 1), e);
        if (isWord(b, "DELETE")) {
            const int t = nextSig(b + 1);
            st.sql = text(b).toString();
            if (t < e && !isWord(t, "FROM"))
                st.sql += QStringLiteral(" FROM");
            copyTokens(b + 1, e, st);
            return st;
        }
        copyTokens(b, e, st);
        return st;
    }

    // SET ROLE r IDENTIFIED BY p: the server's role check, the password bound.
    SqliteStatement setRole(int roleKw, int e)
    {
        SqliteStatement st;
        const int role = nextSig(roleKw + 1);
        if (role >= e || (kind(role) != TokenKind::Word && kind(role) != TokenKind::QuotedIdent))
            throw DatabaseError(QStringLiteral("ORA-00922: SET ROLE needs a role name"));
        if (isWord(role, "NONE") || isWord(role, "ALL"))
            unsupported(QStringLiteral("SET ROLE %1").arg(text(role).toString().toUpper()));
        st.binds.push_back(BindSource{-1, identifierValue(role)});
        const int identified = nextSig(role + 1);
        if (identified >= e) {
            st.sql = QStringLiteral("SELECT ROMANEIO__SET_ROLE(?, NULL)");
            return st;
        }
        const int by = nextSig(identified + 1);
        const int pw = nextSig(by + 1);
        if (!isWord(identified, "IDENTIFIED") || !isWord(by, "BY") || pw >= e || nextSig(pw + 1) < e)
            unsupported(QStringLiteral("this form of SET ROLE"));
        st.sql = QStringLiteral("SELECT ROMANEIO__SET_ROLE(?, ?)");
        if (kind(pw) == TokenKind::Param) {
            st.binds.push_back(BindSource{paramOf(pw), {}});
        } else if (kind(pw) == TokenKind::Word || kind(pw) == TokenKind::Number) {
            st.binds.push_back(BindSource{-1, text(pw).toString()});
        } else if (kind(pw) == TokenKind::QuotedIdent) {
            st.binds.push_back(BindSource{-1, unquote(text(pw))});
        } else {
            throw DatabaseError(QStringLiteral("ORA-00988: missing or invalid password(s)"));
        }
        return st;
    }

    QVariant identifierValue(int i) const
    {
        if (kind(i) == TokenKind::QuotedIdent)
            return unquote(text(i));
        return text(i).toString().toUpper();
    }

    static QString unquote(QStringView q)
    {
        const QChar quote = q.front();
        QStringView inner = q.mid(1);
        if (!inner.isEmpty() && inner.back() == quote)
            inner.chop(1);
        QString out = inner.toString();
        out.replace(QString(2, quote), QString(quote));
        return out;
    }

    int paramOf(int i) const
    {
        const QStringView name = text(i).mid(1);
        const int idx = ctx.paramIndex(name);
        if (idx < 0)
            throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
        return idx;
    }

    // Copies tokens [b, e) into st.sql with the token rewrites applied.
    void copyTokens(int b, int e, SqliteStatement &st)
    {
        QString &out = st.sql;
        for (int i = b; i < e; ++i) {
            const TokenKind k = kind(i);
            if (k == TokenKind::Space) {
                out += toks[size_t(i)].len ? text(i) : QStringView(u" ");
            } else if (k == TokenKind::Param) {
                out += QLatin1Char('?');
                st.binds.push_back(BindSource{paramOf(i), {}});
            } else if (k == TokenKind::DoubleColon) {
                out += QLatin1Char(':');
            } else if (k == TokenKind::Word && !isPunct(prevSig(i), u".")) {
                QStringList parts;
                const int after = chain(i, parts);
                if (parts.size() >= 2) {
                    const QString name = server::functionNameFor(parts);
                    if (ctx.isFunction(name)) {
                        out += name;
                        if (!isPunct(nextSig(after), u"("))
                            out += QStringLiteral("()");
                    } else {
                        out += s.mid(toks[size_t(i)].pos, toks[size_t(after - 1)].pos + toks[size_t(after - 1)].len
                                                              - toks[size_t(i)].pos);
                    }
                    i = after - 1;
                    continue;
                }
                out += text(i);
                if ((isWord(i, "SYSDATE") || isWord(i, "USER")) && !isPunct(nextSig(i + 1), u"("))
                    out += QStringLiteral("()");
            } else {
                out += text(i);
            }
        }
    }
};

} // namespace

SqlitePlan rewriteForSqlite(QStringView sql, const RewriteContext &context)
{
    return Rewriter(sql, context).run();
}

} // namespace romaneio::data::detail
