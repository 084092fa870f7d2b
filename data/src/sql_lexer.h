#pragma once
// A lexer for the Oracle SQL the library writes. It knows string literals,
// quoted identifiers and both comment kinds, so that parameters, rewrites and
// statement splitting never look inside text that is not code.

#include <QString>
#include <QStringView>
#include <vector>

namespace romaneio::data::detail {

enum class TokenKind {
    Space,
    LineComment,   // -- up to the end of the line
    BlockComment,  // /* ... */ (an unterminated one runs to the end)
    String,        // '...' with '' inside
    QuotedIdent,   // "..." with "" inside
    Word,          // identifier or keyword
    Number,
    Param,         // :name (name: letters, digits, underscore)
    DoubleColon,   // ::, one literal colon
    Punct          // operators and punctuation, one token each
};

struct Token
{
    TokenKind kind;
    int pos;
    int len;
};

std::vector<Token> tokenize(QStringView sql);

inline bool isCode(TokenKind k)
{
    return k != TokenKind::Space && k != TokenKind::LineComment && k != TokenKind::BlockComment;
}

// The parameter names that `sql` declares, in order of first occurrence,
// each once (compared without regard to case). Names inside comments count,
// names inside quotes and after "::" do not.
QStringList declaredParams(QStringView sql);

} // namespace romaneio::data::detail
