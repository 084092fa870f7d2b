#pragma once
// Rows of an open query as tab-separated text: a header line with the column
// names, then one line per row. Dates read DD/MM/YYYY HH:MM:SS, numbers carry
// "." as the decimal point, NULL is an empty field. A tab, a line break or a
// backslash inside a value is written as \t, \n, \r or \\ so that every row
// stays on one line.

#include <QString>

namespace romaneio::data {
class Query;
}

namespace romaneio::cli {

QString tsvEscape(const QString &value);
QString formatNumber(double value);
// Reads every row of an open query (from its current row to the end).
QString queryToTsv(data::Query &query);

} // namespace romaneio::cli
