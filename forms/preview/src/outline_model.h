#pragma once
// The report's outline as the tree the preview's index shows. The entries
// stay where the report engine keeps them; the model holds only each one's
// place in the tree, so that a month's thousands of groups cost a few bytes
// each instead of a tree item apiece.

#include "romaneio/report/outline.h"

#include <QAbstractItemModel>

#include <functional>
#include <vector>

namespace romaneio::forms::detail {

class OutlineModel final : public QAbstractItemModel
{
public:
    // The entry's page, from 1.
    static constexpr int PageRole = Qt::UserRole;

    // source: the report's entries as they are now; they only ever grow at
    // the end, until reset().
    explicit OutlineModel(std::function<const report::Outline &()> source, QObject *parent = nullptr);

    // Forgets every entry: a new run starts.
    void reset();
    // Takes in the entries added to the source since the last call.
    void catchUp();
    // Entries taken in so far.
    int entries() const { return int(m_nodes.size()); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Node
    {
        int parent = -1;   // entry number; -1 at the top
        int row = 0;       // among its parent's children
        std::vector<int> children;
    };

    const std::vector<int> &childrenOf(const QModelIndex &parent) const;

    std::function<const report::Outline &()> m_source;
    std::vector<Node> m_nodes;       // one per entry, in the source's order
    std::vector<int> m_top;          // entries at the top
    report::OutlineBranch m_branch;  // where the next entry hangs
};

} // namespace romaneio::forms::detail
