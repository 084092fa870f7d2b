// Optional SQL sections: switching named sections of a query text off (into a
// comment, colons doubled) and on again, and the text replacement under it.
#include "romaneio/data/query.h"
#include "romaneio/data/u_velor.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using romaneio::data::AlternaBlocosSQL;
using romaneio::data::Query;
using romaneio::data::SubstituiTexto;

namespace {

// Each call starts from a Query of its own, so no text or parameter list carries over; tests chain
// states by feeding the returned lines into the next call.
QStringList switched(const QStringList &lines, const QStringList &names, bool on)
{
    Query q;
    q.setSql(lines);
    AlternaBlocosSQL(q, names, on);
    return q.sql();
}

// A statement shaped like the packing list's: one filter used in three
// sub-queries, each wrapped in its own section, plus a time format.
const QStringList kThreePlaces = {
    "SELECT :CODIGO_GRUPO GRUPO, TO_CHAR(C.DATA, 'HH24:MI') HORA FROM VELOR_PCP.CAIXA C",
    "WHERE 1 = 1",
    "/*GRUPO(I)*/ AND C.GRUPO = DECODE(:CODIGO_GRUPO, 0, C.GRUPO, :CODIGO_GRUPO) /*GRUPO(F)*/",
    "AND EXISTS (SELECT 1 FROM X WHERE 1 = 1 /*GRUPO(I)*/ AND X.G = :CODIGO_GRUPO /*GRUPO(F)*/)",
    "AND EXISTS (SELECT 1 FROM Y WHERE 1 = 1",
    "  /*GRUPO(I)*/ AND Y.G = :CODIGO_GRUPO",
    "  AND TO_CHAR(Y.H, 'HH24:MI') > '06:00' /*GRUPO(F)*/)",
    "/*LINHA(I)*/ AND C.LINHA = :LINHA /*LINHA(F)*/",
};

} // namespace

TEST(SqlSections, OffCommentsOutEverySectionOfTheName)
{
    const QStringList off = switched(kThreePlaces, {"GRUPO"}, false);
    ASSERT_EQ(off.size(), kThreePlaces.size()) << "no line is added or removed";
    EXPECT_EQ(off[0], kThreePlaces[0]) << "outside the sections nothing changes, colons included";
    // Switching off drops the comment end after the start marker and the comment begin before the
    // end marker, and turns (I) and (F) into (R), so the section becomes one comment from end to
    // end.
    EXPECT_EQ(off[2], QStringLiteral("/*GRUPO(R) AND C.GRUPO = DECODE(::CODIGO_GRUPO, 0, C.GRUPO, ::CODIGO_GRUPO) GRUPO(R)*/"));
    EXPECT_EQ(off[3], QStringLiteral("AND EXISTS (SELECT 1 FROM X WHERE 1 = 1 /*GRUPO(R) AND X.G = ::CODIGO_GRUPO GRUPO(R)*/)"));
    // This section starts on one line and ends on the next, so markers have to be paired across
    // the whole text and not line by line.
    EXPECT_EQ(off[5], QStringLiteral("  /*GRUPO(R) AND Y.G = ::CODIGO_GRUPO"));
    EXPECT_EQ(off[6], QStringLiteral("  AND TO_CHAR(Y.H, 'HH24::MI') > '06::00' GRUPO(R)*/)"))
        << "a colon inside a literal of the section is doubled too";
    EXPECT_EQ(off[7], kThreePlaces[7]);
    EXPECT_EQ(switched(off, {"GRUPO"}, true), kThreePlaces) << "on again restores all three exactly";
}

TEST(SqlSections, SwitchingToTheCurrentStateChangesNothing)
{
    EXPECT_EQ(switched(kThreePlaces, {"GRUPO", "LINHA"}, true), kThreePlaces);
    const QStringList off = switched(kThreePlaces, {"GRUPO"}, false);
    // A second off must find nothing to do: doubling again would turn ::CODIGO_GRUPO into
    // ::::CODIGO_GRUPO, and one switch on would no longer restore the text.
    EXPECT_EQ(switched(off, {"GRUPO"}, false), off);
    EXPECT_EQ(switched(kThreePlaces, {}, false), kThreePlaces) << "an empty list only sets the text again";
    EXPECT_EQ(switched(kThreePlaces, {"NAO_HA"}, false), kThreePlaces);
}

TEST(SqlSections, ListOrderLeavesExactlyTheChosenSectionsOn)
{
    const QStringList allOff = switched(kThreePlaces, {"GRUPO", "LINHA"}, false);
    const QStringList chosen = switched(allOff, {"LINHA"}, true);
    EXPECT_TRUE(chosen.join(QLatin1Char('\n')).contains(QLatin1String("/*LINHA(I)*/ AND C.LINHA = :LINHA /*LINHA(F)*/")));
    EXPECT_FALSE(chosen.join(QLatin1Char('\n')).contains(QLatin1String("GRUPO(I)")));
    // Off then on within one call: the later entry wins.
    Query q;
    q.setSql(kThreePlaces);
    AlternaBlocosSQL(q, {"LINHA"}, false);
    AlternaBlocosSQL(q, {"LINHA"}, true);
    EXPECT_EQ(q.sql(), kThreePlaces);
}

TEST(SqlSections, SwitchedOffParametersLeaveTheListUnlessNamedOutside)
{
    Query q;
    q.setSql(kThreePlaces);
    q.paramByName(QStringLiteral("CODIGO_GRUPO")).setAsFloat(5);
    q.paramByName(QStringLiteral("LINHA")).setAsFloat(2);
    AlternaBlocosSQL(q, {"GRUPO", "LINHA"}, false);
    // CODIGO_GRUPO is still named in the first line, outside the sections, while LINHA appears
    // only inside one, where it now reads ::LINHA. The count of 1 also shows that 'HH24:MI' in a
    // literal makes no parameter.
    EXPECT_EQ(q.paramCount(), 1);
    EXPECT_EQ(q.paramByName(QStringLiteral("CODIGO_GRUPO")).value(), QVariant(5.0))
        << "named once outside the sections, the value survives";
    EXPECT_EQ(q.findParam(QStringLiteral("LINHA")), nullptr);
    // Switching on puts LINHA back in the list as a new parameter; the 2 set earlier is gone, so a
    // caller must set values after switching.
    AlternaBlocosSQL(q, {"LINHA"}, true);
    EXPECT_TRUE(q.paramByName(QStringLiteral("LINHA")).isNull()) << "a dropped parameter comes back empty";
}

TEST(SqlSections, EndMarkerBeforeStartTerminatesAndLeavesTheNameAlone)
{
    // Start and end are both present but in the wrong order, so they enclose nothing; the lone :x
    // must keep its single colon.
    const QStringList broken = {"select 1 /*A(F)*/ from dual /*A(I)*/ where x = :x"};
    EXPECT_EQ(switched(broken, {"A"}, false), broken);
    const QStringList brokenOff = {"select 1 A(R)*/ from dual /*A(R) where x = ::x"};
    EXPECT_EQ(switched(brokenOff, {"A"}, true), brokenOff);
    // A start or end marker alone changes nothing either.
    const QStringList alone = {"select 1 /*A(I)*/ from dual"};
    EXPECT_EQ(switched(alone, {"A"}, false), alone);
}

TEST(SqlSections, RandomTextsRoundTrip)
{
    // The fixed seed repeats the same 300 texts on every run, so a text printed by a failure can
    // be found again.
    QRandomGenerator rng(7852);
    // Without a slash or an asterisk no chunk can form a marker by accident. Colons may adjoin:
    // "::" inside a section becomes "::::" when off and must come back as "::".
    const QString alphabet = QStringLiteral("abcXYZ09 _:,'()=\t");
    const QStringList names = {"FAMILIA", "GRUPO", "PRODUTO"};
    const auto chunk = [&]() {
        QString s;
        const int n = rng.bounded(12);
        for (int i = 0; i < n; ++i)
            s += alphabet.at(rng.bounded(int(alphabet.size())));
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        QString text = chunk();
        const int sections = rng.bounded(5);
        for (int s = 0; s < sections; ++s) {
            const QString &n = names.at(rng.bounded(int(names.size())));
            text += QStringLiteral("/*%1(I)*/").arg(n) + chunk();
            if (rng.bounded(3) == 0)
                text += QStringLiteral("\r\n") + chunk();
            text += QStringLiteral("/*%1(F)*/").arg(n) + chunk();
        }
        Query q;
        q.setSqlText(text);
        // The lines as Query holds them are the reference, not the raw text, because the text may
        // contain CR LF breaks and sql() returns a list of lines.
        const QStringList original = q.sql();
        QStringList chosen = names;
        // In about half the rounds one name is left out, and the final comparison then shows that
        // its sections stay untouched too.
        if (rng.bounded(2))
            chosen.removeAt(rng.bounded(int(chosen.size())));
        AlternaBlocosSQL(q, chosen, false);
        for (const QString &n : chosen)
            EXPECT_FALSE(q.sql().join(QLatin1Char('\n')).contains(QStringLiteral("/*%1(I)*/").arg(n))) << text.toStdString();
        AlternaBlocosSQL(q, chosen, true);
        ASSERT_EQ(q.sql(), original) << text.toStdString();
    }
}

TEST(SubstituiTexto, ReplacesLeftToRightWithoutRescanning)
{
    struct Case { const char *text, *old, *novo, *expected; };
    // The first two rows are the colon doubling and its reverse. Searching inserted text again
    // would never end in the first: each ":" put in would match once more.
    const Case cases[] = {
        {"a:b:c", ":", "::", "a::b::c"},
        {"a::b", "::", ":", "a:b"},
        {"aaa", "aa", "b", "ba"},          // occurrences do not overlap
        {"aa", "a", "aa", "aaaa"},         // inserted text is not searched again
        {"AbAB", "ab", "x", "AbAB"},       // exact case
        {"texto", "", "x", "texto"},       // an empty old changes nothing
        {"", "a", "b", ""},
        {"*BDE*X*BDE*", "*BDE*", "", "X"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SubstituiTexto(QString::fromUtf8(c.text), QString::fromUtf8(c.old), QString::fromUtf8(c.novo)),
                  QString::fromUtf8(c.expected))
            << c.text << " / " << c.old;
}
