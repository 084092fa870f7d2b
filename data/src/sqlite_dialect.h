#pragma once
// What both drivers that speak to the embedded server (the sqlite driver, and
// the odbc driver on the SQLite ODBC driver) do around the rewrite of
// oracle_rewrite.h.

#include "backend.h"
#include "oracle_rewrite.h"

#include <functional>
#include <utility>
#include <vector>

namespace romaneio::data::detail {

// The embedded server's statements for an Oracle statement whose parameters
// are the query's, in the order it declares them. `isFunction` tells the
// server objects of the connection; `isDateColumn` the columns declared DATE
// (may be empty).
SqlitePlan sqlitePlanFor(const QString &sql, const std::function<bool(const QString &)> &isFunction,
                         const std::function<bool(const QString &)> &isDateColumn = {});

// A parameter alone in the select list is a column SQLite names after its
// numbered placeholder ("?3"); Oracle names it after the parameter (":NAME").
// The new names, by column.
std::vector<std::pair<int, QString>> parameterColumnNames(const Cursor &cursor, const SqliteStatement &st,
                                                          const std::vector<const Param *> &params);

} // namespace romaneio::data::detail
