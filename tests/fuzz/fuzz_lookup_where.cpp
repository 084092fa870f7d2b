// The lookup composer. Any search text, any predicate, any case mode: the
// composed statement keeps its shape. The WHERE line holds exactly one string
// literal, as its last token, after the same tokens as for an empty search;
// the text keeps one WHERE line between its two markers; and SQLite compiles
// the whole statement as one statement with no parameter in it.
//
// Input: the first byte picks the predicate and the case mode, the rest is
// the search text.

#include "fuzz_target.h"

#include "romaneio/lookup/lookup_sql.h"
#include "sql_lexer.h"

#include <sqlite3.h>

#include <QString>
#include <QStringList>

using namespace romaneio::lookup;
using romaneio::data::detail::Token;
using romaneio::data::detail::TokenKind;
using romaneio::data::detail::tokenize;
using romaneio::fuzz::require;

namespace {

const QString kCaller = QStringLiteral(
    "select 1 as \"Código\", 'Picanha' as \"Descrição\"\nunion all select 2, 'Fraldinha' /* a note */");
const QString kColumn = QStringLiteral("Descrição");

struct Shape
{
    QStringList before;   // the code tokens before the literal
    int literals = 0;
    int comments = 0;
    bool literalLast = false;
};

Shape shapeOf(const QString &line)
{
    Shape s;
    QString lastKind;
    for (const Token &t : tokenize(line)) {
        if (t.kind == TokenKind::LineComment || t.kind == TokenKind::BlockComment)
            ++s.comments;
        if (t.kind == TokenKind::Space || t.kind == TokenKind::LineComment || t.kind == TokenKind::BlockComment)
            continue;
        if (t.kind == TokenKind::String) {
            ++s.literals;
            s.literalLast = true;
            continue;
        }
        s.literalLast = false;
        if (s.literals == 0)
            s.before << line.mid(t.pos, t.len);
    }
    return s;
}

void compiles(const QString &text)
{
    static sqlite3 *db = [] {
        sqlite3 *d = nullptr;
        sqlite3_open(":memory:", &d);
        return d;
    }();
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, &tail);
    const bool one = rc == SQLITE_OK && st && QByteArray(tail).trimmed().isEmpty();
    const int params = st ? sqlite3_bind_parameter_count(st) : -1;
    const QByteArray message = QByteArray(sqlite3_errmsg(db)) + "\n" + utf8;
    sqlite3_finalize(st);
    require(one, "the composed text is not one statement SQLite compiles", message.constData());
    require(params == 0, "the search text put a parameter into the statement", utf8.constData());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QString predicates[] = {PredContendo,    PredIniciado,     PredFinalizado,
                                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                         QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    static const ModoCaixa modes[] = {ModoCaixa::Maiusculas, ModoCaixa::Minusculas, ModoCaixa::Identico};
    const QString &predicate = predicates[data[0] % 9];
    const ModoCaixa mode = modes[(data[0] / 9) % 3];
    const bool aliased = (data[0] / 27) % 2 == 1;
    const QString search = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QString line = MontaWhere(kColumn, predicate, search, mode);
    const Shape got = shapeOf(line);
    const Shape empty = shapeOf(MontaWhere(kColumn, predicate, QString(), mode));
    require(got.literals == 1 && got.literalLast, "the WHERE line does not end in its one literal",
            line.toUtf8().constData());
    require(got.comments == 0, "the search text opened a comment", line.toUtf8().constData());
    require(got.before == empty.before, "the search text changed the tokens before the literal",
            line.toUtf8().constData());

    QStringList text = MontaSQLPesquisa(kCaller, aliased ? FormaPesquisa::ComAlias : FormaPesquisa::Simples);
    const int lines = int(text.size());
    TrocaFiltro(text, line);
    TrocaOrdem(text, LinhaOrderBy(kColumn));
    TrocaFiltro(text, line);
    require(int(text.size()) == lines + 2, "the filter did not stay one line", text.join(QLatin1Char('\n')).toUtf8().constData());
    require(text.filter(MarcadorWhere).size() == 1 && text.filter(MarcadorOrderBy).size() == 1,
            "a marker was lost or doubled");
    require(posicaoMarcador(text, MarcadorWhere) + 1 == text.indexOf(line), "the filter left its region");
    compiles(text.join(QLatin1Char('\n')));
    return 0;
}
