/*
 * Cuts SQL text into tokens in one pass from left to right, each a position and length in the
 * caller's text. Every branch moves past what it takes, so the tokens lie end to end and cover the
 * whole text, blanks and comments included. The parameter scan is built on this and lexes the
 * inside of comments once more.
 */
#include "sql_lexer.h"

#include <QStringList>

namespace romaneio::data::detail {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    // Digits, "$" and "#" continue a name but cannot start one, so V$SESSION is a single word.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

bool isParamChar(QChar c)
{
    // Narrower than a name: ":a$b" gives the parameter :a, then "$" and the word b.
    return c.isLetterOrNumber() || c == u'_';
}

// Scans a quoted run starting at `i` (on the opening quote); a doubled quote
// stays inside. Returns the index after the closing quote, or the end.
int skipQuoted(QStringView s, int i, QChar quote)
{
    const int n = int(s.size());
    ++i;
    while (i < n) {
        if (s[i] == quote) {
            // Stepping over both quotes keeps 'a''b' one literal of six characters instead of two
            // literals.
            if (i + 1 < n && s[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // With no closing quote the run takes the rest of the text.
    return n;
}

} // namespace

std::vector<Token> tokenize(QStringView s)
{
    std::vector<Token> out;
    out.reserve(size_t(s.size() / 3 + 4));
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        // At the last character this is a NUL, so the two-character tests fail without reading
        // past the end.
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        const int start = i;
        TokenKind kind;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            kind = TokenKind::Space;
        } else if (c == u'-' && next == u'-') {
            // The line break stays outside the comment and starts the next token, a blank.
            while (i < n && s[i] != u'\n' && s[i] != u'\r')
                ++i;
            kind = TokenKind::LineComment;
        } else if (c == u'/' && next == u'*') {
            const int end = int(s.indexOf(u"*/", i + 2));
            i = end < 0 ? n : end + 2;
            kind = TokenKind::BlockComment;
        } else if (c == u'\'') {
            i = skipQuoted(s, i, c);
            kind = TokenKind::String;
        } else if (c == u'"') {
            i = skipQuoted(s, i, c);
            kind = TokenKind::QuotedIdent;
        } else if (isNameStart(c)) {
            while (i < n && isNameChar(s[i]))
                ++i;
            kind = TokenKind::Word;
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            // The exponent is taken only if a digit follows: "1e-5" is one number, but "2e" is the
            // number 2 and the word e.
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                int j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            // A number also ends at a letter, so "12abc" becomes 12 and the word abc.
            kind = TokenKind::Number;
        } else if (c == u':' && next == u':') {
            // Both colons go together, so in "::x" the x is a plain word and declares no
            // parameter.
            i += 2;
            kind = TokenKind::DoubleColon;
        } else if (c == u':' && isParamChar(next)) {
            ++i;
            while (i < n && isParamChar(s[i]))
                ++i;
            kind = TokenKind::Param;
        } else {
            static const char16_t *pairs[] = {u"||", u"<=", u">=", u"<>", u"!=", u":=", u"=>", u"^="};
            // One character is the default; a match in the list makes it two, so ":=" stays whole.
            i += 1;
            for (const char16_t *p : pairs) {
                if (c == QChar(p[0]) && next == QChar(p[1])) {
                    i = start + 2;
                    break;
                }
            }
            kind = TokenKind::Punct;
        }
        out.push_back(Token{kind, start, i - start});
    }
    return out;
}

namespace {

void collectParams(QStringView s, QStringList &names)
{
    for (const Token &t : tokenize(s)) {
        if (t.kind == TokenKind::Param) {
            const QString name = s.mid(t.pos + 1, t.len - 1).toString();
            bool seen = false;
            for (const QString &known : names) {
                // The first spelling is kept: :Id followed by :ID lists Id alone.
                if (known.compare(name, Qt::CaseInsensitive) == 0) {
                    seen = true;
                    break;
                }
            }
            if (!seen)
                names.append(name);
        } else if (t.kind == TokenKind::BlockComment || t.kind == TokenKind::LineComment) {
            // A comment still declares its parameters (a section switched off
            // doubles its colons for exactly that reason); quotes inside it
            // hide them as they do in code.
            const int open = 2;
            int len = t.len - open;
            if (t.kind == TokenKind::BlockComment && len >= 2 && s.mid(t.pos + t.len - 2, 2) == u"*/")
                len -= 2;
            collectParams(s.mid(t.pos + open, len), names);
        }
    }
}

} // namespace

QStringList declaredParams(QStringView sql)
{
    QStringList names;
    collectParams(sql, names);
    return names;
}

} // namespace romaneio::data::detail
