#pragma once
// A report's outline: its groups as a tree, each entry pointing at the page
// where the group starts. Kept flat, in document order, with each entry's
// depth, so that it can grow as pages are made; a reader rebuilds the tree
// from the depths with an OutlineBranch.

#include <QString>
#include <utility>
#include <vector>

namespace romaneio::report {

struct OutlineEntry
{
    QString title;
    int page = 0;    // from 1
    int level = 0;   // 0: outermost
};

using Outline = std::vector<OutlineEntry>;

// Where each entry hangs as a reader takes the entries in order: from the
// nearest earlier entry shallower than it. An entry deeper than the one
// before it allows (a lot without its date) hangs from that nearest one.
// The reader names its entries by ids of its own.
class OutlineBranch
{
public:
    // The id of the parent of the next entry, at `level`; `top` when it
    // hangs from none.
    int parentOf(int level, int top)
    {
        while (!m_path.empty() && m_path.back().first >= level)
            m_path.pop_back();
        return m_path.empty() ? top : m_path.back().second;
    }
    // That entry, under its id: the entries after it may hang from it.
    void enter(int level, int id) { m_path.emplace_back(level, id); }

private:
    std::vector<std::pair<int, int>> m_path;   // (level, id) from the top down
};

} // namespace romaneio::report
