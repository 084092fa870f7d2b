/*
 * Ties the Oracle rewrite to a query's own parameters and gives bare parameter columns their
 * Oracle names back. Binds refer to parameters by zero-based position in declaration order, so the
 * params list given for renaming must keep that order.
 */
#include "sqlite_dialect.h"

#include "sql_lexer.h"

namespace romaneio::data::detail {

SqlitePlan sqlitePlanFor(const QString &sql, const std::function<bool(const QString &)> &isFunction,
                         const std::function<bool(const QString &)> &isDateColumn)
{
    const QStringList names = declaredParams(sql);
    RewriteContext ctx;
    // Captures names by reference, so ctx must not outlive this call.
    ctx.paramIndex = [&names](QStringView name) {
        for (int i = 0; i < names.size(); ++i) {
            if (QStringView(names.at(i)).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    ctx.isFunction = isFunction;
    ctx.isDateColumn = isDateColumn;
    return rewriteForSqlite(sql, ctx);
}

std::vector<std::pair<int, QString>> parameterColumnNames(const Cursor &cursor, const SqliteStatement &st,
                                                          const std::vector<const Param *> &params)
{
    std::vector<std::pair<int, QString>> out;
    for (int i = 0; i < cursor.columnCount(); ++i) {
        const QString name = cursor.columnName(i);
        if (!name.startsWith(QLatin1Char('?')))
            continue;
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        // Placeholders count from 1, so "?3" reads binds[2]. A bind with a negative param has no
        // parameter to name the column after, and the column is left alone.
        if (!ok || n < 1 || size_t(n) > st.binds.size() || st.binds[size_t(n - 1)].param < 0)
            continue;
        out.emplace_back(i, QLatin1Char(':') + params.at(size_t(st.binds[size_t(n - 1)].param))->name().toUpper());
    }
    return out;
}

} // namespace romaneio::data::detail
