#pragma once
// Prepared statements kept for reuse by their text, for both drivers: a query
// opened again with the same text (a side query run for every row of a
// report) is bound and run again instead of being compiled anew. Closing the
// connection drops them all; a statement handed back after that is dropped
// at once.

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace romaneio::data::detail {

// `Owner` owns one prepared statement (a unique_ptr); `prepare` makes one for
// a text, `reset` readies a returned one for its next run.
template <typename Owner>
class StatementCache
{
public:
    StatementCache(std::function<Owner(const QString &)> prepare, std::function<void(Owner &)> reset)
        : m_prepare(std::move(prepare)), m_reset(std::move(reset))
    {
    }

    Owner take(const QString &sql)
    {
        auto it = m_idle.find(sql);
        if (it != m_idle.end() && !it->second.empty()) {
            Owner s = std::move(it->second.back());
            it->second.pop_back();
            --m_count;
            return s;
        }
        return m_prepare(sql);
    }

    void give(const QString &sql, Owner stmt)
    {
        if (!stmt || m_closed)
            return;
        m_reset(stmt);
        if (m_count >= kMaxIdle) {
            m_idle.clear();
            m_count = 0;
        }
        m_idle[sql].push_back(std::move(stmt));
        ++m_count;
    }

    void close()
    {
        m_idle.clear();
        m_count = 0;
        m_closed = true;
    }

private:
    static constexpr int kMaxIdle = 32;
    std::function<Owner(const QString &)> m_prepare;
    std::function<void(Owner &)> m_reset;
    std::map<QString, std::vector<Owner>> m_idle;
    int m_count = 0;
    bool m_closed = false;
};

} // namespace romaneio::data::detail
