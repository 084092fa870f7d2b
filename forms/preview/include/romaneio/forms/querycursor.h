#pragma once
// Feeds the rows of a data-layer query to the report engine: the engine's
// first() opens the query if it is closed and goes back to its first row.

#include "romaneio/report/datacursor.h"

namespace romaneio::data {
class Query;
}

namespace romaneio::forms {

class QueryCursor : public report::DataCursor
{
public:
    explicit QueryCursor(data::Query &query);

    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;
    int fieldIndex(const QString &field) const override;
    QVariant value(int index) const override;

    data::Query &query() const { return m_query; }

private:
    data::Query &m_query;
};

} // namespace romaneio::forms
