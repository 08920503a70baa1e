// The SQL text helpers: the pieces of Jet text they build, and that the
// bridge reads those pieces back as the helpers mean them.
#include <gtest/gtest.h>

#include "car_park_fixture.h"
#include "data/sql_helpers.h"

using namespace orvalda;
using orvalda::test::TestContext;

// The first half compares the text built for each name. The second half creates and queries a
// table with such names, to show that the double-quoted form is also understood when it is
// executed, qualified by its table or not.
TEST(SqlHelpers, NomCampSqlQuotesNamesAndSurvivesABracketInside) {
    struct Case {
        const char* column;
        const char* table;
        const char* expected;
    };
    // A quote inside a name matters only once the name is written in double quotes, where it is
    // doubled: x"y] becomes "x""y]". The table and the column choose their quoting separately, so
    // [T] keeps its brackets beside it.
    const Case cases[] = {
        {"Nom", "", "[Nom]"},
        {"Nom", "Socis", "[Socis].[Nom]"},
        {"Import (€)", "", "[Import (€)]"},
        // A "]" would end the bracket early: such a name is written "name".
        {"a]b", "", "\"a]b\""},
        {"x\"y]", "T", "[T].\"x\"\"y]\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NomCampSQL(QString::fromUtf8(c.column), QString::fromUtf8(c.table)), QString::fromUtf8(c.expected));

    TestContext t;
    t.openNewDatabase();
    Connection& db = t.context.Connexio;
    db.execute("Create Table " + NomCampSQL("Taula]1") + " (" + NomCampSQL("a]b") + " Text (5), " +
               NomCampSQL("c\"d]") + " Long)");
    db.execute("Insert Into " + NomCampSQL("Taula]1") + " Values ('x', 1)");
    EXPECT_EQ(db.scalar("Select " + NomCampSQL("a]b", "Taula]1") + " From " + NomCampSQL("Taula]1") + " Where " +
                        NomCampSQL("c\"d]") + " = 1"),
              Value("x"));
}

// The literal has to survive a round trip: the engine evaluates the CDate text, and the result
// must equal the stored form of the same date and time.
TEST(SqlHelpers, DataSqlWritesWhatCDateReadsBack) {
    struct Case {
        QDateTime when;
        const char* expected;
    };
    // Midnight leaves the time out, and 30/12/1899, the zero day of Jet dates, leaves the date
    // out, so 10:30 on that day is written as a bare time.
    const Case cases[] = {
        {QDateTime(QDate(2026, 12, 17), QTime(0, 0)), "CDate('17/12/2026')"},
        {QDateTime(QDate(2026, 1, 5), QTime(9, 5, 7)), "CDate('05/01/2026 09:05:07')"},
        {QDateTime(QDate(1899, 12, 30), QTime(10, 30)), "CDate('10:30:00')"},
    };
    TestContext t;
    t.openNewDatabase();
    for (const Case& c : cases) {
        const QString literal = DataSQL(c.when);
        EXPECT_EQ(literal, QString::fromLatin1(c.expected));
        EXPECT_EQ(t.context.Connexio.scalar("Select " + literal).toString(), Value::storedDate(c.when));
    }
}

TEST(SqlHelpers, SmallTextHelpers) {
    // An empty third argument drops the last part of the IIf altogether. The queries at the end
    // show the effect: a true condition gives 'si' and a false one gives Null.
    EXPECT_EQ(SQLIIf("a>0", "1", ""), "IIf(a>0, 1)");
    EXPECT_EQ(SQLIIf("a>0", "1", "2"), "IIf(a>0, 1, 2)");
    EXPECT_EQ(AdaptaDelimitadors("[Socis].[Nom]"), "[Socis].[Nom]");
    EXPECT_EQ(DelimitadorInici, "[");
    EXPECT_EQ(DelimitadorFinal, "]");
    EXPECT_FALSE(ValorBoolea(Value()));
    // Jet stores True as -1, so a number other than 1 must count as true too.
    EXPECT_TRUE(ValorBoolea(Value(int64_t{-1})));
    EXPECT_FALSE(ValorBoolea(Value(0)));
    EXPECT_TRUE(ValorBoolea(Value(true)));

    TestContext t;
    t.openNewDatabase();
    EXPECT_EQ(t.context.Connexio.scalar("Select " + SQLIIf("2>1", "'si'", "")), Value("si"));
    EXPECT_TRUE(t.context.Connexio.scalar("Select " + SQLIIf("2<1", "'si'", "")).isNull());
}

TEST(SqlHelpers, NomTipusCampForEveryTypeCode) {
    struct Case {
        int type;
        Value size;
        int mode;
        const char* expected;  // "" after the message
    };
    // For code 130 the size decides: 255 still gives Text (255), while 256, 4000, 0 and Null give
    // Memo. The mode matters for dates: 7 is accepted in modes 0 and 2 but refused in 1, and 135
    // is accepted in 1 but refused in 0.
    const Case cases[] = {
        {11, 0, 0, "[C] Logical"},      {17, 0, 0, "[C] Byte"},          {2, 0, 0, "[C] SmallInt"},
        {3, 0, 0, "[C] Long"},          {4, 0, 0, "[C] Single"},         {5, 0, 0, "[C] Double"},
        {131, 0, 0, "[C] Double"},      {6, 0, 0, "[C] Currency"},       {7, 0, 0, "[C] DateTime"},
        {7, 0, 2, "[C] DateTime"},      {135, 0, 1, "[C] DateTime"},     {128, 0, 0, "[C] image"},
        {130, 0, 0, "[C] Memo"},        {130, 255, 0, "[C] Text (255)"}, {130, 256, 0, "[C] Memo"},
        {129, 50, 0, "[C] Text (50)"},  {130, 4000, 0, "[C] Memo"},      {130, Value(), 0, "[C] Memo"},
        {72, 0, 0, ""},                 {135, 0, 0, ""},                 {7, 0, 1, ""},
    };
    TestContext t;
    for (const Case& c : cases) {
        t.dialogs.clear();
        const bool refused = QString::fromLatin1(c.expected).isEmpty();
        // The reply is queued before the call, because a refused type shows its message while
        // NomTipusCamp runs. The accepted types must show no dialog at all.
        if (refused) t.dialogs.answerMessage(msg::OK);
        EXPECT_EQ(NomTipusCamp(t.context, c.type, c.size, "C", c.mode), QString::fromLatin1(c.expected)) << c.type;
        if (refused) {
            ASSERT_EQ(t.dialogs.calls().size(), 1u);
            EXPECT_EQ(t.dialogs.calls()[0].text, QStringLiteral("Tipus de camp no previst: C(%1)").arg(c.type));
            EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
            EXPECT_EQ(t.dialogs.calls()[0].buttons(), msg::OKOnly);
        } else {
            EXPECT_TRUE(t.dialogs.calls().empty());
        }
    }
}

TEST(SqlHelpers, SqlCrearTaulaCopiesColumnsInTheirOrder) {
    TestContext t;
    const QString source = t.makeDatabase({
        "Create Table Informe (Zona Text (50) Not Null, Clau Text (10) Not Null, Alt Long, Actiu Logical, "
        "Preu Currency, Notes Memo, Data DateTime Not Null, Foto Image)",
    }, QString(), "origen.mdb");
    t.openNewDatabase({}, QString(), "desti.mdb");
    Connection origen;
    origen.open(FormaCadenaConnexio(source, QString()));
    // The table is asked for as "informe" although it was created as "Informe", so the lookup has
    // to ignore case. Order, sizes and NOT NULL must carry over, while Memo comes back declared as
    // LongText.
    SQLCrearTaula(t.context, 0, origen, 0, t.context.Connexio, "informe");

    Recordset copy(t.context.Connexio, "Select * From Informe");
    QStringList columns;
    for (int i = 0; i < copy.fieldCount(); ++i)
        columns << copy.field(i).name + QLatin1Char(' ') + copy.field(i).declaredType +
                       (copy.field(i).nullable ? QString() : QStringLiteral(" NOT NULL"));
    EXPECT_EQ(columns, QStringList({"Zona Text (50) NOT NULL", "Clau Text (10) NOT NULL", "Alt Long", "Actiu Logical",
                                    "Preu Currency", "Notes LongText", "Data DateTime NOT NULL", "Foto image"}));

    // The statement as `SQLCrearTaula` builds it is Jet text the bridge reads.
    t.context.Connexio.execute("Create Table [T] ([A] Long NOT NULL , [B] Text (50) NULL )");
    Recordset t2(t.context.Connexio, "Select * From T");
    EXPECT_FALSE(t2.field("A").nullable);
    EXPECT_EQ(t2.field("B").definedSize(), 50);
}

TEST(SqlHelpers, IndexCampsTaulaGivesAFieldsSource) {
    TestContext t;
    test::openModelCopy(t);
    const QString sql = "Select Nom, Cognom1 & ' ' & Cognom2 As Cognoms From Socis";
    Recordset rs(t.context.Connexio, sql);
    // The flag decides what a computed column gives: its expression when true, empty text when
    // false. A plain column gives its table and name in brackets.
    EXPECT_EQ(IndexCampsTaula(t.context, rs, "Cognoms", true, sql), "Cognom1 & ' ' & Cognom2");
    EXPECT_EQ(IndexCampsTaula(t.context, rs, "Cognoms", false, sql), "");
    EXPECT_EQ(IndexCampsTaula(t.context, rs, "Nom", true, sql), "[Socis].[Nom]");

    const QString first = "Select Len(Nom) As Llarg, Nom From Socis";
    Recordset rs2(t.context.Connexio, first);
    EXPECT_EQ(IndexCampsTaula(t.context, rs2, "Llarg", true, first), "Len(Nom)");

    // Both tables have a TipusSoci column, so the joined field is asked for by its qualified name,
    // whereas Descripcio is found by its bare name.
    const QString join = "SELECT * FROM Socis INNER JOIN TipusSoci ON Socis.TipusSoci = TipusSoci.TipusSoci";
    Recordset joined(t.context.Connexio, join);
    EXPECT_EQ(IndexCampsTaula(t.context, joined, "TipusSoci.TipusSoci", true, join), "[TipusSoci].[TipusSoci]");
    EXPECT_EQ(IndexCampsTaula(t.context, joined, "Descripcio", true, join), "[TipusSoci].[Descripcio]");

    // An unknown field ends in a message and empty text, so the reply must be waiting before the
    // call.
    t.dialogs.answerMessage(msg::OK);
    EXPECT_EQ(IndexCampsTaula(t.context, rs, "NoHiEs", true, sql), "");
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Error en el càlcul dels index de nom de camp i de taula"});
}
