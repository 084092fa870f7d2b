/*
 * Holds two tables of SQL statements with the answers Oracle gives and the code that runs them and
 * reports differences. One table is for a session with a decimal point, the other for a Brazilian
 * one with a decimal comma. A suite opens a database with the fitting session, then hands a table
 * to expectOracleAnswers, which passes each case to mismatch; that runs the statement through
 * data::Query and returns an empty text on agreement or a description of what came instead. The
 * leading characters of an answer tell mismatch how to compare, so the tables and that function
 * must change together.
 */
#include "oracle_cases.h"

#include "romaneio/data/database.h"
#include "romaneio/data/query.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <QVariant>

namespace romaneio::test {

// An answer that starts with "!" expects an error whose message contains the rest. <NULL> expects
// NULL, and a leading apostrophe demands a text result: '10 accepts the text 10 but not the
// number. Any other answer is compared as a number when the result is numeric and as text
// otherwise, so it does not pin the type. The statements only select, from dual or from rows they
// make up themselves, so cases may be added, dropped or reordered freely.
const std::vector<OracleCase> &oracleCases()
{
    // Many cases fail under plain binary arithmetic or SQLite's own rules. 0.1 + 0.2 must equal
    // 0.3 exactly, and ROUND(2.675, 2) must give 2.68 although the nearest double lies just below
    // 2.675. In 1 + 2 || 3 the sum comes first, 3, and joining 3 gives 33; 'a' || 1 + 2 becomes
    // 'a1' + 2 and is ORA-01722. TO_DATE + 0.1 + 0.2 is 0.3 of a day, or 7.2 hours, hence
    // 07:12:00.
    static const std::vector<OracleCase> cases = {
        // The empty string is NULL: literals, function results, concatenation.
        {"select 'a'||NULL from dual", "a"},
        {"select NULL||'a'||NULL||'b' from dual", "ab"},
        {"select NULL||NULL from dual", "<NULL>"},
        {"select '' from dual", "<NULL>"},
        {"select NVL('', 'x') from dual", "x"},
        {"select case when '' is null then 'nulo' else 'vazio' end from dual", "nulo"},
        {"select LENGTH('') from dual", "<NULL>"},
        {"select NVL(TRIM('   '), 'brancos') from dual", "brancos"},
        {"select NVL(SUBSTR('abc', 2, 0), 'nada') from dual", "nada"},
        {"select NVL(REPLACE('aa', 'a'), 'nada') from dual", "nada"},
        {"select count(1) from dual where '' = ''", "0"},
        // Concatenation writes numbers as Oracle does and shares the level of
        // + and -, left to right.
        {"select 'x'||1.5 from dual", "x1.5"},
        {"select 'x'||0.5 from dual", "x.5"},
        {"select 'x'||-0.5 from dual", "x-.5"},
        {"select 1||2 from dual", "12"},
        {"select 1 + 2 || 3 from dual", "33"},
        {"select 'a' || 1 + 2 from dual", "!ORA-01722"},
        {"select CONCAT('a', NULL) from dual", "a"},
        // Arithmetic: exact division, decimal results without binary noise.
        {"select 5/2 from dual", "2.5"},
        {"select -7/2 from dual", "-3.5"},
        {"select 6/3 from dual", "2"},
        {"select 1/0 from dual", "!ORA-01476"},
        {"select 0.1 + 0.2 from dual", "0.3"},
        {"select case when 0.1 + 0.2 = 0.3 then 'igual' else 'diferente' end from dual", "igual"},
        {"select 1.1 * 3 from dual", "3.3"},
        {"select 12.791 * 1000 from dual", "12791"},
        {"select 0.3 / 0.1 from dual", "3"},
        {"select 2 + 3 * 4 - 6 / 2 from dual", "11"},
        {"select (2 + 3) * 4 from dual", "20"},
        {"select -2 * -3 from dual", "6"},
        {"select '10' / '4' from dual", "2.5"},
        {"select 'x' + 1 from dual", "!ORA-01722"},
        {"select NULL + 1 from dual", "<NULL>"},
        {"select sum(p) from (select 5383.226 p from dual union all select 33898.875 from dual "
         "union all select 36149.007 from dual)", "75431.108"},
        {"with t (n) as (select 1 from dual union all select n + 1 from t where n < 1000) "
         "select sum(12.791) from t", "12791"},
        {"with t (n) as (select 1 from dual union all select n + 1 from t where n < 10) "
         "select sum(0.1) from t", "1"},
        {"with t (n) as (select 1 from dual union all select n + 1 from t where n < 3) "
         "select avg(n / 10) from t", "0.2"},
        {"select sum(p) from (select 1 p from dual union all select NULL from dual)", "1"},
        {"select sum(p) from (select NULL p from dual)", "<NULL>"},
        // Character functions.
        {"select SUBSTR('abc', 0, 1) from dual", "a"},
        {"select SUBSTR('ABCDEFG', 3, 4) from dual", "CDEF"},
        {"select SUBSTR('ABCDEFG', -5, 4) from dual", "CDEF"},
        {"select SUBSTR('abc', -1) from dual", "c"},
        {"select SUBSTR('abc', 5) from dual", "<NULL>"},
        {"select SUBSTR('abcdef', 2.7, 2.9) from dual", "bc"},
        {"select SUBSTR('ação', 2, 2) from dual", "çã"},
        {"select INSTR('CORPORATE FLOOR', 'OR', 3, 2) from dual", "14"},
        {"select INSTR('CORPORATE FLOOR', 'OR', -3, 2) from dual", "2"},
        {"select INSTR('abc', 'z') from dual", "0"},
        {"select INSTR('abc', NULL) from dual", "<NULL>"},
        {"select LPAD('Page 1', 15, '*.') from dual", "*.*.*.*.*Page 1"},
        {"select RPAD('MORRISON', 12, 'ab') from dual", "MORRISONabab"},
        {"select LPAD('abc', 2) from dual", "ab"},
        {"select LPAD('7', 3, '0') from dual", "007"},
        {"select LPAD('abc', 0) from dual", "<NULL>"},
        {"select LENGTH('CANDIDE') from dual", "7"},
        {"select LENGTH('ação') from dual", "4"},
        {"select LENGTH(12.5) from dual", "4"},
        {"select REPLACE('JACK and JUE', 'J', 'BL') from dual", "BLACK and BLUE"},
        {"select REPLACE('abc', NULL, 'x') from dual", "abc"},
        {"select TRIM('  a b  ') from dual", "a b"},
        {"select TRIM(LEADING '0' FROM '0009872348900') from dual", "9872348900"},
        {"select TRIM(TRAILING '0' FROM '0009872348900') from dual", "00098723489"},
        {"select TRIM(BOTH 'x' FROM 'xxaxx') from dual", "a"},
        {"select TRIM('x' FROM 'xxaxx') from dual", "a"},
        {"select LTRIM('<=====>BROWNING<=====>', '<>=') from dual", "BROWNING<=====>"},
        {"select RTRIM('BROWNING: ./=./=./=./=./=.=', '/=.') from dual", "BROWNING: "},
        {"select LTRIM('  a') from dual", "a"},
        {"select UPPER('picanha ação') from dual", "PICANHA AÇÃO"},
        // Number functions: ROUND half away from zero on the decimal digits.
        {"select ROUND(15.193, 1) from dual", "15.2"},
        {"select ROUND(15.193, -1) from dual", "20"},
        {"select ROUND(2.5) from dual", "3"},
        {"select ROUND(-2.5) from dual", "-3"},
        {"select ROUND(2.675, 2) from dual", "2.68"},
        {"select ROUND(1.005, 2) from dual", "1.01"},
        {"select TRUNC(15.79, 1) from dual", "15.7"},
        {"select TRUNC(15.79, -1) from dual", "10"},
        {"select TRUNC(-1.5) from dual", "-1"},
        {"select MOD(11, 4) from dual", "3"},
        {"select MOD(-11, 4) from dual", "-3"},
        {"select MOD(11, -4) from dual", "3"},
        {"select MOD(11, 0) from dual", "11"},
        {"select MOD(5.5, 2) from dual", "1.5"},
        {"select MOD(0.3, 0.1) from dual", "0"},
        {"select ABS(-15) from dual", "15"},
        {"select SIGN(-15) from dual", "-1"},
        {"select SIGN(0) from dual", "0"},
        {"select FLOOR(15.7) from dual", "15"},
        {"select FLOOR(-15.7) from dual", "-16"},
        {"select CEIL(15.7) from dual", "16"},
        {"select CEIL(-15.7) from dual", "-15"},
        // NULL functions and CASE.
        {"select NVL2(NULL, 'a', 'b') from dual", "b"},
        {"select NVL2('x', 'a', 'b') from dual", "a"},
        {"select NVL(NULL, 0) from dual", "0"},
        {"select DECODE(NULL, NULL, 'n', 'o') from dual", "n"},
        {"select DECODE(2, 1, 'um', 2, 'dois', 'outro') from dual", "dois"},
        {"select COALESCE(NULL, '', 'c') from dual", "c"},
        {"select GREATEST(1, 3.5, 2) from dual", "3.5"},
        {"select GREATEST(2, '10') from dual", "10"},
        {"select GREATEST('2', '10') from dual", "2"},
        {"select LEAST('b', 'a', 'c') from dual", "a"},
        {"select LEAST(1, NULL) from dual", "<NULL>"},
        {"select GREATEST() from dual", "!ORA-00938"},
        {"select case when 1 = 2 then 'a' end from dual", "<NULL>"},
        {"select case 2 when 1 then 'um' when 2 then 'dois' else 'outro' end from dual", "dois"},
        // Dates: whole seconds, TRUNC and ROUND to a unit, differences in days.
        {"select case when TO_DATE('01/01/2027', 'DD/MM/YYYY') + 0.1 + 0.2 "
         "= TO_DATE('01/01/2027 07:12:00', 'DD/MM/YYYY HH24:MI:SS') then 'igual' else 'diferente' end from dual",
         "igual"},
        {"select case when TO_DATE('01/01/2027', 'DD/MM/YYYY') + 0.1 + 0.2 + 1/86400 "
         "= TO_DATE('01/01/2027 07:12:01', 'DD/MM/YYYY HH24:MI:SS') then 'igual' else 'diferente' end from dual",
         "igual"},
        {"select TO_CHAR(TO_DATE('01/01/2027', 'DD/MM/YYYY') + 1/86400, 'DD/MM/YYYY HH24:MI:SS') from dual",
         "01/01/2027 00:00:01"},
        {"select TO_CHAR(TO_DATE('31/12/2026 23:00', 'DD/MM/YYYY HH24:MI') + 2/24, 'DD/MM/YYYY HH24:MI') from dual",
         "01/01/2027 01:00"},
        {"select TO_DATE('02/01/2027 12:00', 'DD/MM/YYYY HH24:MI') - TO_DATE('01/01/2027', 'DD/MM/YYYY') from dual",
         "1.5"},
        {"select TO_CHAR(TRUNC(TO_DATE('27/10/1992 14:30', 'DD/MM/YYYY HH24:MI'), 'MM'), 'DD/MM/YYYY HH24:MI') "
         "from dual", "01/10/1992 00:00"},
        {"select TO_CHAR(TRUNC(TO_DATE('27/10/1992 14:30', 'DD/MM/YYYY HH24:MI')), 'DD/MM/YYYY HH24:MI') from dual",
         "27/10/1992 00:00"},
        {"select TO_CHAR(ROUND(TO_DATE('27/10/1992', 'DD/MM/YYYY'), 'YEAR'), 'DD/MM/YYYY') from dual", "01/01/1993"},
        {"select TO_CHAR(ROUND(TO_DATE('16/10/1992', 'DD/MM/YYYY'), 'MM'), 'DD/MM/YYYY') from dual", "01/11/1992"},
        {"select TO_CHAR(TRUNC(TO_DATE('15/05/2026', 'DD/MM/YYYY'), 'YYYY'), 'DD/MM/YYYY') from dual", "01/01/2026"},
        {"select TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2027 10:30', 'DD/MM/YYYY HH24:MI'), 1), 'DD/MM/YYYY HH24:MI') "
         "from dual", "28/02/2027 10:30"},
        {"select TO_CHAR(ADD_MONTHS(TO_DATE('28/02/2027', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY') from dual", "31/03/2027"},
        {"select TO_CHAR(ADD_MONTHS(TO_DATE('15/03/2027', 'DD/MM/YYYY'), -3), 'DD/MM/YYYY') from dual", "15/12/2026"},
        {"select TO_CHAR(LAST_DAY(TO_DATE('10/02/2028', 'DD/MM/YYYY')), 'DD/MM/YYYY') from dual", "29/02/2028"},
        {"select LENGTH(CAST('ab' AS CHAR(2))) from dual", "2"},
        {"select CAST('12' AS NUMBER) + 1 from dual", "13"},
        // TO_CHAR, TO_NUMBER, TO_DATE with the masks of the ERP.
        {"select TO_CHAR(0.5) from dual", ".5"},
        {"select TO_CHAR(-0.5) from dual", "-.5"},
        {"select TO_CHAR(12.791) from dual", "12.791"},
        {"select TO_CHAR(123, '00000000') from dual", " 00000123"},
        {"select TO_CHAR(5, 'FM00') from dual", "05"},
        {"select TO_CHAR(1234.5, 'FM999G990D00') from dual", "1,234.50"},
        {"select TO_CHAR(1234.5, '999G990D000') from dual", "   1,234.500"},
        {"select TO_CHAR(-1234.5, 'FM999,990.00') from dual", "-1,234.50"},
        {"select TO_CHAR(2.675, 'FM0.00') from dual", "2.68"},
        {"select TO_CHAR(12345, '999') from dual", "####"},
        {"select TO_NUMBER('12.5') from dual", "12.5"},
        {"select TO_NUMBER(' -3 ') from dual", "-3"},
        {"select TO_NUMBER('1,234.50', '9G999D99') from dual", "1234.5"},
        {"select TO_NUMBER('abc') from dual", "!ORA-01722"},
        {"select TO_CHAR(TO_DATE('15/12/2026 08:30:15', 'DD/MM/YYYY HH24:MI:SS'), 'YYYY-MM-DD HH24:MI:SS') from dual",
         "2026-12-15 08:30:15"},
        {"select TO_CHAR(TO_DATE('31/02/2026', 'DD/MM/YYYY'), 'DD/MM/YYYY') from dual", "!ORA-01847"},
        {"select count(1) from dual where 1 ^= 2", "1"},
        {"select count(1) from dual where 1 != 1", "0"},
        // Oracle's set operator.
        {"select 1 from dual minus select 2 from dual", "1"},
        {"select 1 x from dual d", "1"},
        {"select 1 as x from dual d", "1"},
        // Refused: SQLite's own SQL, which Oracle rejects.
        {"select 1 from dual as d", "!AS before a table alias"},
        {"select x from (select 1 x from dual) as t", "!AS before a table alias"},
        {"select 1 from dual d join dual as e on 1 = 1", "!AS before a table alias"},
        {"select 1 from dual;", "!ORA-00911"},
        {"select cast(1 as text) from dual", "!TEXT"},
        {"select 1 from dual where 1 == 1", "!=="},
        {"select 1 from dual limit 1", "!LIMIT"},
        {"select ifnull(NULL, 1) from dual", "!IFNULL"},
        {"select strftime('%d', 'now') from dual", "!STRFTIME"},
        {"select typeof(1) from dual", "!TYPEOF"},
        {"select iif(1 = 1, 2, 3) from dual", "!IIF"},
        {"select substring('abc', 1, 1) from dual", "!SUBSTRING"},
        {"select max(1, 2) from dual", "!GREATEST"},
        {"select \"abc\" from dual", "!ORA-00904"},
        {"select 1", "!ORA-00923"},
        {"select 7 % 2 from dual", "!%"},
        {"select 1 from dual where 1 is 1", "!IS"},
        {"select trim('xax', 'x') from dual", "!TRIM"},
        {"select 1 from [dual]", "!identifiers in ["},
        {"select 1 from dual where 1 glob 1", "!GLOB"},
        {"select 1 from dual where rownum = 1", "!ROWNUM"},
        // Result types as Oracle gives them: DECODE takes its first result's
        // type, VARCHAR2 when that is NULL; CASE refuses a mix.
        {"select DECODE(1, 0, NULL, 10) from dual", "'10"},
        {"select DECODE(1, 0, NULL, 1.5) from dual", "'1.5"},
        {"select DECODE(1, 0, '', 7) from dual", "'7"},
        {"select DECODE(0, 0, NULL, 7) from dual", "<NULL>"},
        {"select DECODE(1, 0, 0, '7') from dual", "7"},
        {"select DECODE(1, 0, 0, 'x') from dual", "!ORA-01722"},
        {"select DECODE(1, 0, 'a', 7) from dual", "'7"},
        {"select case when 1 = 1 then 1 else 'a' end from dual", "!ORA-00932"},
        {"select case when 1 = 1 then 'a' else 2 end from dual", "!ORA-00932"},
        {"select case when 1 = 1 then NULL else 2 end from dual", "<NULL>"},
        // A number compared with a text: the text is converted, and a text
        // that is no number is ORA-01722 (SQLite would find no row).
        {"select count(*) from dual where 1 = 'abc'", "!ORA-01722"},
        {"select count(*) from dual where 'abc' <> 1", "!ORA-01722"},
        {"select count(*) from dual where 1 = '1'", "1"},
        {"select count(*) from dual where 2 > '10'", "0"},
        {"select count(*) from (select 5 n from dual) t where t.n = 'x'", "!ORA-01722"},
        {"select count(*) from (select 5 \"Código\" from dual) where \"Código\" = 'cinco'", "!ORA-01722"},
        {"select count(*) from (select 'x' n from dual) t where t.n = 'x'", "1"},
        {"select count(*) from (select 'x' n from dual) t where t.n || 'y' = 'xy'", "1"},
    };
    // A reference to the static table, built on the first call and valid until the program ends,
    // so callers need no copy.
    return cases;
}

// These answers hold only where the session writes a decimal comma, groups with a point and shows
// dates as DD/MM/YYYY; the caller has to set that up. In the other session TO_CHAR(0.5) would be
// .5 instead of ,5 and the case would fail. Expected numbers keep the decimal point even here,
// because mismatch reads them in the C locale: TO_NUMBER('12,5') is listed as 12.5, while text
// results such as 12,791 carry the comma.
const std::vector<OracleCase> &brazilianSessionCases()
{
    // G and D in a mask follow the session, but a literal comma and point do not: 1234.5 gives
    // 1.234,50 with FM999G990D00 and 1,234.50 with FM999,990.00. Implicit conversion follows the
    // session too, so '1,5' + 1 is 2.5 while '1.5' compared with a number is ORA-01722. Adding a
    // day binds before the concatenation to its right, hence "16/12/2026 fim".
    static const std::vector<OracleCase> cases = {
        {"select TO_CHAR(0.5) from dual", ",5"},
        {"select TO_CHAR(12.791) from dual", "12,791"},
        {"select trim(12.791) from dual", "12,791"},
        {"select 'x'||1.5 from dual", "x1,5"},
        {"select TO_CHAR(1234.5, 'FM999G990D00') from dual", "1.234,50"},
        {"select TO_CHAR(1234.5, 'FM999,990.00') from dual", "1,234.50"},
        {"select TO_NUMBER('12,5') from dual", "12.5"},
        {"select TO_NUMBER('1.234,50', '9G999D99') from dual", "1234.5"},
        {"select TO_NUMBER('12.5') from dual", "!ORA-01722"},
        {"select '1,5' + 1 from dual", "2.5"},
        {"select LENGTH(12.5) from dual", "4"},
        // Dates without a format take the session's date format.
        {"select TO_CHAR(TO_DATE('15/12/2026', 'DD/MM/YYYY')) from dual", "15/12/2026"},
        {"select 'Data: '||TO_DATE('15/12/2026', 'DD/MM/YYYY') from dual", "Data: 15/12/2026"},
        {"select TO_DATE('15/12/2026', 'DD/MM/YYYY') + 1 || ' fim' from dual", "16/12/2026 fim"},
        {"select DECODE(1, 0, NULL, 1.5) from dual", "'1,5"},
        {"select count(*) from dual where 1.5 = '1,5'", "1"},
        {"select count(*) from dual where 1.5 = '1.5'", "!ORA-01722"},
    };
    return cases;
}

// Returns an empty string when the answer agrees, else a short description of the result for the
// failure message. It runs on the default database, so one must be open in the session the case
// was written for. The order of the checks matters: errors first, then NULL, then the forced text,
// then numbers, and plain text last.
QString mismatch(const OracleCase &c)
{
    const QString want = QString::fromUtf8(c.answer);
    // Declared outside the try, because the checks after it need the value once the query itself
    // is gone.
    QVariant got;
    try {
        data::Query q;
        q.setSqlText(QString::fromUtf8(c.statement));
        q.open();
        // Read inside the try, so an error raised while fetching or converting the field counts as
        // the statement's error too. No row at all leaves an invalid QVariant and is treated as
        // NULL from here on.
        got = q.eof() ? QVariant() : q.field(0).asVariant();
    } catch (const data::DatabaseError &e) {
        // Only part of the message has to match, in any case: "!ORA-01722" is satisfied by a
        // longer text holding that code. A different error falls through and is reported in full,
        // as is an error where a value was expected.
        if (want.startsWith(QLatin1Char('!')) && e.message().contains(want.mid(1), Qt::CaseInsensitive))
            return QString();
        return QStringLiteral("error: ") + e.message();
    }
    // Getting here means that nothing was thrown, so an expected error did not happen; the report
    // shows what the statement answered instead.
    if (want.startsWith(QLatin1Char('!')))
        return QStringLiteral("accepted, answering %1").arg(got.isNull() ? QStringLiteral("NULL") : got.toString());
    // Has to come before the type checks, since a null QVariant can still carry a type and would
    // be compared as 0 or an empty text. It also catches a NULL where the case expected a value.
    if (got.isNull())
        return want == QLatin1String("<NULL>") ? QString() : QStringLiteral("NULL");
    const int type = got.typeId();
    if (want.startsWith(QLatin1Char('\''))) {
        // The type is checked before the content: for DECODE(1, 0, NULL, 10) the number 10 would
        // print the same as the text '10', and only this test tells them apart.
        if (type != QMetaType::QString)
            return QStringLiteral("the %1 %2, not text").arg(QLatin1String(got.typeName()), got.toString());
        return got.toString() == want.mid(1) ? QString() : QStringLiteral("'%1'").arg(got.toString());
    }
    // These three types are compared by value, so it does not matter whether the answer 2 arrives
    // as an integer or a double.
    if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int) {
        bool ok = false;
        // The C locale makes the reading independent of the machine's regional settings. If the
        // expected answer is no number, ok stays false and the result is reported as a mismatch.
        const double expected = QLocale::c().toDouble(want, &ok);
        const double value = got.toDouble();
        // Exact equality on purpose: a sum of 0.30000000000000004 does not pass for 0.3, which is
        // what the arithmetic cases are there to find.
        if (ok && expected == value)
            return QString();
        // Seventeen significant digits tell any two doubles apart; with fewer, a failure could
        // print the very number that was expected.
        return QStringLiteral("the number %1").arg(QString::number(value, 'g', 17));
    }
    // Reached by text, and by any other type through its toString(). Blanks count, so the padding
    // that TO_CHAR leaves, as in " 00000123", is checked too.
    const QString text = got.toString();
    return text == want ? QString() : QStringLiteral("'%1'").arg(text);
}

} // namespace romaneio::test

namespace romaneio::test {

// Call it with a database already open, in the session that matches the table; it sets nothing up
// itself.
void expectOracleAnswers(const std::vector<OracleCase> &cases)
{
    // EXPECT rather than ASSERT, so one wrong answer does not hide the rest of the table.
    // Comparing with an empty string, instead of testing for emptiness, makes gtest print the
    // description, followed by the statement and Oracle's answer.
    for (const OracleCase &c : cases)
        EXPECT_EQ(mismatch(c).toStdString(), std::string()) << c.statement << "\n  Oracle: " << c.answer;
}

} // namespace romaneio::test
