#include "romaneio/common/odbc_keywords.h"

namespace romaneio::common {

std::vector<OdbcAttribute> odbcAttributes(const QString &connection)
{
    std::vector<OdbcAttribute> out;
    const int n = int(connection.size());
    int i = 0;
    while (i < n) {
        // Blanks and ";" between attributes are skipped, as unixODBC does.
        while (i < n && (connection.at(i).isSpace() || connection.at(i) == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;
        const int eq = int(connection.indexOf(QLatin1Char('='), i));
        const int semi = int(connection.indexOf(QLatin1Char(';'), i));
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A piece without "=": a data source name alone.
            const QString word = connection.mid(i, (semi < 0 ? n : semi) - i).trimmed();
            if (!word.isEmpty())
                out.push_back({QStringLiteral("DSN"), word});
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        OdbcAttribute a;
        a.keyword = connection.mid(i, eq - i).trimmed().toUpper();
        int j = eq + 1;
        // Braces count only right after "=": " {a;b}" is a plain value that
        // ends at the first ";". Inside them "}}" is one "}", and the value
        // ends at the first lone "}", where the next attribute starts at once
        // ("X={a}PWD=b" is two attributes), as the driver manager reads it.
        if (j < n && connection.at(j) == QLatin1Char('{')) {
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
            i = j;
        } else {
            const int stop = int(connection.indexOf(QLatin1Char(';'), j));
            a.value = connection.mid(j, (stop < 0 ? n : stop) - j).trimmed();
            i = stop < 0 ? n : stop + 1;
        }
        if (!a.keyword.isEmpty())
            out.push_back(a);
    }
    return out;
}

} // namespace romaneio::common
