/*
 * Skips leading white space, opening parentheses and SQL comments, then compares the first word,
 * in upper case, with SELECT, WITH and EXPLAIN; runSql uses the answer to choose between open()
 * and execSql().
 */
#include "sql_kind.h"

namespace romaneio::cli {

bool returnsRows(const QString &sql)
{
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace() || c == QLatin1Char('(')) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment swallows the rest, leaving an empty word and so the answer
            // false.
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    int j = i;
    while (j < n && (sql.at(j).isLetter() || sql.at(j) == QLatin1Char('_')))
        ++j;
    const QString word = sql.mid(i, j - i).toUpper();
    return word == QLatin1String("SELECT") || word == QLatin1String("WITH") || word == QLatin1String("EXPLAIN");
}

} // namespace romaneio::cli
