#pragma once
// How the engine reads rows: a forward cursor positioned on one row at a time.
// The engine calls first() once per run, reads the current row through
// value(), then next() until eof(). Field lookups by name happen once per run
// through fieldIndex(); rows are then read by index.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace romaneio::report {

class DataCursor
{
public:
    virtual ~DataCursor();

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Null for an unknown field.
    virtual QVariant value(const QString &field) const = 0;

    // Optional fast path: an index for the field (-1 when unknown or not
    // supported) and the value of the current row by that index.
    virtual int fieldIndex(const QString &field) const;
    virtual QVariant value(int index) const;
};

// Rows held in memory: for reports whose rows the program builds itself, and
// for tests.
class MemoryCursor : public DataCursor
{
public:
    explicit MemoryCursor(QStringList fields = {});

    void setFields(const QStringList &fields);
    QStringList fields() const { return m_fields; }
    void addRow(const QVariantList &values);
    void clear();
    int rowCount() const { return int(m_rows.size()); }
    int position() const { return m_pos; }

    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;
    int fieldIndex(const QString &field) const override;
    QVariant value(int index) const override;

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    int m_pos = 0;
};

} // namespace romaneio::report
