/*
 * Builds a group with both its bands, named after it: "Cliente" gives "ClienteHeader" and
 * "ClienteFooter".
 */
#include "romaneio/report/group.h"

namespace romaneio::report {

Group::Group(const QString &name)
    : m_name(name),
      m_header(BandKind::GroupHeader, name + QStringLiteral("Header")),
      m_footer(BandKind::GroupFooter, name + QStringLiteral("Footer"))
{
}

Group::~Group() = default;

} // namespace romaneio::report
