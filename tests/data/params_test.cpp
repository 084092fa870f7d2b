// Parameter declarations of a query text: what declares a parameter, in what
// order, and what a new text keeps.
#include "romaneio/data/database.h"
#include "romaneio/data/query.h"

#include <gtest/gtest.h>

using romaneio::data::DatabaseError;
using romaneio::data::Query;

namespace {

// Setting the text is enough to fill the parameter list. The query is never opened, so these cases
// need no connection.
QStringList paramNames(const QString &sql)
{
    Query q;
    q.setSqlText(sql);
    QStringList names;
    for (int i = 0; i < q.paramCount(); ++i)
        names.append(q.param(i).name());
    return names;
}

// One query text and the names it must declare, in order of first appearance and in the spelling
// of that first appearance. `why` is printed when the case fails.
struct DeclCase
{
    const char *why;
    const char *sql;
    QStringList expected;
};

} // namespace

TEST(QueryParams, DeclarationsFollowTheQuotingAndCommentRules)
{
    // With `:Cod`, `:COD` and `:cod` in one text, the single entry is "Cod": the first spelling
    // names the parameter and later ones only refer to it. Quotes and comments are treated
    // differently on purpose: a colon inside quotes is text, while one inside a comment still
    // declares.
    const DeclCase cases[] = {
        {"plain names in order of first use", "select * from t where a = :b and c = :a", {"b", "a"}},
        {"a repeated name is one parameter", "where x = DECODE(:P, 0, x, :P)", {"P"}},
        {"names match without regard to case", "where x = :Cod or y = :COD or z = :cod", {"Cod"}},
        {"digits are a name", "where k = :1 and j = :2", {"1", "2"}},
        {"inside a block comment it declares", "select 1 /* and a = :hidden */ from dual", {"hidden"}},
        {"inside a line comment it declares", "select 1 from dual -- :late\n", {"late"}},
        {"inside a string literal it does not", "select ':nope', to_char(d, 'HH24:MI') from t", {}},
        {"inside a quoted identifier it does not", "select 1 \":nope\" from dual", {}},
        {"a doubled colon declares nothing", "select 'x' from dual where a = ::b", {}},
        {"a doubled colon inside a switched-off section", "/*S(R) and g = DECODE(::G, 0, g, ::G) S(R)*/", {}},
        {"a quote inside a comment still hides", "/* 'a:b' */ select :c from dual", {"c"}},
        {"an assignment is no parameter", "begin x := 1; end;", {}},
        {"underscores and digits in names", "where a = :CODIGO_LINHA2", {"CODIGO_LINHA2"}},
        {"a lone colon is no parameter", "select a : b", {}},
    };
    // The lists are compared with regard to case and order, so a parameter kept under a later
    // spelling fails here just as a missing one does.
    for (const DeclCase &c : cases)
        EXPECT_EQ(paramNames(QString::fromUtf8(c.sql)), c.expected) << c.why;
}

TEST(QueryParams, NewTextKeepsValuesOfNamesStillPresent)
{
    Query q;
    q.setSqlText(QStringLiteral("select :a, :b, :c from dual"));
    q.paramByName(QStringLiteral("a")).setAsInteger(7);
    q.paramByName(QStringLiteral("B")).setAsString(QStringLiteral("bee"));
    q.paramByName(QStringLiteral("c")).setAsFloat(1.5);
    // The address is taken before the text changes, so that the check below can tell a kept
    // parameter from a new one with the same name and value.
    romaneio::data::Param *kept = &q.paramByName(QStringLiteral("b"));

    // The order changes and `a` disappears. `:C` now comes first and must bring along the 1.5 set
    // under `c`, so values follow the name and not the position. The `:B` in the comment is the
    // same parameter as `:b`, which leaves three: C, b and d.
    q.setSqlText(QStringLiteral("select :C, :b, /* :B */ :d from dual"));
    ASSERT_EQ(q.paramCount(), 3);
    EXPECT_EQ(q.param(0).value(), QVariant(1.5));
    EXPECT_EQ(q.param(1).value(), QVariant(QStringLiteral("bee")));
    EXPECT_EQ(&q.param(1), kept) << "callers may hold a parameter across a new text";
    EXPECT_TRUE(q.param(2).isNull());
    // findParam answers an absent name with a null pointer, where paramByName throws.
    EXPECT_EQ(q.findParam(QStringLiteral("a")), nullptr);

    // A name that leaves the text loses its value for good.
    q.setSqlText(QStringLiteral("select :a from dual"));
    // The first text gave `a` the value 7 and the second dropped it, so the name comes back here
    // as a new, null parameter.
    EXPECT_TRUE(q.paramByName(QStringLiteral("a")).isNull());
}

// Each addSql adds one line to the text, and the parameters are those of all the lines together:
// `:x` from the first and `:y` from the second.
TEST(QueryParams, AddAndClearDeriveTheListAnew)
{
    Query q;
    q.addSql(QStringLiteral("select :x"));
    q.addSql(QStringLiteral("from dual where :y = 1"));
    EXPECT_EQ(q.paramCount(), 2);
    EXPECT_EQ(q.sql().size(), 2);
    q.clearSql();
    EXPECT_EQ(q.paramCount(), 0);
    EXPECT_TRUE(q.sql().isEmpty());
}

TEST(QueryParams, UnknownNameThrowsNamingIt)
{
    Query q;
    q.setSqlText(QStringLiteral("select :known from dual"));
    try {
        q.paramByName(QStringLiteral("missing"));
        FAIL() << "an unknown parameter must throw";
    } catch (const DatabaseError &e) {
        // The whole message is compared, so its wording is fixed along with the name the caller
        // asked for.
        EXPECT_EQ(e.message(), QStringLiteral("Parameter 'missing' not found"));
    }
}

// A parameter's type and its value are separate: a setter records the type even when the value
// ends up null.
TEST(QueryParams, SettersRecordTypeAndEmptyTextIsNull)
{
    Query q;
    q.setSqlText(QStringLiteral("select :p from dual"));
    auto &p = q.paramByName(QStringLiteral("p"));
    p.setAsString(QString());
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(p.dataType(), romaneio::data::FieldType::String);
    // Only a parameter of unknown type takes the variant's type.
    struct Case { QVariant value; romaneio::data::FieldType type; };
    const Case cases[] = {
        {QVariant(QDate(2026, 3, 2)), romaneio::data::FieldType::Date},
        {QVariant(qint64(3)), romaneio::data::FieldType::Integer},
        {QVariant(2.5), romaneio::data::FieldType::Float},
        {QVariant(QStringLiteral("x")), romaneio::data::FieldType::String},
    };
    for (const Case &c : cases) {
        // The previous round left its own type behind, and a declared type would convert the next
        // value instead of taking its type, so each round starts from Unknown.
        p.setDataType(romaneio::data::FieldType::Unknown);
        p.setValue(c.value);
        EXPECT_EQ(p.dataType(), c.type) << c.value.typeName();
    }
    // A declared type stays and converts the value.
    p.setDataType(romaneio::data::FieldType::Float);
    // The text "7" becomes the number 7.0 because the parameter is declared Float; the next step
    // goes the other way, from the number 12 to the text "12".
    p.setValue(QVariant(QStringLiteral("7")));
    EXPECT_EQ(p.dataType(), romaneio::data::FieldType::Float);
    EXPECT_EQ(p.value(), QVariant(7.0));
    p.setDataType(romaneio::data::FieldType::String);
    p.setValue(QVariant(12));
    EXPECT_EQ(p.value(), QVariant(QStringLiteral("12")));
    p.setValue(QVariant(2.5));
    EXPECT_EQ(p.dataType(), romaneio::data::FieldType::String);
    p.clear();
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(p.dataType(), romaneio::data::FieldType::String) << "clear keeps the type";
}
