#pragma once
// The workbook of a report's rows, without any dialog: what exportar_excel2
// writes, for runs that nobody watches (scheduled exports, the host's
// command line).

#include <QString>

namespace romaneio::data {
class Query;
}

namespace romaneio::forms {

// Writes the rows of `query` (from its first record; the query is opened when
// it is closed) to a workbook at `caminho`, whatever its extension: sheet
// "Relatório" with a header of field names and one row per record, cells
// typed by the field's type (floats and integers as numbers, dates and
// date-times as dates, everything else as its display text; a NULL number as
// 0, a NULL date as the zero date-time 30/12/1899, a NULL text as an empty
// cell), then one empty sheet. The file appears whole or not at all: a failure
// leaves the file that was at `caminho`. Throws std::runtime_error (or the
// database's error) with a sentence for the user.
void GravaPlanilhaRelatorio(data::Query &query, const QString &caminho);

} // namespace romaneio::forms
