#include "sqlite_dialect.h"

#include "sql_lexer.h"

namespace romaneio::data::detail {

SqlitePlan sqlitePlanFor(const QString &sql, const std::function<bool(const QString &)> &isFunction)
{
    const QStringList names = declaredParams(sql);
    RewriteContext ctx;
    ctx.paramIndex = [&names](QStringView name) {
        for (int i = 0; i < names.size(); ++i) {
            if (QStringView(names.at(i)).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    ctx.isFunction = isFunction;
    return rewriteForSqlite(sql, ctx);
}

std::vector<std::pair<int, QString>> parameterColumnNames(const Cursor &cursor, const SqliteStatement &st,
                                                          const std::vector<const Param *> &params)
{
    // They are the statement's first placeholders, in order.
    std::vector<std::pair<int, QString>> out;
    size_t nextBind = 0;
    for (int i = 0; i < cursor.columnCount(); ++i) {
        if (cursor.columnName(i) != QLatin1String("?") || nextBind >= st.binds.size())
            continue;
        const BindSource &src = st.binds[nextBind++];
        if (src.param >= 0)
            out.emplace_back(i, QLatin1Char(':') + params.at(size_t(src.param))->name().toUpper());
    }
    return out;
}

} // namespace romaneio::data::detail
