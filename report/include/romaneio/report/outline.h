#pragma once
// A report's outline: its groups as a tree, each entry pointing at the page
// where the group starts. Kept flat, in document order, with each entry's
// depth, so that it can grow as pages are made; a reader rebuilds the tree
// from the depths (an entry's parent is the nearest earlier entry one level
// up).

#include <QString>
#include <vector>

namespace romaneio::report {

struct OutlineEntry
{
    QString title;
    int page = 0;    // from 1
    int level = 0;   // 0: outermost
};

using Outline = std::vector<OutlineEntry>;

} // namespace romaneio::report
