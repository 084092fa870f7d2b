#pragma once
// The test plant as the packing-list screen's tests read it, and the screen's
// widgets found by their object names (the form keeps its widgets to itself).

#include "fixture.h"

#include <QWidget>

#include <stdexcept>
#include <string>

namespace romaneio::test {

// The widget of `form` named `name`, of the class the test reads it as. A
// name the form does not have fails the test that asks for it.
template <typename W = QWidget>
W *child(const QWidget &form, const char *name)
{
    W *w = form.findChild<W *>(QLatin1String(name));
    if (!w)
        throw std::logic_error(std::string("the form has no ") + W::staticMetaObject.className() + " named " + name);
    return w;
}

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
