#pragma once
// A connection of the data layer lent the host's handle for one operation,
// under an alias of its own; the handle is released, never closed.

#include <romaneio/data/database.h>

#include <QAtomicInt>
#include <QString>

namespace romaneio::library {

class LentConnection
{
public:
    explicit LentConnection(const data::NativeHandle &handle)
        : m_alias(QStringLiteral("RomaneioHost_%1").arg(s_next.fetchAndAddRelaxed(1))), m_db(m_alias)
    {
        m_db.setDriver(handle.kind == data::NativeHandle::Kind::Odbc ? QStringLiteral("odbc")
                                                                     : QStringLiteral("sqlite"));
        m_db.adopt(handle);
    }
    ~LentConnection()
    {
        m_db.closeDataSets();
        m_db.release();
    }
    LentConnection(const LentConnection &) = delete;
    LentConnection &operator=(const LentConnection &) = delete;

    QString alias() const { return m_alias; }
    data::Database &database() { return m_db; }

private:
    static inline QAtomicInt s_next{1};
    QString m_alias;
    data::Database m_db;
};

} // namespace romaneio::library
