#pragma once
// What the rewrite for the embedded server refuses instead of rewriting:
// Oracle SQL the server cannot run, and SQL that SQLite would run but Oracle
// refuses, each answered with Oracle's error where it has one, so that a
// statement that would fail at a plant fails here too. Apart from the
// rewrite because it changes nothing: the pass over a whole statement that
// runs before the rewrite, and the two ways of saying no that the rewrite
// uses for what it finds on its own parse (blocks, SET ROLE, CASE).

#include "oracle_tokens.h"

#include <QString>

namespace romaneio::data::detail {

[[noreturn]] void unsupported(const QString &what);

// Not Oracle SQL: refused here as Oracle refuses it, with its error number
// where Oracle has one.
[[noreturn]] void notOracle(const QString &what);

// The outer-join mark, ROWNUM, SQLite's own functions, keywords, operators
// and quoting, CAST to a type Oracle lacks, MAX or MIN of several arguments,
// IS as a comparison, a SELECT without FROM, AS before a table alias.
void refuseNonOracle(const OracleTokens &statement);

} // namespace romaneio::data::detail
