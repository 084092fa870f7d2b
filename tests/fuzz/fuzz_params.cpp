// The parameter parser. Any text: the tokens cover it exactly, one after
// another; every parameter of the code is declared, each name once (without
// regard to case), and nothing is declared
// that the text does not hold after a colon (comments declare theirs too);
// the query's parameter list is that list, and a value set on a name
// survives a new text that still names it.

#include "fuzz_target.h"

#include "romaneio/data/query.h"
#include "sql_lexer.h"

#include <QString>
#include <QStringList>

using namespace romaneio::data;
using romaneio::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const std::vector<detail::Token> tokens = detail::tokenize(sql);
    int at = 0;
    QStringList fromTokens;
    for (const detail::Token &t : tokens) {
        require(t.pos == at && t.len > 0, "tokens do not cover the text one after another");
        at += t.len;
        if (t.kind == detail::TokenKind::Param) {
            const QString name = sql.mid(t.pos + 1, t.len - 1);
            require(!name.isEmpty() && sql.at(t.pos) == QLatin1Char(':'), "a parameter token without a name");
            bool seen = false;
            for (const QString &n : fromTokens)
                seen = seen || n.compare(name, Qt::CaseInsensitive) == 0;
            if (!seen)
                fromTokens << name;
        }
    }
    require(at == sql.size(), "tokens stop before the end of the text");

    const QStringList declared = detail::declaredParams(sql);
    const auto isDeclared = [&declared](const QString &name) {
        for (const QString &n : declared)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (const QString &name : fromTokens)
        require(isDeclared(name), "a parameter of the code is not declared", name.toUtf8().constData());
    for (int i = 0; i < declared.size(); ++i) {
        require(!declared.at(i).isEmpty() && sql.contains(QLatin1Char(':') + declared.at(i)),
                "a declared name that the text does not hold as a parameter");
        for (int j = 0; j < i; ++j)
            require(declared.at(i).compare(declared.at(j), Qt::CaseInsensitive) != 0, "a name declared twice");
    }
    Query q(QStringLiteral("FuzzParams"));
    q.setSqlText(sql);
    require(q.paramCount() == declared.size(), "the query's parameter list differs from the declared names");
    if (q.paramCount() > 0) {
        q.param(0).setAsString(QStringLiteral("kept"));
        q.setSqlText(sql + QStringLiteral("\n"));
        require(q.paramCount() > 0 && q.param(0).value().toString() == QStringLiteral("kept"),
                "a value was lost although its name is still there");
    }
    return 0;
}
