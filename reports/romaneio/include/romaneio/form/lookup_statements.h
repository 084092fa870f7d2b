#pragma once
// The statements the packing-list form hands to the lookup dialog, one per
// code field. The dialog wraps each as an inline view and adds its own search
// and sort; the quoted column aliases are the grid's titles. Only numbers and
// dates that the form formats itself go into the text; nothing typed by a
// user does.

#include <QDate>
#include <QString>

namespace romaneio::packinglist::lookups {

QString empresa();
QString lote();
QString familia();
QString grupo(qint64 familia);
QString linha();
QString produto(qint64 familia, qint64 grupo, qint64 sequencialLinha);
// The orders without a programming date or with one between the two dates,
// written as TO_DATE literals so the text does not depend on the session's
// date format.
QString ordemProducao(const QDate &dataInicial, const QDate &dataFinal);
QString localProducao();

// The statement behind UsaProducaoPorLocal.
QString producaoPorLocal();

// Where a typed code's name is looked up (BuscaValor): the table, the name
// column and the key column of each code field.
struct NameLookup
{
    QString tabela;
    QString campo;
    QString chave;
};
NameLookup nomeEmpresa();
NameLookup nomeLote();
NameLookup nomeFamilia();
NameLookup nomeGrupo();
NameLookup nomeLinha();
NameLookup nomeProduto();
NameLookup nomeOrdemProducao();
NameLookup nomeLocalProducao();
// The internal sequence of a commercial line code, for the product lookup.
NameLookup sequencialLinha();

// A company a report may cover is one the user could pick in the company
// lookup: why `codigo` is not ("A empresa 3 não existe.", "… não está entre
// as empresas permitidas ao usuário."), or empty when it is or is 0 (all
// the user's companies). Asks the server on the connection "Data_Base".
QString empresaRecusada(double codigo);
// The statement behind it, for the plant's check.
QString empresaPermitida();

} // namespace romaneio::packinglist::lookups
