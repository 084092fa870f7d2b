#pragma once
// One statement's tokens as both passes over it walk them, the refusals
// (oracle_refusals.h) and the rewrite (oracle_rewrite.h): comments turned
// into blanks, looked at by index. A view, so the refusals read the tokens
// the rewrite made without a copy; apart so that both read them through the
// same few lookups.

#include "sql_lexer.h"

#include <QStringView>

#include <cstddef>
#include <vector>

namespace romaneio::data::detail {

// The tokens of `sql` as the passes walk them: a comment is a blank of no
// length, so that it still separates the tokens around it.
inline std::vector<Token> codeTokens(QStringView sql)
{
    std::vector<Token> toks;
    for (const Token &t : tokenize(sql)) {
        if (t.kind == TokenKind::LineComment || t.kind == TokenKind::BlockComment)
            toks.push_back(Token{TokenKind::Space, t.pos, 0});   // a comment separates like a blank
        else
            toks.push_back(t);
    }
    return toks;
}

template <std::size_t N>
bool inList(QStringView word, const char *const (&list)[N])
{
    for (const char *k : list)
        if (word.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// `sql` and its codeTokens, both outliving the view.
class OracleTokens
{
public:
    OracleTokens(QStringView sql, const std::vector<Token> &tokens) : s(sql), toks(tokens) {}

protected:
    QStringView s;
    const std::vector<Token> &toks;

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

    // Index of the ")" that closes the "(" at i, or -1.
    int closing(int i) const
    {
        int depth = 0;
        for (int k = i; k < int(toks.size()); ++k) {
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")") && --depth == 0)
                return k;
        }
        return -1;
    }
};

} // namespace romaneio::data::detail
