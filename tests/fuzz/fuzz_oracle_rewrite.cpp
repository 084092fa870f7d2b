// The Oracle-on-SQLite rewrites. Any text: never a crash; a statement the
// embedded server cannot run is refused with the data layer's error and a
// message that names the problem; a statement it takes becomes SQLite
// statements whose placeholders are exactly the bound values, each bound to
// a parameter the text declares or to a value the rewrite took out of it.

#include "fuzz_target.h"

#include "oracle_rewrite.h"
#include "romaneio/data/database.h"
#include "sql_lexer.h"

#include <QString>
#include <QStringList>

using namespace romaneio::data;
using romaneio::fuzz::require;

namespace {

int placeholders(const QString &sql)
{
    int n = 0;
    for (const detail::Token &t : detail::tokenize(sql))
        if (t.kind == detail::TokenKind::Punct && sql.at(t.pos) == QLatin1Char('?'))
            ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList names = detail::declaredParams(sql);
    detail::RewriteContext ctx;
    ctx.paramIndex = [&names](QStringView name) {
        for (int i = 0; i < names.size(); ++i)
            if (QStringView(names.at(i)).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // The server objects' names: a schema and a package or procedure.
    ctx.isFunction = [](const QString &name) {
        return name.startsWith(QLatin1String("VELOR")) && name.count(QLatin1String("__")) >= 1;
    };

    detail::SqlitePlan plan;
    try {
        plan = detail::rewriteForSqlite(sql, ctx);
    } catch (const DatabaseError &e) {
        require(!QString::fromUtf8(e.what()).trimmed().isEmpty(), "a refusal without a message");
        return 0;
    }
    // Anything else thrown escapes and ends the run as a finding.

    // An empty block ("BEGIN END;") still runs as nothing, where Oracle
    // refuses it; any other accepted text gives statements.
    require(!plan.statements.empty() || plan.block, "an accepted text gave no statement");
    int unbound = 0;
    for (const detail::SqliteStatement &st : plan.statements) {
        // An empty statement (";" alone) is left to the driver, whose
        // prepare refuses it as "Empty SQL statement".
        unbound += placeholders(st.sql) - int(st.binds.size());
        for (const detail::BindSource &b : st.binds)
            require(b.param < names.size() && (b.param >= 0 || b.literal.isValid()),
                    "a placeholder bound to nothing the text declares");
    }
    // A "?" of the text's own is not Oracle and still passes through (it
    // then binds NULL); the rewrite adds no unbound placeholder of its own.
    require(unbound >= 0 && unbound <= placeholders(sql), "placeholders and bound values differ in number",
            sql.toUtf8().constData());
    return 0;
}
