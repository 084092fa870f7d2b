#pragma once
// Statements and the answers Oracle gives them, from Oracle's SQL Language
// Reference, or "refused" where Oracle rejects the statement. The table
// knows nothing of how the connection was opened: it runs through the data
// layer on whatever connection holds the alias "Data_Base", so the same cases
// can run on every backend.

#include <QString>
#include <vector>

namespace romaneio::test {

struct OracleCase
{
    const char *statement;
    // The first column of the first row: text as Oracle returns it, a number
    // written with '.' (compared as a number, exactly), "<NULL>", "'" and a
    // text that must come back as text (VARCHAR2, never a number), or "!"
    // and a part of the error message for a statement Oracle refuses (the
    // construct it names).
    const char *answer;
};

// A plain session (Oracle's default numeric characters ".,").
const std::vector<OracleCase> &oracleCases();
// A session after VELOR.SET_NLS_PARAMETERS (numeric characters ",.").
const std::vector<OracleCase> &brazilianSessionCases();

// Empty when the connection answers the case as Oracle does; otherwise what
// it answered.
QString mismatch(const OracleCase &c);

// One expectation per case of the table, on the connection under "Data_Base".
void expectOracleAnswers(const std::vector<OracleCase> &cases);

} // namespace romaneio::test
