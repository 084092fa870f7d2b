/*
 * Gives cursors their defaults for access by index, and implements a cursor over rows held in
 * memory. Its position runs from 0 to the row count, which is the end. A value asked for by name
 * is found through the field's index.
 */
#include "romaneio/report/datacursor.h"

namespace romaneio::report {

DataCursor::~DataCursor() = default;

int DataCursor::fieldIndex(const QString &) const
{
    return -1;
}

QVariant DataCursor::value(int) const
{
    return {};
}

MemoryCursor::MemoryCursor(QStringList fields) : m_fields(std::move(fields)) {}

void MemoryCursor::setFields(const QStringList &fields)
{
    m_fields = fields;
}

void MemoryCursor::addRow(const QVariantList &values)
{
    m_rows.push_back(values);
}

void MemoryCursor::clear()
{
    m_rows.clear();
    m_pos = 0;
}

void MemoryCursor::first()
{
    m_pos = 0;
}

void MemoryCursor::next()
{
    if (m_pos < int(m_rows.size()))
        ++m_pos;
}

// Rows added while the cursor is at the end make this false again.
bool MemoryCursor::eof() const
{
    return m_pos >= int(m_rows.size());
}

QVariant MemoryCursor::value(const QString &field) const
{
    return value(fieldIndex(field));
}

int MemoryCursor::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A row shorter than the field list gives an invalid value.
QVariant MemoryCursor::value(int index) const
{
    if (eof() || index < 0)
        return {};
    const QVariantList &row = m_rows[size_t(m_pos)];
    return index < row.size() ? row.at(index) : QVariant();
}

} // namespace romaneio::report
