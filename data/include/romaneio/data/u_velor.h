#pragma once
// The shared one-question queries of the utility unit U_VELOR, the text
// helpers of the optional SQL sections and the session hand-off reader. Each
// query runs on a Query of its own bound to "Data_Base", freed before return.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace romaneio::data {

class Query;

// The company's name with a-z upper-cased (accented letters stay as they
// are); "<Todas>" without a query for a code of 0 or less; "" for no company.
QString GetNomeEmpresa(double codigoEmpresa);

// The BMP file bytes of the current company's logo, when they hold a
// well-formed BMP header; nothing otherwise. Errors are swallowed: a missing
// logo never stops a report.
std::optional<QByteArray> GetLogotipoEmpresa();

QString GetUsuarioBanco();

// SELECT field FROM table WHERE keyColumn = :1 [AND (filter)]. The table,
// field, key column and filter are the program's own text, never a user's;
// the key value is bound. NULL when no row.
QVariant BuscaValor(const QString &tabela, const QString &campo, const QString &chave, const QString &filtro,
                    const QVariant &valor);

// The current company of the database session (0 when none), as an integer.
QVariant GetEmpresaAtual();

QDateTime GetDataHoraServidor();

QVariant Iif(const QVariant &condicao, const QVariant &verdadeiro, const QVariant &falso);

// Every occurrence of `antigo` replaced by `novo`, left to right, exact case,
// replacements not searched again; an empty `antigo` changes nothing.
QString SubstituiTexto(const QString &texto, const QString &antigo, const QString &novo);

// Switches the named sections of the query's SQL on or off (markers
// /*N(I)*/ ... /*N(F)*/ when on, /*N(R) ... N(R)*/ when off, colons doubled
// inside an off section). The SQL text is set anew in every call.
void AlternaBlocosSQL(Query &query, const QStringList &nomes, bool ligar);

// Reads the host's hand-off rows ("*BDE*" names of velor.velor_session) as
// NAME=value lines, each ending in CR LF, then deletes them.
QString LeParametrosSessao();

// The statements the functions above send, as they send them, so that a
// check of a plant's database can have the server prepare each one.
QString GetNomeEmpresaSql();        // :empresa
QString GetLogotipoEmpresaSql();
QString GetUsuarioBancoSql();
QString BuscaValorSql(const QString &tabela, const QString &campo, const QString &chave, const QString &filtro);
QString GetEmpresaAtualSql();
QString GetDataHoraServidorSql();
QString LeParametrosSessaoSql();    // the hand-off rows, read
QString ApagaParametrosSessaoSql(); // the hand-off rows, deleted
// The host's insert of one hand-off row (:name, :valor, :ordem).
QString GravaParametroSessaoSql();

} // namespace romaneio::data
