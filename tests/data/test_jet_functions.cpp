// Jet's functions as every connection has them: each expression is evaluated
// by the engine through the bridge ("Select <expression>") on a real data
// file, with the test clock on 17/12/2026 10:00.
#include <gtest/gtest.h>

#include "data/jet_functions.h"
#include "data/recordset.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// One row of a check table. The expected text is compared with the value's text form, so a row
// fixes the printed result and not the type: 1 and '1' would pass alike. The words "Null" and
// "error" are reserved by evaluate(), so a row cannot ask for the plain text "error".
struct Evaluation {
    const char* expression;
    const char* expected;  // the value as text; "Null" for Null; "error" when it must fail
};

// Runs one row and records a failure without stopping, so the rows after it are still evaluated.
// Each message carries the expression, as all rows of a table share the same source line here.
void evaluate(Connection& db, const Evaluation& e) {
    const QString sql = QStringLiteral("Select ") + QString::fromUtf8(e.expression);
    const QString expected = QString::fromUtf8(e.expected);
    // Decided before anything is evaluated, since an expected failure must throw from scalar(); an
    // exception of another type than Error fails the row too.
    if (expected == QLatin1String("error")) {
        EXPECT_THROW(db.scalar(sql), Error) << e.expression;
        return;
    }
    // An Error where a value was expected is turned into a failure of this row alone; let through,
    // it would end the whole test at the first bad expression.
    try {
        const Value v = db.scalar(sql);
        EXPECT_EQ(v.isNull() ? QStringLiteral("Null") : v.toString(), expected) << e.expression;
    } catch (const Error& error) {
        ADD_FAILURE() << e.expression << ": " << error.description().toStdString();
    }
}

class JetFunctions : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each starts with its own database and
    // nothing created by one test reaches another.
    void SetUp() override { t.openNewDatabase(); }
    void check(std::initializer_list<Evaluation> cases) {
        for (const Evaluation& e : cases) evaluate(t.context.Connexio, e);
    }
    TestContext t;
};

}  // namespace

// Text dates are read day first, and numbers count days from 30/12/1899 with the time as a
// fraction, so 45000.5 is noon and a bare time falls on that first day. DateDiff counts boundaries
// crossed, not time elapsed: 10:59 to 11:00 is one hour, and from Thursday 17 to Sunday 27
// December two Sundays are met, giving 2 weeks. DateAdd stops at the month's last day, while
// DateSerial carries over: month 14 of 2026 is February 2027, and day 0 of January is 31 December.
TEST_F(JetFunctions, DatesFromTextNumbersAndTheClock) {
    check({
        {"CDate('17/12/2026')", "2026-12-17 00:00:00"},
        {"CDate('1/2/2026')", "2026-02-01 00:00:00"},
        {"CDate('17/12/2026 10:30')", "2026-12-17 10:30:00"},
        {"CDate('10:30')", "1899-12-30 10:30:00"},
        {"CDate('2026-12-17 10:30:00')", "2026-12-17 10:30:00"},
        {"CDate(45000)", "2023-03-15 00:00:00"},
        {"CDate(45000.5)", "2023-03-15 12:00:00"},
        {"CDate(Null)", "Null"},
        {"CDate('abc')", "error"},
        {"DateValue('17/12/2026 10:30')", "2026-12-17 00:00:00"},
        {"TimeValue('17/12/2026 10:30')", "1899-12-30 10:30:00"},
        {"Date()", "2026-12-17 00:00:00"},
        {"Now()", "2026-12-17 10:00:00"},
        {"Time()", "1899-12-30 10:00:00"},
        {"Year(CDate('17/12/2026 10:30:05'))", "2026"},
        {"Month('17/12/2026')", "12"},
        {"Day(Date())", "17"},
        {"Hour('10:30:05')", "10"},
        {"Minute('10:30:05')", "30"},
        {"Second('10:30:05')", "5"},
        {"Weekday(CDate('17/12/2026'))", "5"},  // a Thursday, Sunday being 1
        {"Weekday(CDate('17/12/2026'), 2)", "4"},
        {"DateAdd('m', 1, CDate('31/01/2026'))", "2026-02-28 00:00:00"},
        {"DateAdd('d', -30, Date())", "2026-11-17 00:00:00"},
        {"DateAdd('n', 90, CDate('17/12/2026 23:00'))", "2026-12-18 00:30:00"},
        {"DateAdd('yyyy', 1, CDate('29/02/2028'))", "2029-02-28 00:00:00"},
        {"DateAdd('x', 1, Date())", "error"},
        {"DateDiff('d', CDate('31/12/2025 23:00'), CDate('01/01/2026 01:00'))", "1"},
        {"DateDiff('n', CDate('10:00'), CDate('11:30'))", "90"},
        {"DateDiff('h', CDate('10:59'), CDate('11:00'))", "1"},
        {"DateDiff('m', CDate('31/01/2026'), CDate('01/02/2026'))", "1"},
        {"DateDiff('yyyy', CDate('31/12/2025'), CDate('01/01/2026'))", "1"},
        {"DateDiff('ww', CDate('17/12/2026'), CDate('27/12/2026'))", "2"},
        {"DatePart('q', CDate('17/12/2026'))", "4"},
        {"DatePart('y', CDate('01/02/2026'))", "32"},
        {"DateSerial(2026, 14, 1)", "2027-02-01 00:00:00"},
        {"DateSerial(26, 1, 0)", "2025-12-31 00:00:00"},
        {"TimeSerial(9, 75, 0)", "1899-12-30 10:15:00"},
        {"IsDate('17/12/2026')", "-1"},
        {"IsDate('31/02/2026')", "0"},
        {"IsDate(Null)", "0"},
    });
}

// Dates behave as day numbers. Adding a date and a bare time joins them because the time's day
// part is 0. A date less a number stays a date, but a date less a date is a plain number: a day
// and a half gives 1.5. The # literal is read month first, unlike text given to CDate. Comparisons
// give 1 when true, where functions such as IsDate give -1.
TEST_F(JetFunctions, DateOperators) {
    check({
        {"CDate('17/12/2026') + 1", "2026-12-18 00:00:00"},
        {"CDate('17/12/2026') + CDate('10:30')", "2026-12-17 10:30:00"},
        {"CDate('17/12/2026') - 1", "2026-12-16 00:00:00"},
        {"CDate('18/12/2026 12:00') - CDate('17/12/2026')", "1.5"},
        {"#12/17/2026# = CDate('17/12/2026')", "1"},
    });
}

// Positions count characters from 1, in the whole text even when the search starts later: InStr(4,
// 'abcabc', 'b') is 5. Comparison ignores case unless the last argument is 0, and then 'abc' sorts
// after 'ABC' by character code. Joining with & writes numbers and dates in the workstation's
// format, hence "a1,5", while a number returned directly prints with a point. Nz(Null) gives empty
// text, which the check tells apart from Null.
TEST_F(JetFunctions, TextFunctions) {
    check({
        {"Left('Orvalda', 3)", "Orv"},
        {"Right('Orvalda', 3)", "lda"},
        {"Mid('Orvalda', 2, 3)", "rva"},
        {"Mid('Orvalda', 4)", "alda"},
        {"Mid('Orvalda', 0)", "error"},
        {"Left(Null, 2)", "Null"},
        {"Len('Diürn')", "5"},
        {"Len(Null)", "Null"},
        {"InStr('Orvalda', 'VAL')", "3"},
        {"InStr(4, 'abcabc', 'b')", "5"},
        {"InStr(1, 'abc', 'B', 0)", "0"},
        {"InStr('abc', 'z')", "0"},
        {"InStrRev('a.b.c', '.')", "4"},
        {"UCase('diürn')", "DIÜRN"},
        {"LCase('ÀNGEL')", "àngel"},
        {"Trim('  a b  ')", "a b"},
        {"LTrim('  a ')", "a "},
        {"RTrim('  a ')", "  a"},
        {"Space(3)", "   "},
        {"String(3, '*')", "***"},
        {"Replace('a.b.c', '.', ',')", "a,b,c"},
        {"Replace('aXbxc', 'x', '-', 1, -1, 1)", "a-b-c"},
        {"StrComp('abc', 'ABC')", "0"},
        {"StrComp('abc', 'ABC', 0)", "1"},
        {"Asc('A')", "65"},
        {"Chr(65)", "A"},
        {"Nz(Null)", ""},
        {"Nz(Null, 0)", "0"},
        {"Nz('x', 'y')", "x"},
        {"IsNull(Null)", "-1"},
        {"IsNull('')", "0"},
        {"Switch(1 = 2, 'x', 1 = 1, 'y')", "y"},
        {"Choose(2, 'a', 'b', 'c')", "b"},
        {"Choose(4, 'a', 'b', 'c')", "Null"},
        {"'a' & 1.5", "a1,5"},
        {"'a' & CDate('17/12/2026')", "a17/12/2026"},
        {"'a' + 'b'", "ab"},
        {"'abc' = 'ABC'", "1"},
        {"'a' Like 'A'", "1"},
    });
}

// Val reads a decimal point, skips spaces and stops at the first character it cannot use; CDbl and
// CLng read the local form, so '1.234,5' is 1234.5, and refuse bad text. Halves round to the even
// neighbour: 2.5 gives 2, 3.5 gives 4, 0.125 to two places 0.12. Int goes down and Fix towards
// zero. Values outside the target type's range are errors, as is division by zero, for which
// SQLite's own operators would give Null. Xor, Eqv and Imp work on bits, true being -1.
TEST_F(JetFunctions, NumbersAndConversions) {
    check({
        {"Val('12.5abc')", "12.5"},
        {"Val(' 1 2 3')", "123"},
        {"Val('&H1F')", "31"},
        {"Val('abc')", "0"},
        {"CStr(1.5)", "1,5"},
        {"CStr(Null)", "Null"},
        {"Str(7)", " 7"},
        {"CLng(2.5)", "2"},
        {"CLng(3.5)", "4"},
        {"CLng('12,6')", "13"},
        {"CLng(3000000000)", "error"},
        {"CInt(40000)", "error"},
        {"CByte(-1)", "error"},
        {"CDbl('1.234,5')", "1234.5"},
        {"CDbl('x')", "error"},
        {"CCur(1.23456)", "1.2346"},
        {"CBool('Verdadero')", "-1"},
        {"CBool(0)", "0"},
        {"Int(-2.5)", "-3"},
        {"Fix(-2.5)", "-2"},
        {"Round(2.5)", "2"},
        {"Round(3.5)", "4"},
        {"Round(0.125, 2)", "0.12"},
        {"Round(1.2345, 3)", "1.234"},
        {"Abs(-3)", "3"},
        {"Sgn(-2)", "-1"},
        {"Sqr(16)", "4"},
        {"Sqr(-1)", "error"},
        {"IsNumeric('12,5')", "-1"},
        {"IsNumeric('12a')", "0"},
        {"1 / 0", "error"},
        {"5 Mod 0", "error"},
        {"5 \\ 0", "error"},
        {"-1 Xor 0", "-1"},
        {"-1 Eqv 0", "0"},
        {"0 Imp 0", "-1"},
        {"Null + 1", "Null"},
    });
}

// In a pattern the comma and the point are placeholders, printed as the local separators:
// '#,##0.00' gives "1.234,50". Sections split by semicolons serve positive, negative and zero
// values, and a negative section replaces the minus sign, as in "(3,00)". Minutes are nn because
// mm is the month. Long Date elides before a vowel ("d'abril"), whereas a quoted "de" is copied as
// it stands.
TEST_F(JetFunctions, FormatFollowsTheWorkstationSettings) {
    check({
        {"Format(5, '00000')", "00005"},
        {"Format(1234.5, '#,##0.00')", "1.234,50"},
        {"Format(-3, '0.00')", "-3,00"},
        {"Format(-3, '0.00;(0.00)')", "(3,00)"},
        {"Format(0, '0.00;-0.00;\"zero\"')", "zero"},
        {"Format(0.256, 'Percent')", "25,60%"},
        {"Format(1234.5, 'Currency')", "1.234,50 €"},
        {"Format(1234.5, 'Standard')", "1.234,50"},
        {"Format(612345678, '000 000 000')", "612 345 678"},
        {"Format(CDate('17/12/2026 09:05'), 'dd/mm/yyyy hh:nn')", "17/12/2026 09:05"},
        {"Format(CDate('17/12/2026 09:05'), 'Short Time')", "09:05"},
        {"Format(CDate('02/04/2026'), 'Long Date')", "dijous, 2 d'abril de 2026"},
        {"Format(CDate('17/12/2026'), 'dddd d \"de\" mmmm')", "dijous 17 de desembre"},
        {"Format('abc', '>')", "ABC"},
        {"Format(Null, '0')", "Null"},
        {"Format(1.5)", "1,5"},
    });
}

TEST_F(JetFunctions, AggregatesOverMoneyAndSpread) {
    Connection& db = t.context.Connexio;
    db.execute("Create Table V (X Double, M Currency)");
    // The mean of X is 5 and the squared deviations add up to 32, so the population variance is 32
    // / 8 = 4 and the sample deviation is the root of 32 / 7. Row order matters too: First and
    // Last expect the first and last rows inserted.
    for (const char* row : {"(2, 0.1)", "(4, 0.2)", "(4, 0.3)", "(4, Null)", "(5, 0.1)", "(5, 0.2)", "(7, 0.3)", "(9, 0.4)"})
        db.execute(QStringLiteral("Insert Into V Values ") + QString::fromLatin1(row));
    EXPECT_DOUBLE_EQ(db.scalar("Select StDevP(X) From V").toDouble(), 2.0);
    EXPECT_NEAR(db.scalar("Select StDev(X) From V").toDouble(), 2.138089935, 1e-9);
    EXPECT_DOUBLE_EQ(db.scalar("Select VarP(X) From V").toDouble(), 4.0);
    // Compared exactly on purpose: 0.1 + 0.2 in doubles is not 0.3, so a currency sum must not
    // gather such errors. The Null row is passed over.
    EXPECT_EQ(db.scalar("Select Sum(M) From V").toDouble(), 1.6);
    EXPECT_EQ(db.scalar("Select First(X) From V").toString(), "2");
    EXPECT_EQ(db.scalar("Select Last(X) From V").toString(), "9");
    EXPECT_EQ(db.scalar("Select Sum(X) From V").toString(), "40");
}

TEST(JetLike, WildcardsAndCharacterLists) {
    struct Match {
        const char* text;
        const char* pattern;
        bool matches;
    };
    // SQL's % and _ work as wildcards beside Jet's own. A bracketed [*] is a plain star, and an
    // unclosed bracket stands for itself. "abcbc" against "*bc" needs the star to try again after
    // the first "bc", which leaves text over.
    const Match cases[] = {
        {"Joan", "J*", true},      {"Joan", "j?an", true},     {"Joan", "Jo", false},
        {"08001", "08###", true},  {"0800A", "08###", false},  {"Anna", "[AP]*", true},
        {"Joan", "[!AP]*", true},  {"Anna", "[!AP]*", false},  {"a*b", "a[*]b", true},
        {"axb", "a[*]b", false},   {"b", "[a-c]", true},       {"d", "[a-c]", false},
        {"50%", "50%", true},      {"500", "5_0", true},       {"ÀNGEL", "àngel", true},
        {"Diürn", "DIÜRN", true},  {"", "*", true},            {"", "?", false},
        {"abc", "*c", true},       {"abc", "*b", false},       {"abcbc", "*bc", true},
        {"a[b", "a[b", true},      {"a_b", "a\\_b", true},     {"axb", "a\\_b", false},
    };
    for (const Match& m : cases) {
        // The backslash is passed as escape only for patterns that hold one; the others get a null
        // QChar, meaning no escape.
        const QChar escape = QString::fromUtf8(m.pattern).contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QChar();
        EXPECT_EQ(jet::jetLike(QString::fromUtf8(m.text), QString::fromUtf8(m.pattern), escape), m.matches)
            << m.text << " Like " << m.pattern;
    }
}

TEST(JetCollation, CaseNeverCountsAccentsOnlyBreakTies) {
    TestContext t;
    t.openNewDatabase({"Create Table N (Nom Text (20) Primary Key)"});
    Connection& db = t.context.Connexio;
    // Accented names go in before their plain twins and the rest is out of order, so a result in
    // insertion order cannot pass. Both twins must be accepted, as an accent makes a different
    // key.
    for (const char* name : {"Pere", "àngel", "Anna", "Angel", "joan", "Òscar", "oscar", "Zoe"})
        db.execute("Insert Into N Values (?)", {QString::fromUtf8(name)});
    // Equal but for case: the key refuses it.
    EXPECT_THROW(db.execute("Insert Into N Values ('ÀNGEL')"), Error);
    EXPECT_THROW(db.execute("Insert Into N Values ('JOAN')"), Error);
    // Equality ignores case but not accents: 'ÒSCAR' must find "Òscar" and not "oscar".
    EXPECT_EQ(db.scalar("Select Nom From N Where Nom = 'ÒSCAR'").toString(), "Òscar");
    Recordset rs(db, "Select Nom From N Order By Nom");
    QStringList order;
    while (!rs.eof()) {
        order << rs.value(0).toString();
        rs.moveNext();
    }
    // "àngel" comes before "Anna" because g precedes n; its accent is weighed only against
    // "Angel", where the plain form goes first.
    EXPECT_EQ(order, QStringList({"Angel", "àngel", "Anna", "joan", "oscar", "Òscar", "Pere", "Zoe"}));
    // SQLite also checks here that the key's index entries are in order, which fails if the
    // collation is not consistent with itself.
    EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
}
