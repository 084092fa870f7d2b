#pragma once
// Tells a statement that returns rows (a SELECT, possibly behind comments,
// parentheses or a WITH) from one that only executes (DML, DDL, a
// BEGIN ... END; block), by its first keyword.

#include <QString>

namespace romaneio::cli {

bool returnsRows(const QString &statement);

} // namespace romaneio::cli
