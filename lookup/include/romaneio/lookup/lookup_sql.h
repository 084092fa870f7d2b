#pragma once
// Composition of the lookup statements. A lookup wraps its caller's SELECT as
// the inline view of an outer query and keeps two comment lines in the outer
// text: the WHERE marker and, after it, the ORDER BY marker. The filter clause
// lives between them, the sort clause after the second; each is replaced on
// its own by whole-line operations, and the statement runs again on the
// server for every search and every sort. No rows are filtered or sorted here.
//
// Everything works on a list of lines and needs no widget and no database.
// The only text a user contributes is the search value, and it always ends up
// inside one string literal (see Predicado).

#include <QString>
#include <QStringList>

namespace romaneio::lookup {

inline const QString MarcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString MarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// The predicate names offered by the lookup dialogs.
inline const QString PredContendo = QStringLiteral("Contendo");
inline const QString PredIniciado = QStringLiteral("Iniciado");
inline const QString PredFinalizado = QStringLiteral("Finalizado");

// The case modes of the search (radio buttons "&Maiúsculas", "Mi&núsculas",
// "&Idêntico").
enum class ModoCaixa { Maiusculas, Minusculas, Identico };

// Plain form: SELECT * FROM ( ... ). Aliased form: SELECT T.*  FROM ( ... ) T .
enum class FormaPesquisa { Simples, ComAlias };

// The composed text. The caller's statement is one element even when it holds
// line breaks. ordemInicial (plain form only; blanks around it are dropped)
// adds an initial ascending sort on that column.
QStringList MontaSQLPesquisa(const QString &sql, FormaPesquisa forma = FormaPesquisa::Simples,
                             const QString &ordemInicial = QString());

// Position of the last line that contains marcador (exact case); 0 when none.
int posicaoMarcador(const QStringList &linhas, const QString &marcador);

// A column name between double quotes, inner double quotes doubled.
QString nomeEntreAspas(const QString &coluna);

// The search value as it goes into the literal: outer blanks removed, single
// quotes doubled, and line breaks and other control characters turned into
// blanks, since a line break would split the literal over two lines of the
// composed text, where the marker lines are found line by line.
QString valorLiteral(const QString &texto);

// The predicate text for a predicate name and a search value; always ends in
// one blank. "Contendo", "Iniciado" and "Finalizado" become LIKE patterns;
// any other name is taken as a comparison operator.
QString Predicado(const QString &operador, const QString &valor);

// The WHERE line: WHERE <column expression> <predicate>. In Maiusculas mode
// the column is wrapped in Upper and the value upper-cased, in Minusculas in
// Lower and lower-cased, over all of Unicode as the server does.
QString MontaWhere(const QString &coluna, const QString &operador, const QString &texto,
                   ModoCaixa modo);

// Replaces the filter region (WHERE marker up to the ORDER BY marker) by the
// WHERE marker and linhaWhere. The sort region is left as it is.
void TrocaFiltro(QStringList &linhas, const QString &linhaWhere);

// The sort line for a title click: ORDER BY "<field>".
QString LinhaOrderBy(const QString &campo);

// Replaces the sort region (ORDER BY marker to the end) by the ORDER BY
// marker and linhaOrderBy. The filter region is left as it is.
void TrocaOrdem(QStringList &linhas, const QString &linhaOrderBy);

// The text-splitting sort of the classic dialog, on the statement's whole
// text: cuts it at the first "where" and the first "order by" (plain text
// search, without regard to case) and appends an order on campo that toggles
// between ascending and descending on repeated clicks. Returns the new text,
// one line. The query-level action is OrdenaPorColuna in grid_sort.h.
QString OrdenaTextoPorColuna(const QStringList &linhas, const QString &campo);

} // namespace romaneio::lookup
