/*
 * Presents the report's flat outline as a tree for a Qt view. Each model index carries the entry's
 * number as its internal id, which finds both the node kept here and the entry in the source.
 * catchUp() appends nodes for new entries, and the lookups then work from the stored parent and
 * row without searching. Titles and pages are read from the source on demand.
 */
#include "outline_model.h"

#include "romaneio/forms/tf_preview.h"

#include <utility>

namespace romaneio::forms::detail {

OutlineModel::OutlineModel(std::function<const report::Outline &()> source, QObject *parent)
    : QAbstractItemModel(parent), m_source(std::move(source))
{
}

void OutlineModel::reset()
{
    beginResetModel();
    m_nodes.clear();
    m_top.clear();
    // Cleared with the nodes, since it holds entry numbers; the next catchUp() starts again from
    // entry 0.
    m_branch = {};
    endResetModel();
}

void OutlineModel::catchUp()
{
    const report::Outline &outline = m_source();
    while (m_nodes.size() < outline.size()) {
        const report::OutlineEntry &e = outline[m_nodes.size()];
        const int entry = int(m_nodes.size());
        const int up = m_branch.parentOf(e.level, -1);
        // With entry 0 at the top and 1 and 2 under it, m_top is {0}, node 0 has children {1, 2},
        // and entry 2 gets row 1.
        std::vector<int> &siblings = up < 0 ? m_top : m_nodes[size_t(up)].children;
        const int row = int(siblings.size());
        beginInsertRows(up < 0 ? QModelIndex() : createIndex(m_nodes[size_t(up)].row, 0, quintptr(up)), row, row);
        // Must come before the push to m_nodes, which may reallocate and leave this reference
        // dangling.
        siblings.push_back(entry);
        m_nodes.push_back(Node{up, row, {}});
        m_branch.enter(e.level, entry);
        endInsertRows();
    }
}

const std::vector<int> &OutlineModel::childrenOf(const QModelIndex &parent) const
{
    return parent.isValid() ? m_nodes[size_t(parent.internalId())].children : m_top;
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    const std::vector<int> &children = childrenOf(parent);
    if (column != 0 || row < 0 || size_t(row) >= children.size())
        return {};
    return createIndex(row, 0, quintptr(children[size_t(row)]));
}

QModelIndex OutlineModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const int up = m_nodes[size_t(child.internalId())].parent;
    return up < 0 ? QModelIndex() : createIndex(m_nodes[size_t(up)].row, 0, quintptr(up));
}

int OutlineModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(childrenOf(parent).size());
}

int OutlineModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant OutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The report lets go of its entries when the window closes; the tree
    // may still be asked before it is reset.
    const report::Outline &outline = m_source();
    const size_t entry = size_t(index.internalId());
    if (entry >= outline.size())
        return {};
    const report::OutlineEntry &e = outline[entry];
    switch (role) {
    case Qt::DisplayRole: return e.title;
    case Qt::ToolTipRole: return TF_Preview::tr("Página %1").arg(e.page);
    case PageRole: return e.page;
    default: return {};
    }
}

} // namespace romaneio::forms::detail
