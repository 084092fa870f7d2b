/*
 * Steps through a query's rows and reads their fields: first opens the query if it is closed, and
 * a closed query counts as being at its end.
 */
#include "romaneio/forms/querycursor.h"

#include "romaneio/data/query.h"

namespace romaneio::forms {

QueryCursor::QueryCursor(data::Query &query) : m_query(query) {}

void QueryCursor::first()
{
    if (!m_query.active())
        m_query.open();
    m_query.first();
}

void QueryCursor::next()
{
    m_query.next();
}

bool QueryCursor::eof() const
{
    return !m_query.active() || m_query.eof();
}

QVariant QueryCursor::value(const QString &field) const
{
    return value(fieldIndex(field));
}

int QueryCursor::fieldIndex(const QString &field) const
{
    return m_query.active() ? m_query.fieldIndex(field) : -1;
}

QVariant QueryCursor::value(int index) const
{
    // A closed query gives index -1 in fieldIndex, which ends here as an empty value.
    if (index < 0 || eof())
        return {};
    return m_query.field(index).asVariant();
}

} // namespace romaneio::forms
