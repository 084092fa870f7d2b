#include "oracle_rewrite.h"

#include "oracle_refusals.h"
#include "oracle_tokens.h"
#include "romaneio/data/database.h"
#include "romaneio/server/embedded_server.h"
#include "sql_lexer.h"

#include <QStringList>

namespace romaneio::data::detail {

namespace {

// Words that never begin an operand of an expression.
const char *const kKeywords[] = {
    "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IS", "IN", "BETWEEN", "LIKE", "ESCAPE", "EXISTS", "AS",
    "ON", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL", "USING", "GROUP", "BY",
    "ORDER", "HAVING", "UNION", "ALL", "DISTINCT", "UNIQUE", "INTERSECT", "MINUS", "EXCEPT", "ASC", "DESC",
    "NULLS", "WHEN", "THEN", "ELSE", "END", "OVER", "PARTITION", "WITH", "INSERT", "INTO", "VALUES",
    "UPDATE", "SET", "DELETE", "MERGE", "PRIOR", "START", "CONNECT", "ROWS", "RANGE", "PRECEDING",
    "FOLLOWING", "UNBOUNDED", "FOR", "OF", "NOWAIT", "ANY", "SOME", "EXPLAIN", "QUERY", "PLAN", "BEGIN",
    "LEADING", "TRAILING", "BOTH", "WITHIN", "KEEP"};

// Functions whose result is a date, for date arithmetic and concatenation.
const char *const kDateFunctions[] = {"TO_DATE", "SYSDATE", "ADD_MONTHS", "LAST_DAY"};

// An operand of an arithmetic expression: tokens [b, e), and whether it
// yields a date (so + and - on it round to whole seconds).
struct Operand
{
    int b;
    int e;
    bool date = false;
};

class Rewriter : private OracleTokens
{
public:
    Rewriter(QStringView sql, const std::vector<Token> &tokens, const RewriteContext &context)
        : OracleTokens(sql, tokens), ctx(context)
    {
    }

    SqlitePlan run()
    {
        SqlitePlan plan;
        int b = nextSig(0);
        int e = int(toks.size());
        if (b >= e)
            throw DatabaseError(QStringLiteral("Empty SQL statement"));
        // Schema changes are the embedded server's own business (its DDL,
        // test fixtures); they go through as written.
        if (isWord(b, "CREATE") || isWord(b, "DROP") || isWord(b, "ALTER")) {
            SqliteStatement st;
            st.sql = s.toString();
            plan.statements.push_back(std::move(st));
            return plan;
        }
        refuseNonOracle(*this);
        if (isWord(b, "DECLARE"))
            unsupported(QStringLiteral("DECLARE sections in PL/SQL blocks"));
        if (isWord(b, "BEGIN")) {
            plan.block = true;
            runBlock(b, e, plan);
            return plan;
        }
        // Oracle runs one statement at a time, and only a PL/SQL block
        // ends with ";".
        int last = prevSig(e);
        if (last >= 0 && isPunct(last, u";"))
            notOracle(QStringLiteral("ORA-00911: invalid character: a statement ends without \";\" "
                                     "(only a BEGIN ... END; block ends with one)"));
        plan.statements.push_back(statement(b, e));
        return plan;
    }

private:
    const RewriteContext &ctx;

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

    // Copies tokens [b, e) into st.sql with the rewrites applied: Oracle's
    // arithmetic and concatenation become the server's functions, '' becomes
    // NULL, parameters become numbered placeholders, server objects calls.
    void copyTokens(int b, int e, SqliteStatement &st)
    {
        emitRange(b, e, st);
    }

    bool isArithmeticOp(int i) const
    {
        if (kind(i) != TokenKind::Punct)
            return false;
        const QStringView p = text(i);
        return p == u"+" || p == u"-" || p == u"*" || p == u"/" || p == u"||";
    }

    bool isNullLiteral(int i) const
    {
        return i >= 0 && (isWord(i, "NULL") || (kind(i) == TokenKind::String && text(i) == u"''"));
    }

    bool isKeyword(int i) const { return kind(i) == TokenKind::Word && inList(text(i), kKeywords); }

    bool startsOperand(int i, int e) const
    {
        if (i >= e)
            return false;
        switch (kind(i)) {
        case TokenKind::String:
        case TokenKind::Number:
        case TokenKind::Param:
        case TokenKind::QuotedIdent: return true;
        case TokenKind::Word: return !isKeyword(i) || isWord(i, "CASE");
        case TokenKind::Punct:
            if (isPunct(i, u"("))
                return true;
            if (isPunct(i, u"-") || isPunct(i, u"+"))
                return startsOperand(nextSig(i + 1), e);
            return false;
        default: return false;
        }
    }

    // The operand starting at i: a signed primary, a parenthesis, CASE ...
    // END, or a dotted name with its call and analytic clause.
    Operand operandAt(int i, int e) const
    {
        Operand o{i, i + 1};
        if (isPunct(i, u"-") || isPunct(i, u"+")) {
            const Operand inner = operandAt(nextSig(i + 1), e);
            return Operand{i, inner.e, false};
        }
        if (isPunct(i, u"(")) {
            const int close = closing(i);
            o.e = close < 0 ? e : close + 1;
            return o;
        }
        if (isWord(i, "CASE")) {
            int depth = 0;
            for (int k = i; k < e; ++k) {
                if (isWord(k, "CASE"))
                    ++depth;
                else if (isWord(k, "END") && --depth == 0) {
                    o.e = k + 1;
                    return o;
                }
            }
            o.e = e;
            return o;
        }
        if (kind(i) != TokenKind::Word && kind(i) != TokenKind::QuotedIdent)
            return o;
        int k = i + 1;
        while (k + 1 < e && isPunct(k, u".")
               && (kind(k + 1) == TokenKind::Word || kind(k + 1) == TokenKind::QuotedIdent))
            k += 2;
        o.e = k;
        const QStringView last = text(k - 1);
        int next = nextSig(k);
        if (next < e && isPunct(next, u"(")) {
            const int close = closing(next);
            o.e = close < 0 ? e : close + 1;
            o.date = inList(last, kDateFunctions) || (kind(i) == TokenKind::Word && k == i + 1
                                                      && (isWord(i, "TRUNC") || isWord(i, "ROUND"))
                                                      && dateArgument(next, close));
            // An analytic or ordered aggregate keeps its clause.
            for (;;) {
                next = nextSig(o.e);
                if (next < e && (isWord(next, "OVER") || isWord(next, "KEEP"))) {
                    const int open = nextSig(next + 1);
                    if (isPunct(open, u"(")) {
                        const int c = closing(open);
                        o.e = c < 0 ? e : c + 1;
                        continue;
                    }
                }
                break;
            }
            return o;
        }
        o.date = (kind(k - 1) == TokenKind::Word && (inList(last, kDateFunctions) ||
                                                     (ctx.isDateColumn && ctx.isDateColumn(last.toString().toUpper()))));
        return o;
    }

    // TRUNC(d [, 'fmt']) and ROUND(d [, 'fmt']) give a date when d is one or
    // the format is a text.
    bool dateArgument(int open, int close) const
    {
        const int first = nextSig(open + 1);
        if (first < close && startsOperand(first, close) && operandAt(first, close).date)
            return true;
        int depth = 0;
        for (int k = open; k < close; ++k) {
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")"))
                --depth;
            else if (depth == 1 && isPunct(k, u",")) {
                const int fmt = nextSig(k + 1);
                return fmt < close && kind(fmt) == TokenKind::String;
            }
        }
        return false;
    }

    void emitRange(int b, int e, SqliteStatement &st)
    {
        int i = b;
        while (i < e) {
            if (kind(i) == TokenKind::Space) {
                emitToken(i, st);
                ++i;
                continue;
            }
            if (startsOperand(i, e)) {
                i = emitExpression(i, e, st);
                continue;
            }
            if (isWord(i, "MINUS"))
                st.sql += QStringLiteral("EXCEPT");
            else
                emitToken(i, st);
            ++i;
        }
    }

    // An arithmetic expression starting at operand i: operands joined by
    // + - * / ||. Returns the index after it.
    int emitExpression(int i, int e, SqliteStatement &st)
    {
        std::vector<Operand> operands{operandAt(i, e)};
        std::vector<QString> ops;
        for (;;) {
            const int op = nextSig(operands.back().e);
            if (op >= e || !isArithmeticOp(op))
                break;
            const int next = nextSig(op + 1);
            if (!startsOperand(next, e))
                break;
            ops.push_back(text(op).toString());
            operands.push_back(operandAt(next, e));
        }
        if (ops.empty()) {
            const Operand &only = operands.front();
            if (emitComparedText(only, st))
                return only.e;
            emitOperand(only, st);
            return only.e;
        }
        // Oracle's precedence: * and / before + - and ||, which share one
        // level; left to right within a level.
        struct Term
        {
            QString sql;
            bool date = false;
        };
        auto operandSql = [&](size_t k) {
            SqliteStatement tmp;
            tmp.binds = std::move(st.binds);
            emitOperand(operands[k], tmp);
            st.binds = std::move(tmp.binds);
            return Term{tmp.sql, operands[k].date};
        };
        std::vector<Term> terms{operandSql(0)};
        std::vector<QString> additive;
        for (size_t k = 0; k < ops.size(); ++k) {
            Term next = operandSql(k + 1);
            if (ops[k] == QLatin1String("*") || ops[k] == QLatin1String("/")) {
                Term &t = terms.back();
                t.sql = QStringLiteral("ROMANEIO__%1(%2, %3)")
                            .arg(ops[k] == QLatin1String("*") ? QStringLiteral("MUL") : QStringLiteral("DIV"), t.sql,
                                 next.sql);
                t.date = false;
            } else {
                additive.push_back(ops[k]);
                terms.push_back(std::move(next));
            }
        }
        // Left to right: a date operand of + or - makes a date rounded to
        // whole seconds (a date minus a date is a number of days); a date
        // operand of || is written in the session's date format.
        auto asText = [](const QString &sql, bool date) {
            return date ? QStringLiteral("ROMANEIO__DATE_TEXT(%1)").arg(sql) : sql;
        };
        QString acc = terms[0].sql;
        bool accDate = terms[0].date;
        bool accIsConcat = false;
        for (size_t k = 0; k < additive.size(); ++k) {
            const Term &t = terms[k + 1];
            if (additive[k] == QLatin1String("||")) {
                if (accIsConcat) {
                    acc.chop(1);
                    acc += QStringLiteral(", ") + asText(t.sql, t.date) + QLatin1Char(')');
                } else {
                    acc = QStringLiteral("ROMANEIO__CONCAT(%1, %2)").arg(asText(acc, accDate), asText(t.sql, t.date));
                }
                accIsConcat = true;
                accDate = false;
            } else {
                const bool minus = additive[k] == QLatin1String("-");
                acc = QStringLiteral("ROMANEIO__%1(%2, %3)")
                          .arg(minus ? QStringLiteral("SUB") : QStringLiteral("ADD"), acc, t.sql);
                if (accDate || t.date)
                    acc = QStringLiteral("ROMANEIO__SECONDS(%1)").arg(acc);
                accDate = (accDate || t.date) && !(minus && accDate && t.date);
                accIsConcat = false;
            }
        }
        st.sql += acc;
        return operands.back().e;
    }

    bool isComparison(int i) const
    {
        if (i < 0 || i >= int(toks.size()) || kind(i) != TokenKind::Punct)
            return false;
        const QStringView p = text(i);
        return p == u"=" || p == u"<>" || p == u"!=" || p == u"^=" || p == u"<" || p == u">" || p == u"<="
               || p == u">=";
    }

    // A column (a dotted name) or a number standing alone on one side of a
    // comparison: tokens [b, e), or b = -1. `from` is the side's last token
    // (backwards) or its first (forwards). A side with an operator, a call
    // or a server object is left alone: its type is not the column's.
    Operand plainSide(int from, bool backwards) const
    {
        const Operand none{-1, -1};
        if (from < 0 || from >= int(toks.size()))
            return none;
        const auto plainWord = [&](int k) {
            return kind(k) == TokenKind::QuotedIdent
                   || (kind(k) == TokenKind::Word && !isKeyword(k) && !isWord(k, "NULL") && !isWord(k, "SYSDATE")
                       && !isWord(k, "USER") && !isWord(k, "LEVEL"));
        };
        int b = from, e = from + 1;
        if (kind(from) != TokenKind::Number) {
            if (!plainWord(from))
                return none;
            if (backwards) {
                while (isPunct(b - 1, u".") && b - 2 >= 0 && plainWord(b - 2))
                    b -= 2;
            } else {
                while (isPunct(e, u".") && e + 1 < int(toks.size()) && plainWord(e + 1))
                    e += 2;
            }
            QStringList parts;
            for (int k = b; k < e; k += 2)
                parts << text(k).toString();
            if (parts.size() >= 2 && ctx.isFunction(server::functionNameFor(parts)))
                return none;
        }
        const int before = prevSig(b);
        const int after = nextSig(e);
        if (before >= 0 && (isArithmeticOp(before) || isPunct(before, u".")))
            return none;
        if (after < int(toks.size()) && (isArithmeticOp(after) || isPunct(after, u"(") || isPunct(after, u".")))
            return none;
        return Operand{b, e};
    }

    // 'text' compared with a column or a number: the server turns the text
    // into a number when the other side holds one (ORA-01722 when it is no
    // number), as Oracle's implicit conversion does; SQLite would compare
    // text with number and quietly find nothing. An assignment of UPDATE ...
    // SET is no comparison.
    bool emitComparedText(const Operand &o, SqliteStatement &st)
    {
        if (o.e != o.b + 1 || kind(o.b) != TokenKind::String || text(o.b) == u"''")
            return false;
        Operand other{-1, -1};
        const int before = prevSig(o.b);
        const int after = nextSig(o.e);
        if (isComparison(before)) {
            other = plainSide(prevSig(before), true);
            const int lead = other.b >= 0 ? prevSig(other.b) : -1;
            if (isWord(lead, "SET") || isPunct(lead, u","))
                other = Operand{-1, -1};
        } else if (isComparison(after)) {
            other = plainSide(nextSig(after + 1), false);
        }
        if (other.b < 0)
            return false;
        st.sql += QStringLiteral("ROMANEIO__COMPARED_TEXT(");
        for (int k = other.b; k < other.e; ++k)
            st.sql += text(k);
        st.sql += QStringLiteral(", ");
        st.sql += text(o.b);
        st.sql += QLatin1Char(')');
        return true;
    }

    // The argument `index` (from 0) of the call whose "(" is at `open`,
    // when it is one token: its index, or -1.
    int singleTokenArgument(int open, int index) const
    {
        const int close = closing(open);
        if (close < 0)
            return -1;
        int depth = 0, arg = 0, found = -1, count = 0;
        for (int k = open + 1; k < close; ++k) {
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")"))
                --depth;
            if (depth == 0 && isPunct(k, u",")) {
                ++arg;
                continue;
            }
            if (arg == index && kind(k) != TokenKind::Space) {
                found = k;
                ++count;
            }
        }
        return count == 1 ? found : -1;
    }

    // CASE ... END: Oracle wants every result of one type family and refuses
    // a mix at parse time; where the results are literals the mix shows in
    // the text (ORA-00932), where SQLite would answer with either type.
    void checkCaseResults(int caseAt, int end) const
    {
        int depth = 0;
        TokenKind first = TokenKind::Space;
        for (int k = caseAt + 1; k < end; ++k) {
            if (isPunct(k, u"(") || isWord(k, "CASE"))
                ++depth;
            else if (isPunct(k, u")") || isWord(k, "END"))
                --depth;
            if (depth != 0 || !(isWord(k, "THEN") || isWord(k, "ELSE")))
                continue;
            const int v = nextSig(k + 1);
            const int next = nextSig(v + 1);
            if (v >= end || !(kind(v) == TokenKind::String || kind(v) == TokenKind::Number)
                || !(isWord(next, "WHEN") || isWord(next, "ELSE") || isWord(next, "END")))
                continue;
            if (first == TokenKind::Space)
                first = kind(v);
            else if (kind(v) != first)
                notOracle(QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2 (the results of "
                                         "one CASE must be of one type)")
                              .arg(first == TokenKind::Number ? QStringLiteral("NUMBER") : QStringLiteral("CHAR"),
                                   first == TokenKind::Number ? QStringLiteral("CHAR") : QStringLiteral("NUMBER")));
        }
    }

    void emitOperand(const Operand &o, SqliteStatement &st)
    {
        const int i = o.b;
        if (isPunct(i, u"-") || isPunct(i, u"+")) {
            st.sql += text(i);
            const int inner = nextSig(i + 1);
            for (int k = i + 1; k < inner; ++k)
                emitToken(k, st);
            emitOperand(Operand{inner, o.e}, st);
            return;
        }
        if (isPunct(i, u"(") || isWord(i, "CASE")) {
            const bool paren = isPunct(i, u"(");
            if (!paren)
                checkCaseResults(i, o.e);
            const int last = o.e - 1;
            const bool closed = paren ? isPunct(last, u")") : isWord(last, "END");
            emitToken(i, st);
            emitRange(i + 1, closed ? last : o.e, st);
            if (closed)
                emitToken(last, st);
            return;
        }
        if (kind(i) == TokenKind::Word) {
            emitName(o, st);
            return;
        }
        for (int k = o.b; k < o.e; ++k)
            emitToken(k, st);
    }

    // A dotted name, maybe called, maybe with OVER (...).
    void emitName(const Operand &o, SqliteStatement &st)
    {
        const int i = o.b;
        QStringList parts;
        const int after = chain(i, parts);
        bool called = false;
        const int open = nextSig(after);
        if (open < o.e && isPunct(open, u"("))
            called = true;
        if (parts.size() >= 2) {
            const QString name = server::functionNameFor(parts);
            if (ctx.isFunction(name)) {
                st.sql += name;
                if (!called)
                    st.sql += QStringLiteral("()");
            } else {
                for (int k = i; k < after; ++k)
                    emitToken(k, st);
            }
        } else if (called && isWord(i, "DECODE") && isNullLiteral(singleTokenArgument(open, 2))) {
            // Oracle makes DECODE's result VARCHAR2 when its first result is
            // NULL; only the text shows that NULL was written there.
            st.sql += QStringLiteral("ROMANEIO__DECODE_TEXT");
        } else if (called && isWord(i, "TO_CHAR") && dateAlone(open)) {
            // TO_CHAR(date) writes the session's date format, as an implicit
            // conversion does.
            st.sql += QStringLiteral("ROMANEIO__DATE_TEXT");
        } else {
            st.sql += text(i);
            if ((isWord(i, "SYSDATE") || isWord(i, "USER")) && !called)
                st.sql += QStringLiteral("()");
        }
        int k = after;
        if (k < o.e && !(called && parts.size() == 1 && isWord(i, "TRIM") && emitTrimFrom(open, st, &k))) {
            // The rest: the arguments and any analytic clause, each
            // parenthesis rewritten inside.
            while (k < o.e) {
                if (isPunct(k, u"(")) {
                    const int close = closing(k);
                    const int end = close < 0 || close >= o.e ? o.e : close;
                    emitToken(k, st);
                    emitRange(k + 1, end, st);
                    if (end < o.e)
                        emitToken(end, st);
                    k = end + 1;
                } else {
                    emitToken(k, st);
                    ++k;
                }
            }
        }
        for (; k < o.e; ++k)
            emitToken(k, st);
    }

    // True when the parenthesis at `open` holds one operand, a date.
    bool dateAlone(int open) const
    {
        const int close = closing(open);
        const int first = nextSig(open + 1);
        if (close < 0 || !startsOperand(first, close))
            return false;
        const Operand a = operandAt(first, close);
        return a.date && nextSig(a.e) == close;
    }

    // TRIM([LEADING|TRAILING|BOTH] [c] FROM s) becomes ROMANEIO__TRIM(ends,
    // c, s); *next is set past the closing parenthesis. False for TRIM(s).
    bool emitTrimFrom(int open, SqliteStatement &st, int *next)
    {
        const int close = closing(open);
        if (close < 0)
            return false;
        int from = -1, depth = 0;
        for (int k = open; k < close; ++k) {
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")"))
                --depth;
            else if (depth == 1 && isWord(k, "FROM"))
                from = k;
        }
        if (from < 0)
            return false;
        int k = nextSig(open + 1);
        QString ends = QStringLiteral("'B'");
        if (isWord(k, "LEADING") || isWord(k, "TRAILING") || isWord(k, "BOTH")) {
            ends = QStringLiteral("'%1'").arg(text(k).at(0).toUpper());
            k = nextSig(k + 1);
        }
        // Drop the "TRIM" already written: the call is the server's.
        st.sql.chop(4);
        st.sql += QStringLiteral("ROMANEIO__TRIM(") + ends + QStringLiteral(", ");
        if (k < from)
            emitRange(k, from, st);
        else
            st.sql += QStringLiteral("' '");
        st.sql += QStringLiteral(", ");
        emitRange(nextSig(from + 1), close, st);
        st.sql += QLatin1Char(')');
        *next = close + 1;
        return true;
    }

    void emitToken(int i, SqliteStatement &st)
    {
        QString &out = st.sql;
        switch (kind(i)) {
        case TokenKind::Space: out += toks[size_t(i)].len ? text(i) : QStringView(u" "); break;
        case TokenKind::Param:
            st.binds.push_back(BindSource{paramOf(i), {}});
            // Numbered, so that a parameter standing alone in a select list
            // names its column after its own position ("?3").
            out += QLatin1Char('?') + QString::number(st.binds.size());
            break;
        case TokenKind::DoubleColon: out += QLatin1Char(':'); break;
        case TokenKind::Punct:
            // Oracle's other way to write "not equal", which SQLite lacks.
            out += text(i) == u"^=" ? QStringView(u"<>") : text(i);
            break;
        case TokenKind::String:
            // Oracle's empty text is NULL.
            if (text(i) == u"''")
                out += QStringLiteral("NULL");
            else
                out += text(i);
            break;
        default: out += text(i); break;
        }
    }
};

} // namespace

SqlitePlan rewriteForSqlite(QStringView sql, const RewriteContext &context)
{
    const std::vector<Token> tokens = codeTokens(sql);
    return Rewriter(sql, tokens, context).run();
}

} // namespace romaneio::data::detail
