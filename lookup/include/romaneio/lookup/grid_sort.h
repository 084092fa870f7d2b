#pragma once
// Sorting a data grid by a click on a column title, for grids whose model is
// a QueryModel. Both rewrite the query's text and run it again on the server.

#include <QString>

class QAbstractItemView;

namespace romaneio::lookup {

class QueryModel;

// The marker-based title sort of the lookup dialogs: the sort region of the
// query's text becomes ORDER BY "<campo>" (always ascending) and the query is
// opened again, under the hourglass. The filter region is kept. A failing
// open raises the database error; the grid is then left without rows.
void OrdenaPorTitulo(QueryModel &modelo, const QString &campo);

// The text-splitting sort of the classic dialog (see OrdenaTextoPorColuna):
// repeated clicks on one title toggle ascending and descending. Does nothing
// when the grid's model is not a QueryModel. When the rewritten statement
// fails, shows "Erro no filtro!", puts the previous text back, opens it again
// and ends the action silently.
void OrdenaPorColuna(QAbstractItemView *grade, int coluna);

} // namespace romaneio::lookup
