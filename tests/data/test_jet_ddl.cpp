// Jet data definition through the bridge: each Jet type word becomes one
// canonical declared type that reads back with the right ADO type, in the
// recordset's fields and in the schema rowsets; text lengths are enforced by
// the file itself; index names are per table; keys and foreign keys are
// listed as the upgrade reads them.
#include <gtest/gtest.h>

#include "data/recordset.h"
#include "data/schema_rowsets.h"
#include "data/sql_helpers.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// One Jet type as written in a Create Table, and what each way of reading the column back must
// report for it.
struct TypeCase {
    const char* jet;
    // The spelling kept in the file. Synonyms fall together here: Integer, Int and Long are all
    // kept as Long.
    const char* declared;
    int fieldType;    // ADO type of the recordset's field
    // Only the sized text types have one; memos and the rest report 0.
    int definedSize;  // of the field
    // Not always the number the field reports: Text is 202 on the field but 130 here, and an image
    // is 205 there and 128 here.
    int schemaType;   // DATA_TYPE of the columns rowset
    // 0 and Null are different answers: a memo has length 0, while a number or an image has none
    // at all.
    int maxLength;    // CHARACTER_MAXIMUM_LENGTH; -1 for Null
};

// Text without a length becomes Text (255), and Number without a precision becomes Double.
const TypeCase kTypes[] = {
    {"Text (20)", "Text (20)", 202, 20, 130, 20},     {"VarChar(20)", "Text (20)", 202, 20, 130, 20},
    {"Char(5)", "Text (5)", 202, 5, 130, 5},          {"Text", "Text (255)", 202, 255, 130, 255},
    {"Memo", "LongText", 203, 0, 130, 0},             {"LongText", "LongText", 203, 0, 130, 0},
    {"LongChar", "LongText", 203, 0, 130, 0},         {"Note", "LongText", 203, 0, 130, 0},
    {"Long", "Long", 3, 0, 3, -1},                    {"Integer", "Long", 3, 0, 3, -1},
    {"Int", "Long", 3, 0, 3, -1},                     {"SmallInt", "SmallInt", 2, 0, 2, -1},
    {"Short", "SmallInt", 2, 0, 2, -1},               {"Byte", "Byte", 17, 0, 17, -1},
    {"TinyInt", "Byte", 17, 0, 17, -1},               {"Single", "Single", 4, 0, 4, -1},
    {"Real", "Single", 4, 0, 4, -1},                  {"Double", "Double", 5, 0, 5, -1},
    {"Float", "Double", 5, 0, 5, -1},                 {"Number", "Double", 5, 0, 5, -1},
    {"Currency", "Currency", 6, 0, 6, -1},            {"Money", "Currency", 6, 0, 6, -1},
    {"DateTime", "DateTime", 7, 0, 7, -1},            {"Date", "DateTime", 7, 0, 7, -1},
    {"Time", "DateTime", 7, 0, 7, -1},                {"Logical", "Logical", 11, 0, 11, -1},
    {"Bit", "Logical", 11, 0, 11, -1},                {"YesNo", "Logical", 11, 0, 11, -1},
    {"Boolean", "Logical", 11, 0, 11, -1},            {"Image", "image", 205, 0, 128, -1},
    {"LongBinary", "image", 205, 0, 128, -1},         {"OLEObject", "image", 205, 0, 128, -1},
    {"Decimal(10,2)", "Decimal (10,2)", 131, 0, 131, -1}, {"Numeric(8,3)", "Decimal (8,3)", 131, 0, 131, -1},
};

// The columns rowset's row for one column.
Value schemaValue(Connection& db, const QString& table, const QString& column, const QString& field) {
    // Opens a new rowset on each call, so it sees tables created since the last one. The filter
    // needs both the table and the column to match.
    Recordset rs(db);
    rs.openSchema(adSchemaColumns);
    rs.setFilter({{{"TABLE_NAME", Criterion::Op::Equal, table}, {"COLUMN_NAME", Criterion::Op::Equal, column}}});
    // A marker text instead of Null, because Null is a right answer for some fields: a missing row
    // would otherwise pass the isNull check on the length.
    if (rs.eof()) return QStringLiteral("<no row>");
    return rs.value(field);
}

}  // namespace

TEST(JetDdl, TypesRoundTripThroughFieldsSchemaAndNomTipusCamp) {
    TestContext t;
    t.openNewDatabase();
    Connection& db = t.context.Connexio;
    int n = 0;
    for (const TypeCase& c : kTypes) {
        // A new number for each type gives T1, T2 and so on, so no table has to be dropped between
        // rounds. The copy built from the schema adds a b, as in T1b.
        const QString table = QStringLiteral("T%1").arg(++n);
        // Adds the Jet type to each failure message in this round, since the same checks run for
        // all of them.
        SCOPED_TRACE(c.jet);
        // C is Not Null and D is left nullable, so the flag checks below see both states in one
        // table.
        db.execute(QStringLiteral("Create Table %1 ([C] %2 Not Null, D Long)").arg(table, QString::fromLatin1(c.jet)));
        Recordset rs(db, QStringLiteral("Select * From ") + table);
        const FieldInfo& f = rs.field("C");
        EXPECT_EQ(f.declaredType, QString::fromLatin1(c.declared));
        EXPECT_EQ(f.adoType(), c.fieldType);
        EXPECT_EQ(f.definedSize(), c.definedSize);
        EXPECT_FALSE(f.nullable);

        EXPECT_EQ(schemaValue(db, table, "C", "DATA_TYPE").toLong(), c.schemaType);
        const Value length = schemaValue(db, table, "C", "CHARACTER_MAXIMUM_LENGTH");
        if (c.maxLength < 0) EXPECT_TRUE(length.isNull());
        else EXPECT_EQ(length.toLong(), c.maxLength);
        // Bit 0x20 of COLUMN_FLAGS marks a column that accepts Null. It is masked out because
        // other bits may be set as well.
        EXPECT_EQ(schemaValue(db, table, "C", "COLUMN_FLAGS").toLong() & 0x20, 0) << "not nullable";
        EXPECT_EQ(schemaValue(db, table, "D", "COLUMN_FLAGS").toLong() & 0x20, 0x20) << "nullable";

        // The column definition the upgrade builds from the schema makes the
        // same declared type again (a decimal comes back as a double).
        const QString definition = NomTipusCamp(t.context, c.schemaType, c.maxLength < 0 ? Value() : Value(c.maxLength), "C");
        // The definition already holds the column's name, so it stands alone between the
        // parentheses.
        db.execute(QStringLiteral("Create Table %1b (%2)").arg(table, definition));
        Recordset again(db, QStringLiteral("Select * From %1b").arg(table));
        if (c.schemaType == 131) EXPECT_EQ(again.field("C").declaredType, "Double");
        else EXPECT_EQ(again.field("C").declaredType, QString::fromLatin1(c.declared)) << definition.toStdString();
    }
    // NomTipusCamp is given the whole context, dialogs included; no type in the table may make it
    // show a message.
    EXPECT_TRUE(t.dialogs.messages().empty());
}

TEST(JetDdl, MemoKeepsTextAndTheFileRefusesOverlongText) {
    TestContext t;
    t.openNewDatabase({"Create Table T (Codi Text (10) Primary Key, Notes Memo, Import Currency)"});
    Connection& db = t.context.Connexio;
    // Once as a literal and once as a bound value, since the two reach the file by different ways.
    // In SQLite a declared type that contains TEXT gives the column text affinity; under numeric
    // affinity '0012' would be kept as 12.
    db.execute("Insert Into T (Codi, Notes) Values ('a', '0012')");
    db.execute("Insert Into T (Codi, Notes) Values (?, ?)", {QStringLiteral("b"), QStringLiteral("007")});
    EXPECT_EQ(db.scalar("Select Notes From T Where Codi = 'a'"), Value("0012"));
    EXPECT_EQ(db.scalar("Select Notes From T Where Codi = 'b'"), Value("007"));
    // Asks the engine how the value is stored, which a comparison after reading might not reveal.
    EXPECT_EQ(db.scalar("Select typeof(Notes) From T Where Codi = 'a'").toString(), "text");

    // Raw SQL past the recordset: the file itself refuses what does not fit.
    EXPECT_THROW(db.execute("Insert Into T (Codi) Values ('12345678901')"), Error);
    EXPECT_THROW(db.execute("Update T Set Codi = 'abcdefghijk' Where Codi = 'a'"), Error);
    // Exactly ten characters, the longest that fits; the refused values above have eleven.
    db.execute("Insert Into T (Codi) Values ('1234567890')");
    db.execute(QStringLiteral("Insert Into T (Codi) Values ('àààààààààà')"));  // ten characters, not ten bytes
    // A key never holds Null.
    EXPECT_THROW(db.execute("Insert Into T (Notes) Values ('x')"), Error);
    // Counts a, b and the two ten-character codes: the refused statements left no row behind.
    EXPECT_EQ(db.scalar("Select count(*) From T").toLong(), 4);
}

// SQLite keeps index names in one space for the whole database, so the bridge stores them with
// their table, as A.Nom and B.Nom, and shows them without it.
TEST(JetDdl, IndexesArePerTableAndListedInKeyOrder) {
    TestContext t;
    t.openNewDatabase({
        "Create Table A (K Long, Nom Text (20), Data DateTime, Constraint PK_A Primary Key (K))",
        "Create Table B (K Long Primary Key, Nom Text (20), Codi Text (5) Unique)",
        "Create Index Nom On A (Nom, Data Desc)",
        "Create Index Nom On B (Nom)",  // the same name on another table
        "Create Unique Index Codi2 On A (Data) With Ignore Null",
    });
    Connection& db = t.context.Connexio;
    EXPECT_EQ(db.scalar("Select count(*) From sqlite_master Where type = 'index' And name In ('A.Nom', 'B.Nom')").toLong(), 2);

    Recordset rs(db);
    rs.openSchema(adSchemaIndexes);
    // Makes one line for each column of each index, so the two-column index Nom on A gives two
    // lines.
    const QStringList rows = [&] {
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(rs.value("TABLE_NAME").toString(), rs.value("INDEX_NAME").toString(),
                            rs.value("PRIMARY_KEY").toBool() ? "pk" : "-", rs.value("UNIQUE").toBool() ? "u" : "-",
                            rs.value("ORDINAL_POSITION").toString(), rs.value("COLUMN_NAME").toString(),
                            rs.value("COLLATION").toString());
        return out;
    }();
    // Rows come by table, index and position. The last number is the direction: 1 ascending, 2 for
    // the column declared Desc. A key without a name is listed as PrimaryKey, and a Unique
    // column's index takes the column's name.
    EXPECT_EQ(rows, QStringList({"A Codi2 - u 1 Data 1", "A Nom - - 1 Nom 1", "A Nom - - 2 Data 2",
                                 "A PK_A pk u 1 K 1", "B Codi - u 1 Codi 1" /* a UNIQUE column */,
                                 "B Nom - - 1 Nom 1", "B PrimaryKey pk u 1 K 1"}));

    // Null keys stay out of an index "With Ignore Null"; others are unique.
    db.execute("Insert Into A (K) Values (1)");
    // A second row without Data is accepted by the unique index.
    db.execute("Insert Into A (K) Values (2)");
    db.execute("Insert Into A (K, Data) Values (3, #1/1/2026#)");
    EXPECT_THROW(db.execute("Insert Into A (K, Data) Values (4, #1/1/2026#)"), Error);
    db.execute("Insert Into B (K, Codi) Values (1, 'x')");
    // 'X' repeats 'x', because text keys are compared without regard to case.
    EXPECT_THROW(db.execute("Insert Into B (K, Codi) Values (2, 'X')"), Error);

    db.execute("Drop Index Nom On A");
    EXPECT_EQ(db.scalar("Select count(*) From sqlite_master Where name = 'A.Nom'").toLong(), 0);
    EXPECT_EQ(db.scalar("Select count(*) From sqlite_master Where name = 'B.Nom'").toLong(), 1);
    // The Unique column was given no constraint name, so it is dropped by the name the rowset
    // lists. The insert that failed above then goes through.
    db.execute("Alter Table B Drop Constraint Codi");
    db.execute("Insert Into B (K, Codi) Values (2, 'X')");
}

TEST(JetDdl, AddingColumnsAndWhatNeedsARebuild) {
    TestContext t;
    // The row is there before any column is added, so the checks below also show what an existing
    // row receives.
    t.openNewDatabase({"Create Table T (K Long Primary Key)", "Insert Into T Values (1)"});
    Connection& db = t.context.Connexio;
    db.execute("Alter Table T Add Column Nom Text (5)");
    db.execute("Alter Table [T] Add [IBAN] Text (34) NULL , Import Currency Default 0, Actiu YesNo Not Null Default True");
    Recordset rs(db, "Select * From T");
    EXPECT_EQ(rs.field("IBAN").definedSize(), 34);
    EXPECT_EQ(rs.field("Import").adoType(), 6);
    // The default fills the row that already existed; a Not Null column could not be added to it
    // without one.
    EXPECT_EQ(rs.value("Actiu").toBool(), true);
    // Six characters for Text (5): the length is enforced on columns added later too.
    EXPECT_THROW(db.execute("Update T Set Nom = '123456'"), Error);

    // Changes the engine cannot make in place rebuild the table (the table
    // change tests hold the rest); adding several columns where one needs a
    // rebuild names itself.
    db.execute("Alter Table T Alter Column Nom Text (10)");
    EXPECT_EQ(Recordset(db, "Select * From T").field("Nom").definedSize(), 10);
    // B is Not Null without a default, which cannot be added in place.
    EXPECT_THROW(db.execute("Alter Table T Add A Long, B Long Not Null"), Error);
    // K, Nom, IBAN, Import and Actiu: the refused statement did not leave A behind.
    EXPECT_EQ(Recordset(db, "Select * From T").fieldCount(), 5);
}

TEST(JetDdl, ForeignKeysAndTablesAreListedForTheUpgrade) {
    TestContext t;
    t.openNewDatabase({
        "Create Table Pare (K1 Long, K2 Text (5), Constraint PrimaryKey Primary Key (K1, K2))",
        "Create Table Fill (Id Long Primary Key, P1 Long, P2 Text (5), Constraint FK_Pare Foreign Key (P1, P2) "
        "References Pare (K1, K2) On Update Cascade On Delete No Action)",
        "Create View Vista As Select * From Fill",
    });
    Connection& db = t.context.Connexio;
    Recordset fk(db);
    fk.openSchema(adSchemaForeignKeys);
    QStringList rows;
    // A foreign key over two columns gives two rows, tied together by FK_NAME and ordered by
    // ORDINAL, which starts at 1.
    for (fk.moveFirst(); !fk.eof(); fk.moveNext())
        rows << QStringLiteral("%1 %2.%3 -> %4.%5 #%6 %7/%8 %9")
                    .arg(fk.value("FK_NAME").toString(), fk.value("FK_TABLE_NAME").toString(),
                         fk.value("FK_COLUMN_NAME").toString(), fk.value("PK_TABLE_NAME").toString(),
                         fk.value("PK_COLUMN_NAME").toString(), fk.value("ORDINAL").toString(),
                         fk.value("UPDATE_RULE").toString(), fk.value("DELETE_RULE").toString(),
                         fk.value("PK_NAME").toString());
    EXPECT_EQ(rows, QStringList({"FK_Pare Fill.P1 -> Pare.K1 #1 CASCADE/NO ACTION PrimaryKey",
                                 "FK_Pare Fill.P2 -> Pare.K2 #2 CASCADE/NO ACTION PrimaryKey"}));

    Recordset tables(db);
    tables.openSchema(adSchemaTables);
    QStringList kinds;
    for (tables.moveFirst(); !tables.eof(); tables.moveNext())
        kinds << tables.value("TABLE_NAME").toString() + QLatin1Char(' ') + tables.value("table_type").toString();
    EXPECT_EQ(kinds, QStringList({"Fill TABLE", "Pare TABLE", "Vista VIEW"}));

    // Columns come by name; their position is a field.
    Recordset columns(db);
    columns.openSchema(adSchemaColumns);
    // Written in lower case although the table is Fill: the filter matches text without regard to
    // case.
    columns.setFilter({{{"TABLE_NAME", Criterion::Op::Equal, "fill"}}});
    QStringList names;
    for (columns.moveFirst(); !columns.eof(); columns.moveNext())
        names << columns.value("COLUMN_NAME").toString() + columns.value("ORDINAL_POSITION").toString();
    // Each entry is the name followed by its position, counted from 1: "P12" is P1 in place 2.
    EXPECT_EQ(names, QStringList({"Id1", "P12", "P23"}));
}

TEST(JetDdl, SchemaRowsetsAreReadOnly) {
    TestContext t;
    t.openNewDatabase({"Create Table T (K Long)"});
    Recordset rs(t.context.Connexio);
    rs.openSchema(adSchemaTables);
    // Fatal, because setValue below needs a current row.
    ASSERT_FALSE(rs.eof());
    rs.setValue("TABLE_NAME", "X");
    // The change is accepted in memory and refused only when it is to be written.
    EXPECT_THROW(rs.update(), Error);
    EXPECT_THROW(rs.openSchema(99), Error);
}
