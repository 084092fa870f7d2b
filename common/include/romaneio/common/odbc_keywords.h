#pragma once
// The keywords of an ODBC connection string as a driver manager reads them,
// for the checks that must see what the driver will see: "pwd = x" and
// "PWD={x;y}" name a password as surely as "PWD=x".

#include <QString>

#include <vector>

namespace romaneio::common {

// Keyword in upper case, blanks around keywords and values dropped. A value
// in braces, as unixODBC reads one: the brace right after "=", "}}" inside
// for one "}", and the next attribute starting right after the closing "}"
// ("X={a}PWD=b" names a password; "X= {a;PWD=b}" too, its value being the
// plain " {a"). A piece without "=" is a data source name alone (keyword
// "DSN"). In the string's order.
struct OdbcAttribute
{
    QString keyword;
    QString value;
};
std::vector<OdbcAttribute> odbcAttributes(const QString &connection);

} // namespace romaneio::common
