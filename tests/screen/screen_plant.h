#pragma once
// The test plant as the packing-list screen's tests read it.

#include "fixture.h"

namespace romaneio::test {

inline const server::Plant &plant()
{
    return Fixture::instance().plant();
}

// The first visible company that has a production line.
inline int companyWithLines()
{
    const QList<int> visible = plant().visibleCompanies();
    for (const server::ProductionLine &l : plant().lines)
        if (visible.contains(l.empresa))
            return l.empresa;
    return visible.value(0);
}

} // namespace romaneio::test
