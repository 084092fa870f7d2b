/*
 * Checks a database in two passes over one list of statements. Each entry pairs a label with a
 * function that fills a query; checkConnection fills a new query from it, prepares it, and reads
 * the query's text back to collect the schema objects it names. The collected objects are then
 * looked up in the server's catalog. Every result passes through one local function that counts
 * failures and hands the line to the caller, so a failed statement or object does not stop the
 * ones after it.
 */
#include "connection_check.h"

#include "lent_connection.h"

#include <romaneio/data/connection_module.h>
#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/data/u_velor.h>
#include <romaneio/errors/tf_erro.h>
#include <romaneio/errors/tf_processarcontabilizacaoinconsistencia.h>
#include <romaneio/form/lookup_statements.h>
#include <romaneio/lookup/lookup_sql.h>
#include <romaneio/server/embedded_server.h>
#include <romaneio/statements.h>

#include <QDate>
#include <QMap>
#include <QRegularExpression>

#include <vector>

namespace romaneio::library {

namespace {

namespace lookups = packinglist::lookups;

// A statement as the library sends it: its text and, for the report, the
// before-open handler that switches its sections.
struct Statement
{
    QString what;
    // Fills the query it is given; the text is read back from that query afterwards, so a handler
    // that switches sections also decides which objects get looked up.
    std::function<void(data::Query &)> setUp;
};

// The lambda holds its own copy of the text, because it runs after the caller's string is gone.
Statement text(const QString &what, const QString &sql)
{
    return {what, [sql](data::Query &q) { q.setSqlText(sql); }};
}

// Takes the two extremes of a layout, no filter set or all of them, so that each optional section
// is seen by the server at least once. The filters are captured by value for the later call.
Statement report(packinglist::Layout layout, const QString &what, bool sectionsOn)
{
    packinglist::Filters filters;
    filters.dataInicial = filters.dataFinal = QDate::currentDate();
    if (sectionsOn) {
        // The 1 only marks a filter as set. The statement is prepared and not opened, so no row
        // with that code needs to exist.
        filters.lote = filters.familia = filters.grupo = filters.ordem = filters.local = 1;
        filters.linha = filters.produto = QStringLiteral("1");
    }
    return {what + (sectionsOn ? QStringLiteral(", every section on") : QStringLiteral(", every section off")),
            [layout, filters](data::Query &q) { packinglist::prepareReport(q, layout, filters); }};
}

// The lookup dialogs send the form's statement as the inline view of their
// own query.
Statement lookupDialog(const QString &what, const QString &sql)
{
    return {QStringLiteral("lookup ") + what,
            [sql](data::Query &q) { q.setSql(lookup::MontaSQLPesquisa(sql, lookup::FormaPesquisa::Simples)); }};
}

// Builds the lookup from the same table, field and key names that the form's lookups define, so a
// change there reaches this check by itself.
Statement nameLookup(const QString &what, const lookups::NameLookup &n)
{
    return text(QStringLiteral("name of ") + what, data::BuscaValorSql(n.tabela, n.campo, n.chave, QString()));
}

// The order here is the order of the reported lines. A statement added to this list gets its
// objects checked as well, as long as they are written with one of the schema prefixes that
// collectObjects knows.
std::vector<Statement> statements()
{
    using packinglist::Layout;
    // Read once, so that both ends of the production order period are the same day even when the
    // list is built around midnight.
    const QDate today = QDate::currentDate();
    return {
        report(Layout::Analitico, QStringLiteral("report rel_data.sql"), false),
        report(Layout::Analitico, QStringLiteral("report rel_data.sql"), true),
        report(Layout::SinteticoPorPeriodo, QStringLiteral("report rel_periodo.sql"), false),
        report(Layout::SinteticoPorPeriodo, QStringLiteral("report rel_periodo.sql"), true),
        text(QStringLiteral("box list peso.sql"), packinglist::pesoSql()),
        text(QStringLiteral("label times horario.sql"), packinglist::horarioSql()),
        text(QStringLiteral("production lines linha.sql"), packinglist::linhaSql()),
        text(QStringLiteral("GetNomeEmpresa"), data::GetNomeEmpresaSql()),
        text(QStringLiteral("GetLogotipoEmpresa"), data::GetLogotipoEmpresaSql()),
        text(QStringLiteral("GetUsuarioBanco"), data::GetUsuarioBancoSql()),
        text(QStringLiteral("GetEmpresaAtual"), data::GetEmpresaAtualSql()),
        text(QStringLiteral("GetDataHoraServidor"), data::GetDataHoraServidorSql()),
        lookupDialog(QStringLiteral("empresa"), lookups::empresa()),
        lookupDialog(QStringLiteral("lote"), lookups::lote()),
        lookupDialog(QStringLiteral("familia"), lookups::familia()),
        lookupDialog(QStringLiteral("grupo"), lookups::grupo(0)),
        lookupDialog(QStringLiteral("linha"), lookups::linha()),
        lookupDialog(QStringLiteral("produto"), lookups::produto(0, 0, 0)),
        lookupDialog(QStringLiteral("ordem de producao"), lookups::ordemProducao(today, today)),
        lookupDialog(QStringLiteral("local de producao"), lookups::localProducao()),
        nameLookup(QStringLiteral("empresa"), lookups::nomeEmpresa()),
        nameLookup(QStringLiteral("lote"), lookups::nomeLote()),
        nameLookup(QStringLiteral("familia"), lookups::nomeFamilia()),
        nameLookup(QStringLiteral("grupo"), lookups::nomeGrupo()),
        nameLookup(QStringLiteral("linha"), lookups::nomeLinha()),
        nameLookup(QStringLiteral("produto"), lookups::nomeProduto()),
        nameLookup(QStringLiteral("ordem de producao"), lookups::nomeOrdemProducao()),
        nameLookup(QStringLiteral("local de producao"), lookups::nomeLocalProducao()),
        nameLookup(QStringLiteral("linha (sequencial)"), lookups::sequencialLinha()),
        text(QStringLiteral("UsaProducaoPorLocal"), lookups::producaoPorLocal()),
        text(QStringLiteral("company check"), lookups::empresaPermitida()),
        text(QStringLiteral("hand-off insert"), data::GravaParametroSessaoSql()),
        text(QStringLiteral("hand-off select"), data::LeParametrosSessaoSql()),
        text(QStringLiteral("hand-off delete"), data::ApagaParametrosSessaoSql()),
        // SET ROLE is not among them: it carries the role's password, and the
        // connection under check has just run it.
        text(QStringLiteral("after-connect VELOR.SET_NLS_PARAMETERS"), data::setNlsParametersSql()),
        text(QStringLiteral("after-connect VELOR.PKG_VELOR.SET_EMPRESA"), data::setEmpresaSql()),
        text(QStringLiteral("error message VELOR.PKG_ERRO.MENSAGEM_ERRO"), errors::TF_Erro::mensagemErroSql()),
        text(QStringLiteral("accounting grava_inconsistencia"), errors::TF_Erro::gravaInconsistenciaSql()),
        text(QStringLiteral("accounting zera_inconsistencia"), errors::TF_Erro::zeraInconsistenciaSql()),
        text(QStringLiteral("accounting inconsistency list"),
             errors::TF_ProcessarContabilizacaoInconsistencia::inconsistenciasSql().join(QLatin1Char('\n'))),
    };
}

// A server object a statement names: a table or view, or a PL/SQL unit (a
// package, named with a third part; a procedure, called alone in a block).
struct ServerObject
{
    QString owner;
    QString name;
    // Chooses the accepted catalog types: package, procedure or function when true, table or view
    // when false.
    bool unit = false;
};

// The text with its string literals, quoted names and comments blanked, so
// that only SQL is searched for names.
QString codeOnly(const QString &sql)
{
    QString out = sql;
    qsizetype i = 0;
    const qsizetype n = out.size();
    // Overwrites with spaces instead of removing, so words on either side of a comment stay apart
    // and line breaks keep their places.
    const auto blank = [&out](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    while (i < n) {
        qsizetype end = i + 1;
        if (out[i] == u'\'' || out[i] == u'"') {
            const QChar quote = out[i];
            end = out.indexOf(quote, i + 1);
            // A doubled quote is an escaped one and does not end the literal. In 'it''s' the
            // search first stops at index 3, sees a quote at 4, goes on from 5 and ends at 6, so
            // all seven characters are blanked.
            while (end >= 0 && end + 1 < n && out[end + 1] == quote)
                end = out.indexOf(quote, end + 2);
            // An unclosed literal runs to the end of the text.
            end = end < 0 ? n : end + 1;
            blank(i, end);
        } else if (out.mid(i, 2) == QLatin1String("/*")) {
            end = out.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
        } else if (out.mid(i, 2) == QLatin1String("--")) {
            end = out.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            blank(i, end);
        }
        // Jumps over the whole blanked stretch. A quote inside a comment therefore opens no
        // literal, and a comment mark inside a literal opens no comment.
        i = end;
    }
    return out;
}

// Adds the objects named in one statement to the map, keyed by OWNER.NAME, so an object used by
// many statements is looked up once.
void collectObjects(const QString &sql, QMap<QString, ServerObject> &objects)
{
    // The lookbehind keeps a schema name from matching inside a longer identifier or after a dot.
    // The optional third part tells a package member from a plain object:
    // VELOR.PKG_VELOR.SET_EMPRESA yields owner VELOR, name PKG_VELOR and a non-empty third
    // capture.
    static const QRegularExpression name(
        QStringLiteral("(?<![\\w$#.])(VELOR(?:_FIS|_PCP|_VEN|_MAT|_PEC)?)\\s*\\.\\s*([A-Z_][\\w$#]*)(\\s*\\.\\s*[A-Z_][\\w$#]*)?"),
        QRegularExpression::CaseInsensitiveOption);
    // Tested against the text before a name: a name directly after BEGIN or a semicolon starts a
    // PL/SQL statement, so it is a procedure call and not a table.
    static const QRegularExpression callStart(QStringLiteral("(\\bBEGIN|;)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString code = codeOnly(sql);
    for (const QRegularExpressionMatch &m : name.globalMatch(code)) {
        // Upper case, because Oracle stores unquoted names that way and the catalog query compares
        // them exactly. It also makes differently written mentions share one key.
        ServerObject o{m.captured(1).toUpper(), m.captured(2).toUpper(), false};
        o.unit = !m.captured(3).isEmpty() || callStart.match(code.left(m.capturedStart())).hasMatch();
        objects.insert(o.owner + QLatin1Char('.') + o.name, o);
    }
}

} // namespace

int checkConnection(const data::NativeHandle &handle, const CheckLine &line)
{
    LentConnection connection(handle);
    int failures = 0;
    // The only way to the caller's line function, which keeps the returned count equal to the
    // failed lines sent.
    const auto report = [&](bool ok, const QString &what, const QString &error) {
        if (!ok)
            ++failures;
        line(ok, what, error);
    };

    // Romaneio's own database: every file's pages, first. A file damaged in
    // its middle answers its header and most statements like a sound one.
    if (const QString folder = connection.database().embeddedFolder(); !folder.isEmpty()) {
        for (const server::FileCheck &f : server::checkFolderFiles(folder))
            report(f.problem.isEmpty(), QStringLiteral("file %1").arg(f.file), f.problem);
    }

    // A QMap iterates in key order, which gives the object lines their fixed alphabetical order.
    QMap<QString, ServerObject> objects;
    for (const Statement &s : statements()) {
        data::Query q(connection.alias());
        s.setUp(q);
        try {
            q.prepare();
            report(true, s.what, QString());
        } catch (const data::DatabaseError &e) {
            report(false, s.what, e.message());
        }
        // Runs after a failed prepare too, so an object that made the statement fail still gets a
        // line of its own.
        collectObjects(q.sql().join(QLatin1Char('\n')), objects);
    }

    // Every statement reads DUAL or one of the schemas' objects; DUAL is
    // SYS's on Oracle, reached through its public synonym.
    objects.insert(QStringLiteral("SYS.DUAL"), ServerObject{QStringLiteral("SYS"), QStringLiteral("DUAL"), false});
    // No statement calls the online accounting: the plant's programs do,
    // and the error handler's list answers the failures it raises.
    objects.insert(QStringLiteral("VELOR_FIS.PKG_CONTABILIZACAO"),
                   ServerObject{QStringLiteral("VELOR_FIS"), QStringLiteral("PKG_CONTABILIZACAO"), true});
    // One query serves all objects; only its two parameters change between rounds.
    data::Query catalog(connection.alias());
    catalog.setSqlText(QStringLiteral("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME"));
    for (const ServerObject &o : objects) {
        const QString object = o.owner + QLatin1Char('.') + o.name;
        const QStringList wanted = o.unit ? QStringList{QStringLiteral("PACKAGE"), QStringLiteral("PROCEDURE"),
                                                        QStringLiteral("FUNCTION")}
                                          : QStringList{QStringLiteral("TABLE"), QStringLiteral("VIEW")};
        const QString what = QStringLiteral("object %1 (%2)").arg(object, wanted.join(QLatin1Char('/')).toLower());
        try {
            // Closes what an earlier round may have left open when it ended in an exception,
            // before new parameters are set.
            catalog.close();
            catalog.paramByName(QStringLiteral("OWNER")).setAsString(o.owner);
            catalog.paramByName(QStringLiteral("NAME")).setAsString(o.name);
            catalog.open();
            QString found;
            // One name can have several catalog rows. A package with a body lists PACKAGE and
            // PACKAGE BODY, and only the first is among the wanted types.
            for (; !catalog.eof(); catalog.next()) {
                if (wanted.contains(catalog.field(0).asString()))
                    found = catalog.field(0).asString();
            }
            catalog.close();
            if (!found.isEmpty()) {
                report(true, QStringLiteral("object %1 (%2)").arg(object, found.toLower()), QString());
                continue;
            }
            if (!o.unit) {
                // The server says itself why the session cannot read it.
                data::Query probe(connection.alias());
                probe.setSqlText(QStringLiteral("SELECT * FROM ") + object);
                // Expected to throw, which sends the server's own message to the handler below. If
                // it succeeds, the general text after this block is reported instead. Units skip
                // this, since they cannot be selected from.
                probe.prepare();
            }
            report(false, what,
                   QStringLiteral("not in ALL_OBJECTS: missing, or the session has no privilege on it"));
        } catch (const data::DatabaseError &e) {
            // Receives errors from the catalog query as well as from the probe; either way the
            // object gets exactly one failed line.
            report(false, what, e.message());
        }
    }
    return failures;
}

} // namespace romaneio::library
