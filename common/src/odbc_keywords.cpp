#include "romaneio/common/odbc_keywords.h"

namespace romaneio::common {

std::vector<OdbcAttribute> odbcAttributes(const QString &connection)
{
    std::vector<OdbcAttribute> out;
    const int n = int(connection.size());
    int i = 0;
    while (i < n) {
        const int eq = int(connection.indexOf(QLatin1Char('='), i));
        const int semi = int(connection.indexOf(QLatin1Char(';'), i));
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A piece without "=": a data source name alone, or nothing.
            const QString word = connection.mid(i, (semi < 0 ? n : semi) - i).trimmed();
            if (!word.isEmpty())
                out.push_back({QStringLiteral("DSN"), word});
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        OdbcAttribute a;
        a.keyword = connection.mid(i, eq - i).trimmed().toUpper();
        int j = eq + 1;
        while (j < n && connection.at(j).isSpace())
            ++j;
        if (j < n && connection.at(j) == QLatin1Char('{')) {
            // "}}" stands for one "}" inside braces.
            ++j;
            while (j < n) {
                if (connection.at(j) == QLatin1Char('}')) {
                    if (j + 1 < n && connection.at(j + 1) == QLatin1Char('}')) {
                        a.value += QLatin1Char('}');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                a.value += connection.at(j++);
            }
            const int end = int(connection.indexOf(QLatin1Char(';'), j));
            i = end < 0 ? n : end + 1;
        } else {
            const int end = int(connection.indexOf(QLatin1Char(';'), j));
            a.value = connection.mid(j, (end < 0 ? n : end) - j).trimmed();
            i = end < 0 ? n : end + 1;
        }
        if (!a.keyword.isEmpty())
            out.push_back(a);
    }
    return out;
}

} // namespace romaneio::common
