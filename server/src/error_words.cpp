/*
 * Turns raw error text from Oracle or SQLite into one Portuguese sentence for the user. wordError
 * runs the text through an ordered chain of tests and returns at the first that matches, so the
 * order decides the answer when a text carries several codes. hasAny does the matching, while
 * capture and withName add the column or object name where the text gives one. Nothing is kept
 * between calls.
 */
#include "error_words.h"

#include "romaneio/server/connection_loss.h"

#include <QRegularExpression>

namespace romaneio::server::detail {

namespace {

bool hasAny(const QString &text, std::initializer_list<const char *> needles)
{
    // A needle counts wherever it stands in the text, so a code on a later line of an error stack
    // matches as well as one on the first.
    for (const char *n : needles)
        if (text.contains(QLatin1String(n), Qt::CaseInsensitive))
            return true;
    return false;
}

// The first capture of `pattern` in `text`, or empty.
QString capture(const QString &text, const QString &pattern)
{
    // Group 1 is the result, so each pattern needs one capturing group; its other groups must be
    // non-capturing or come later.
    const auto m = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString withName(const QString &sentence, const QString &name)
{
    // With the name CLIENTE the sentence ends in ": CLIENTE."; without a name it gets just the
    // full stop.
    return name.isEmpty() ? sentence + QLatin1Char('.') : sentence + QStringLiteral(": ") + name + QLatin1Char('.');
}

} // namespace

QString wordError(const QString &raw)
{
    const QString text = raw.trimmed();

    // Application errors: the text after the code is already the message;
    // the ORA-06512 lines that follow only locate it in the package.
    const auto app = QRegularExpression(QStringLiteral("ORA-20\\d{3}:\\s*([^\\n]*)")).match(text);
    // A code with no text after it falls through to the tests below rather than giving the user an
    // empty message.
    if (app.hasMatch() && !app.captured(1).trimmed().isEmpty())
        return app.captured(1).trimmed();

    if (hasAny(text, {"ORA-00001", "UNIQUE constraint failed", "PRIMARY KEY must be unique", "is not unique"}))
        return QStringLiteral("Registro duplicado: já existe um registro com a mesma chave.");
    if (hasAny(text, {"ORA-02292"}))
        return QStringLiteral("O registro não pode ser excluído nem alterado porque outros registros dependem dele.");
    if (hasAny(text, {"ORA-02291"}))
        return QStringLiteral("O registro informa um código que não existe no cadastro relacionado.");
    // SQLite's text does not tell a missing parent from a dependent child, as the two Oracle codes
    // above do, so the sentence stays neutral.
    if (hasAny(text, {"FOREIGN KEY constraint failed"}))
        return QStringLiteral("Operação não permitida: o registro está ligado a outro cadastro (integridade referencial).");
    if (hasAny(text, {"ORA-01400", "ORA-01407", "NOT NULL constraint failed"})) {
        // The optional group skips the table: "NOT NULL constraint failed: PEDIDO.CLIENTE" gives
        // CLIENTE.
        QString column = capture(text, QStringLiteral("NOT NULL constraint failed:\\s*(?:\\w+\\.)?(\\w+)"));
        // Oracle quotes the whole path, as in ("VELOR"."PEDIDO"."CLIENTE"); the closing
        // parenthesis in the pattern picks the last part.
        if (column.isEmpty())
            column = capture(text, QStringLiteral("\\.\"(\\w+)\"\\)"));
        return withName(QStringLiteral("Campo obrigatório não informado"), column);
    }
    if (hasAny(text, {"ORA-12899", "ORA-01438", "ORA-01401", "string or blob too big", "too large"}))
        return QStringLiteral("O valor informado é maior do que o campo permite.");
    if (hasAny(text, {"ORA-01017"}))
        return QStringLiteral("Usuário ou senha inválidos.");
    if (hasAny(text, {"ORA-01979", "ORA-01919"}))
        return QStringLiteral("Senha do papel de acesso ao sistema inválida. Verifique a configuração da instalação.");
    if (hasAny(text, {"ORA-01031", "ORA-01929", "not authorized", "attempt to write a readonly database"}))
        return QStringLiteral("Você não tem permissão para executar esta operação no banco de dados.");
    if (hasAny(text, {"ORA-00904", "no such column"})) {
        QString column = capture(text, QStringLiteral("no such column:\\s*([\\w.]+)"));
        // For "P"."CODIGO": invalid identifier, the capture is P"."CODIGO; removing the inner
        // quotes below leaves P.CODIGO.
        if (column.isEmpty())
            column = capture(text, QStringLiteral("\"([\\w.\"]+)\"\\s*:\\s*invalid identifier"));
        return withName(QStringLiteral("Coluna não encontrada no banco de dados"), column.remove(QLatin1Char('"')));
    }
    if (hasAny(text, {"ORA-00942", "ORA-04043", "ORA-06550", "PLS-00201", "ORA-00904", "no such table", "no such view",
                      "no such function", "unknown database"})) {
        QString object = capture(text, QStringLiteral("no such (?:table|view|function|database):\\s*([\\w.]+)"));
        if (object.isEmpty())
            object = capture(text, QStringLiteral("identifier '([\\w.]+)' must be declared"));
        // Texts that fit neither pattern leave the name empty, and the sentence then stands
        // without one.
        return withName(QStringLiteral("Tabela, visão ou rotina não encontrada no banco de dados"), object);
    }
    // Failures of the local database file share the sentence for a lost connection.
    if (mentionsConnectionLoss(text)
        || hasAny(text, {"disk I/O error", "unable to open database", "database disk image is malformed",
                         "communication link failure", "not connected"}))
        return QStringLiteral("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.");
    if (hasAny(text, {"ORA-00054", "database is locked", "database table is locked"}))
        return QStringLiteral("O registro está em uso por outro usuário. Tente novamente em alguns instantes.");
    if (hasAny(text, {"ORA-00900", "ORA-00905", "ORA-00906", "ORA-00907", "ORA-00911", "ORA-00917", "ORA-00923",
                      "ORA-00933", "ORA-00936", "syntax error", "incomplete input", "unrecognized token"}))
        return QStringLiteral("Erro de sintaxe no comando enviado ao banco de dados.");
    if (hasAny(text, {"ORA-01722", "ORA-06502"}))
        return QStringLiteral("Valor numérico inválido.");
    if (hasAny(text, {"ORA-01843", "ORA-01847", "ORA-01861", "ORA-01830", "ORA-01858"}))
        return QStringLiteral("Data inválida.");

    // The untrimmed text is kept whole, so an error without a test above, such as ORA-01476, can
    // still be diagnosed from what the user sees.
    return QStringLiteral("Ocorreu um erro no banco de dados:\n%1").arg(raw);
}

} // namespace romaneio::server::detail
