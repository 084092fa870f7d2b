/*
 * Builds labels, fields and lines in one call each: the element is created through add, then given
 * its geometry and, for texts, its alignment, and returned for further setup.
 */
#include "romaneio/report/band.h"

namespace romaneio::report {

Band::Band(BandKind kind, const QString &name) : m_kind(kind), m_name(name) {}
Band::~Band() = default;

Element *Band::findElement(const QString &name) const
{
    // A linear scan in element order, so when two elements share a name the earlier one is
    // returned.
    for (const auto &e : m_elements)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

Label *Band::addLabel(const QString &name, const QString &caption, double left, double top, double width,
                      double height, Align align)
{
    Label *l = add<Label>(name, caption);
    l->setGeometry(left, top, width, height);
    l->setAlignment(align);
    return l;
}

DBText *Band::addField(const QString &name, const QString &field, const QString &format, double left,
                       double top, double width, double height, Align align)
{
    DBText *t = add<DBText>(name, field, format);
    t->setGeometry(left, top, width, height);
    t->setAlignment(align);
    return t;
}

Line *Band::addLine(const QString &name, double left, double top, double width)
{
    Line *l = add<Line>(name);
    // Only a width is taken; the height is fixed at 0.
    l->setGeometry(left, top, width, 0);
    return l;
}

} // namespace romaneio::report
