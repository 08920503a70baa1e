/*
 * Tests a recordset that reads a query's rows into memory, moves among them, and writes edits back
 * to SQLite one row at a time. An edit starts with setValue or addNew and stays pending until
 * update or a move saves it, or cancelUpdate drops it. Saving compares the values read earlier
 * with those now stored, so that a change made by another station is noticed; resync renews those
 * values and keeps the edit. Many tests therefore check both the rows in memory and the table, and
 * several open a second connection to act as the other station.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "data/recordset.h"
#include "support/idle_statements.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::NoActiveStatement;
using orvalda::test::TestContext;

namespace {

class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The rows are chosen for their differences: Dins is true (-1), false (0) and NULL, Alta
        // is NULL for Pere, O'Neil has a quote in his name, and Nom holds only 10 characters.
        // CodiTipus and Descripcio exist in both tables, so joins have names to tell apart.
        t.openNewDatabase({
            "CREATE TABLE TipusSoci (CodiTipus Long NOT NULL PRIMARY KEY, Descripcio Text (30) COLLATE NOCASE)",
            "CREATE TABLE Socis (CodiSoci Long NOT NULL PRIMARY KEY, Nom Text (10) COLLATE NOCASE, "
            "CodiTipus Long, Descripcio Text (30), Quota Currency, Alta DateTime, Dins Logical DEFAULT 0, "
            "Notes LongText, Foto image)",
            "INSERT INTO TipusSoci VALUES (1, 'Diürn'), (2, 'Nocturn')",
            "INSERT INTO Socis (CodiSoci, Nom, CodiTipus, Descripcio, Quota, Alta, Dins) VALUES "
            "(10, 'Anna', 1, 'a', 45.5, '2026-01-02 00:00:00', -1), (20, 'Pere', 2, 'b', 30, NULL, 0), "
            "(30, 'O''Neil', 1, 'c', 12.25, '2026-03-04 08:30:00', NULL)",
        });
    }
    // Returns a reference, so the recordsets of a test and its direct SQL work on one and the same
    // connection.
    Connection& db() { return t.context.Connexio; }
    TestContext t;
};

}  // namespace

TEST_F(RecordsetTest, ReadsFieldsByNameAndDeclaredType) {
    Recordset rs(db(), "SELECT * FROM Socis ORDER BY CodiSoci");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value("nom").toString(), "Anna");
    EXPECT_EQ(rs.value("QUOTA").type(), Value::Type::Money);
    EXPECT_EQ(rs.value("Quota").toMoney(), Money::fromCents(4550));
    EXPECT_EQ(rs.value("Alta").toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    EXPECT_TRUE(rs.value("Dins").toBool());
    rs.moveLast();
    EXPECT_TRUE(rs.value("Dins").isNull());
    EXPECT_FALSE(rs.value("Dins").toBool()) << "a Null boolean reads as False";

    const FieldInfo& nom = rs.field("Nom");
    // The declared column type decides the number, not the stored value: Text gives 202, LongText
    // 203 and image 205, although no row has anything in Notes or Foto.
    EXPECT_EQ(nom.adoType(), 202);
    EXPECT_EQ(nom.definedSize(), 10);
    EXPECT_EQ(nom.table, "Socis");
    EXPECT_EQ(rs.field("CodiSoci").nullable, false);
    EXPECT_TRUE(rs.field("CodiSoci").primaryKey);
    EXPECT_EQ(rs.field("Notes").adoType(), 203);
    EXPECT_EQ(rs.field("Quota").adoType(), 6);
    EXPECT_EQ(rs.field("Alta").adoType(), 7);
    EXPECT_EQ(rs.field("Dins").adoType(), 11);
    EXPECT_EQ(rs.field("Foto").adoType(), 205);
    // A misspelt field name throws instead of reading as Null, which would pass for an empty
    // column.
    EXPECT_THROW(rs.value("NoSuchField"), Error);
}

TEST_F(RecordsetTest, SharedNamesOverAJoinCarryTheirTable) {
    Recordset rs(db(), "SELECT * FROM Socis INNER JOIN TipusSoci ON Socis.CodiTipus = TipusSoci.CodiTipus "
                       "ORDER BY CodiSoci");
    // CodiTipus and Descripcio come from both tables and take the table as prefix. Anna has type
    // 1, so her row shows 'Diürn' from TipusSoci and 'a' from Socis under two distinct names.
    EXPECT_TRUE(rs.hasField("Socis.CodiTipus"));
    EXPECT_TRUE(rs.hasField("TipusSoci.Descripcio"));
    EXPECT_TRUE(rs.hasField("Nom")) << "unique names stay plain";
    EXPECT_FALSE(rs.hasField("Descripcio")) << "a shared name alone is ambiguous";
    EXPECT_EQ(rs.value("TipusSoci.Descripcio").toString(), "Diürn");
    EXPECT_EQ(rs.value("Socis.Descripcio").toString(), "a");

    // A join in parentheses names its columns the same way.
    Recordset niuat(db(), "SELECT Socis.*, TipusSoci.Descripcio FROM TipusSoci INNER JOIN (Socis INNER JOIN TipusSoci "
                          "AS T ON Socis.CodiTipus = T.CodiTipus) ON TipusSoci.CodiTipus = Socis.CodiTipus");
    EXPECT_TRUE(niuat.hasField("CodiTipus"));
    EXPECT_EQ(niuat.field("CodiTipus").table, "Socis");
    EXPECT_TRUE(niuat.hasField("Socis.Descripcio") && niuat.hasField("TipusSoci.Descripcio"));
}

TEST_F(RecordsetTest, MovesBookmarksAndEnds) {
    Recordset empty(db(), "SELECT * FROM Socis WHERE CodiSoci < 0");
    // An empty result is at both ends at once and has no current row, so reading a field throws.
    EXPECT_TRUE(empty.bof());
    EXPECT_TRUE(empty.eof());
    EXPECT_THROW(empty.value("Nom"), Error);

    Recordset rs(db(), "SELECT * FROM Socis ORDER BY CodiSoci");
    EXPECT_EQ(rs.recordCount(), 3);
    rs.moveNext();
    // Marks row 20. Two more moves pass row 30 and reach the end, where a further move throws; the
    // bookmark still leads back to 20 from there.
    const auto mark = rs.bookmark();
    rs.moveNext();
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.moveNext(), Error);
    rs.setBookmark(mark);
    EXPECT_EQ(rs.value("CodiSoci").toLong(), 20);
    // From 20 the first step reaches 10 and the second passes before it, which sets bof without
    // throwing.
    rs.movePrevious();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
}

TEST_F(RecordsetTest, FindsAndFiltersWithLiteralValues) {
    Recordset rs(db(), "SELECT * FROM Socis ORDER BY CodiSoci");
    EXPECT_TRUE(rs.find({"Nom", Criterion::Op::Equal, "o'neil"}));
    EXPECT_EQ(rs.value("CodiSoci").toLong(), 30);

    // find searches from the current row onwards. The previous search stopped on row 30, so
    // without going back to the first row Pere at 20 would be missed.
    rs.moveFirst();
    EXPECT_TRUE(rs.find({"Nom", Criterion::Op::Like, "p*"}));
    EXPECT_EQ(rs.value("CodiSoci").toLong(), 20);
    // The 1 skips the current row. Standing on Pere, the search sees only O'Neil, finds nothing
    // and ends past the last row.
    EXPECT_FALSE(rs.find({"Nom", Criterion::Op::Equal, "Pere"}, 1));
    EXPECT_TRUE(rs.eof());

    rs.moveLast();
    // Row 30 also has type 1 and would match at once, so it is skipped; going backward, 20 has
    // type 2 and 10 is the first match.
    EXPECT_TRUE(rs.find({"CodiTipus", Criterion::Op::Equal, 1}, 1, Recordset::Direction::Backward));
    EXPECT_EQ(rs.value("CodiSoci").toLong(), 10);

    // Criteria within a group must all hold, and a row passes if one group does. Row 10 passes the
    // first group with 45,50 over 20,00, row 30 fails it with 12,25, and row 20 passes by its
    // name, whatever the case: two rows.
    rs.setFilter({{{"CodiTipus", Criterion::Op::Equal, "1"}, {"Quota", Criterion::Op::Greater, Money::fromCents(2000)}},
                  {{"Nom", Criterion::Op::Equal, "PERE"}}});
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.value("CodiSoci").toLong(), 10);
    rs.clearFilter();
    EXPECT_EQ(rs.recordCount(), 3);
}

TEST_F(RecordsetTest, AddsUpdatesAndDeletesRowsInTheTable) {
    Recordset rs(db(), "SELECT * FROM Socis ORDER BY CodiSoci");
    rs.addNew();
    rs.setValue("CodiSoci", 40);
    rs.setValue("Nom", "Joan");
    // Typed text is converted by the column's type: the comma is the decimal sign, and the date is
    // read day first, so 05/06/2026 is stored as 5 June.
    rs.setValue("Quota", "12,34");
    rs.setValue("Alta", "05/06/2026");
    rs.update();
    EXPECT_EQ(rs.value("Dins").toBool(), false) << "an unset column reads back its default";
    EXPECT_EQ(db().scalar("SELECT Alta FROM Socis WHERE CodiSoci = 40").toString(), "2026-06-05 00:00:00");
    EXPECT_EQ(db().scalar("SELECT Quota FROM Socis WHERE CodiSoci = 40").toDouble(), 12.34);

    rs.moveFirst();
    rs.setValue("Nom", "Anna M.");
    rs.moveNext();  // moving away saves the pending edit
    EXPECT_EQ(db().scalar("SELECT Nom FROM Socis WHERE CodiSoci = 10").toString(), "Anna M.");

    // The move has already made 20 the current row, so it is Pere who goes, not the row just
    // edited.
    rs.deleteCurrent();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Socis WHERE CodiSoci = 20").toLong(), 0);
    EXPECT_EQ(rs.value("CodiSoci").toLong(), 30) << "the next row becomes current";

    rs.setValue("Nom", "Changed");
    rs.cancelUpdate();
    EXPECT_EQ(rs.value("Nom").toString(), "O'Neil");
    rs.requery();
    // Three rows at first, one added and one deleted: a fresh reading gives three again.
    EXPECT_EQ(rs.recordCount(), 3);
}

// A row added in a transaction that was then rolled back is no longer in the
// file: forgetting it takes it out of the rows read and touches nothing
// stored; the recordset goes on adding, and a pending addition is only
// cancelled.
TEST_F(RecordsetTest, ARowForgottenLeavesTheRowsReadAsTheFileHoldsThem) {
    Recordset rs(db(), "SELECT * FROM Socis ORDER BY CodiSoci");
    {
        // The transaction leaves its block without a commit, so the insert is undone in the file.
        // The recordset is not told and still counts four rows until the new one is forgotten.
        Transaction tx(db());
        rs.addNew();
        rs.setValue("CodiSoci", 40);
        rs.update();
    }
    EXPECT_EQ(rs.recordCount(), 4);
    rs.forgetCurrent();
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_TRUE(rs.eof()) << "as after deleting the last row";
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Socis").toLong(), 3);

    rs.moveFirst();
    rs.forgetCurrent();
    EXPECT_EQ(rs.value("CodiSoci").toLong(), 20) << "the next row becomes current";
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Socis WHERE CodiSoci = 10").toLong(), 1) << "the file keeps it";

    rs.addNew();
    rs.setValue("CodiSoci", 50);
    // With an addition pending, forgetting drops only the addition: row 20 is current again, and
    // 20 and 30 are the two rows left in memory.
    rs.forgetCurrent();
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::None);
    EXPECT_EQ(rs.value("CodiSoci").toLong(), 20);
    EXPECT_EQ(rs.recordCount(), 2);

    rs.addNew();
    rs.setValue("CodiSoci", 60);
    rs.update();
    // The file holds 10, 20, 30 and 60. Row 10 was forgotten only in memory, so the requery brings
    // it back and the counts agree at four.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Socis").toLong(), 4);
    rs.requery();
    EXPECT_EQ(rs.recordCount(), 4);
}

// A backup or repair closes the shared connection and opens it again while
// windows keep their recordsets: their next add, change or delete still writes.
TEST_F(RecordsetTest, WritesGoOnAfterTheConnectionIsClosedAndOpenedAgain) {
    Recordset rs(db(), "SELECT * FROM Socis ORDER BY CodiSoci");
    const auto afegeix = [&](long codi) {
        rs.addNew();
        rs.setValue("CodiSoci", codi);
        rs.setValue("Nom", "Nou");
        rs.update();
    };
    const auto canvia = [&](const char* nom) {
        // Goes to the first row before editing, so the change lands on row 10 and not on the row
        // just added, which is current after afegeix.
        rs.moveFirst();
        rs.setValue("Nom", nom);
        rs.update();
    };
    // Every write once before, so each has a statement prepared on the old opening.
    afegeix(40);
    canvia("Anna M.");
    // An added row stands last among the rows read whatever its key, so this deletes the one
    // afegeix has just put in.
    rs.moveLast();
    rs.deleteCurrent();

    // Two rounds, because the first prepares its statements anew: the second shows that those too
    // are replaced after another reopening, not just the ones from before the loop.
    for (int obertura = 0; obertura < 2; ++obertura) {
        SCOPED_TRACE(obertura);
        db().close();
        db().open(t.context.CadenaConnexio);
        afegeix(50 + obertura);
        canvia(obertura == 0 ? "Anna N." : "Anna O.");
        rs.moveLast();
        rs.deleteCurrent();
        EXPECT_EQ(db().scalar("SELECT Nom FROM Socis WHERE CodiSoci = 10").toString(), obertura == 0 ? "Anna N." : "Anna O.");
        // Rows 40, 50 and 51 were each deleted after being added, so a count above zero means a
        // delete did not reach the file.
        EXPECT_EQ(db().scalar("SELECT count(*) FROM Socis WHERE CodiSoci >= 40").toLong(), 0);
        EXPECT_THAT(db().activeStatements(), ::testing::IsEmpty());
    }
}

TEST_F(RecordsetTest, RefusesValuesThatDoNotFitAndWritesNothing) {
    Recordset rs(db(), "SELECT * FROM Socis ORDER BY CodiSoci");
    // EXPECT_THROW would check only the type. Catching the error allows its number to be compared,
    // and FAIL marks the case where nothing is thrown.
    try {
        rs.setValue("Nom", "Massa llarg per a deu");
        FAIL() << "over-long text accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), error_numbers::kValueTooLong);
    }
    try {
        rs.setValue("CodiTipus", "abc");
        FAIL() << "text accepted into a number";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), error_numbers::kTypeMismatch);
    }
    // 31 February has the right form but is no real date; it is refused, not carried over into
    // March.
    EXPECT_THROW(rs.setValue("Alta", "31/02/2026"), Error);
    rs.cancelUpdate();
    EXPECT_EQ(db().scalar("SELECT Nom FROM Socis WHERE CodiSoci = 10").toString(), "Anna");
}

// A text column holds as many characters as its size, counted as the data
// file's own check counts them: a character outside the basic plane (an
// emoji, two UTF-16 units) is one, as an accented letter is.
TEST_F(RecordsetTest, ATextColumnHoldsItsSizeInCharactersWhateverTheirEncoding) {
    const QString cotxe = QString::fromUtf8("\xF0\x9F\x9A\x97");  // U+1F697, one character
    // All five texts are judged against the 10 characters of Nom. Ten cars are 20 UTF-16 units and
    // fit; the accented name is exactly 10 characters though longer in UTF-8 bytes; eleven cars
    // are one too many.
    const struct {
        QString nom;
        bool cap;
    } cases[] = {{cotxe.repeated(10), true},
                 {QString::fromUtf8("Àngels Çò "), true},
                 {QStringLiteral("Anna ") + cotxe.repeated(5), true},
                 {cotxe.repeated(11), false},
                 {QStringLiteral("Anna Maria ") + cotxe, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nom.toStdString());
        // Each case reads the table again, so neither a refused value nor the name saved by the
        // case before is still pending or out of date in it.
        Recordset rs(db(), "SELECT * FROM Socis ORDER BY CodiSoci");
        try {
            rs.setValue("Nom", c.nom);
            rs.update();
            EXPECT_TRUE(c.cap) << "accepted";
            EXPECT_EQ(db().scalar("SELECT Nom FROM Socis WHERE CodiSoci = 10").toString(), c.nom);
        } catch (const Error& error) {
            EXPECT_FALSE(c.cap) << error.numberAndDescription().toStdString();
            EXPECT_EQ(error.number(), error_numbers::kValueTooLong);
        }
    }
}

TEST_F(RecordsetTest, ARowChangedByAnotherStationIsNotOverwrittenBlindly) {
    Recordset rs(db(), "SELECT * FROM Socis ORDER BY CodiSoci");
    Connection other;
    other.open(t.context.CadenaConnexio);
    // rs read row 10 before this, so it still shows the row and accepts an edit; only the save
    // finds that the row is no longer there.
    other.execute("DELETE FROM Socis WHERE CodiSoci = 10");
    rs.setValue("Nom", "Lost");
    try {
        rs.update();
        FAIL() << "a removed row saved";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), error_numbers::kRowChangedElsewhere);
        EXPECT_EQ(error.description(), "Otro usuario ha cambiado o eliminado el registro desde que se leyó.");
    }
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::Editing) << "a failed save stays pending for the caller to cancel";
    EXPECT_EQ(rs.value("Nom").toString(), "Lost");
    EXPECT_THROW(rs.resync(), Error) << "the row is gone";
    rs.cancelUpdate();
    // Two rows remain: the failed save has not put the removed row back.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Socis").toLong(), 2);
}

// A save finds its row by key and by the values read of the columns it
// changes: a change elsewhere to one of them is refused and the edit kept; a
// change elsewhere to another column is kept, not overwritten. The stored
// forms other programs write (a date without its time, true as 1, an amount
// with more decimals than kept) are not taken for a change.
TEST_F(RecordsetTest, ASaveIsRefusedOnlyWhenAColumnItChangesWasChangedElsewhere) {
    Connection other;
    other.open(t.context.CadenaConnexio);
    struct Case {
        const char* elsewhere;  // run on the other connection after the read
        const char* field;      // then this field is set here and saved
        Value typed;
        bool refused;
    } cases[] = {
        {"UPDATE Socis SET Nom = 'Altre' WHERE CodiSoci = 10", "Nom", "Meu", true},
        {"UPDATE Socis SET Quota = 46 WHERE CodiSoci = 10", "Quota", "47", true},
        {"UPDATE Socis SET Dins = 0 WHERE CodiSoci = 10", "Dins", false, true},
        {"UPDATE Socis SET Alta = '2026-01-03' WHERE CodiSoci = 10", "Alta", "04/01/2026", true},
        {"UPDATE Socis SET Descripcio = 'z' WHERE CodiSoci = 10", "Nom", "Meu", false},
        {"UPDATE Socis SET Alta = '2026-01-02' WHERE CodiSoci = 10", "Alta", "05/01/2026", false},
        {"UPDATE Socis SET Dins = 1 WHERE CodiSoci = 10", "Dins", false, false},
        {"UPDATE Socis SET Quota = 45.50000001 WHERE CodiSoci = 10", "Quota", "47", false},
        {"UPDATE Socis SET Nom = 'ANNA' WHERE CodiSoci = 10", "Nom", "Meu", false},  // compared as Jet does, any case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elsewhere);
        // Puts row 10 back to its first values, since the case before has changed it. This must
        // come before the recordset reads, and the change elsewhere after, or there would be no
        // difference for the save to find.
        db().execute("UPDATE Socis SET Nom = 'Anna', Descripcio = 'a', Quota = 45.5, Alta = '2026-01-02 00:00:00', "
                     "Dins = -1 WHERE CodiSoci = 10");
        Recordset rs(db(), "SELECT * FROM Socis ORDER BY CodiSoci");
        other.execute(c.elsewhere);
        rs.setValue(c.field, c.typed);
        // Kept after conversion to the column's type, so the later comparison is between two
        // amounts or dates and not with typed text such as "47".
        const Value typed = rs.value(c.field);
        if (c.refused) {
            EXPECT_THROW(rs.update(), Error);
            EXPECT_EQ(rs.editMode(), Recordset::EditMode::Editing);
            EXPECT_EQ(rs.value(c.field), typed) << "the user's edit is kept";
            // Read again, the user's value stands over the stored row and now saves.
            rs.resync();
            EXPECT_EQ(rs.editMode(), Recordset::EditMode::Editing);
            rs.update();
        } else {
            // These saves go through although the stored text or number differs: 45.50000001, for
            // example, is 45.5 in the four decimals kept, the same amount that was read.
            rs.update();
        }
        EXPECT_TRUE(NoActiveStatement(db()));
        Recordset stored(db(), "SELECT * FROM Socis WHERE CodiSoci = 10");
        EXPECT_EQ(stored.value(c.field), rs.value(c.field)) << "the user's value is stored";
        // The save writes only the columns that were set, so the 'z' stored elsewhere outlives the
        // change of Nom.
        if (QString(c.elsewhere).contains("Descripcio")) {
            EXPECT_EQ(stored.value("Descripcio").toString(), "z") << "another column changed elsewhere is kept";
        }
    }
}

// Resync brings in what other stations stored in the columns the user did
// not touch.
TEST_F(RecordsetTest, ResyncReadsTheOtherColumnsAgainAndKeepsTheEdit) {
    Recordset rs(db(), "SELECT * FROM Socis INNER JOIN TipusSoci ON Socis.CodiTipus = TipusSoci.CodiTipus "
                       "ORDER BY CodiSoci");
    // Changes a column the user leaves alone and also Nom, which the user edits. Resync shows the
    // new Quota, keeps "Anna Maria" on screen and takes 'Ana' as the value read, so the update is
    // not refused.
    db().execute("UPDATE Socis SET Quota = 99, Nom = 'Ana' WHERE CodiSoci = 10");
    db().execute("UPDATE TipusSoci SET Descripcio = 'De dia' WHERE CodiTipus = 1");
    rs.setValue("Nom", "Anna Maria");
    rs.resync();
    EXPECT_EQ(rs.value("Nom").toString(), "Anna Maria");
    EXPECT_EQ(rs.value("Quota").toMoney(), Money::fromCents(9900));
    EXPECT_EQ(rs.value("TipusSoci.Descripcio").toString(), "De dia");
    rs.update();
    EXPECT_EQ(db().scalar("SELECT Nom FROM Socis WHERE CodiSoci = 10").toString(), "Anna Maria");
    EXPECT_TRUE(NoActiveStatement(db()));
}

// No statement stays active between calls: each would hold the data file's
// read lock, and a station that added one row kept every other station's
// save waiting until its next one.
TEST_F(RecordsetTest, NoStatementStaysActiveBetweenCalls) {
    Connection other;
    other.open(t.context.CadenaConnexio);
    other.setBusyWait(200);  // the other station would wait, not fail, if the file were held
    Recordset rs(db(), "SELECT * FROM Socis ORDER BY CodiSoci");
    // The steps run in order on one recordset and build on each other: the second renames the row
    // the first added, and the third deletes row 10. Moving one changes what the later ones work
    // on.
    const std::function<void()> steps[] = {
        [&] { rs.addNew(); rs.setValue("CodiSoci", 40); rs.setValue("Nom", "Nou"); rs.update(); },  // reads defaults back
        [&] { rs.setValue("Nom", "Nova"); rs.update(); },
        [&] { rs.moveFirst(); rs.deleteCurrent(); },
        [&] { rs.requery(); },
        [&] { rs.setValue("Nom", "X"); rs.resync(); rs.cancelUpdate(); },
        [&] { db().scalar("SELECT count(*) FROM Socis"); },
        [&] { Recordset schema(db()); schema.openSchema(4); },
    };
    int step = 0;
    for (const auto& run : steps) {
        SCOPED_TRACE(step++);
        run();
        EXPECT_TRUE(NoActiveStatement(db()));
        // Sets a column to itself: the data stay the same, but SQLite still needs the write lock,
        // which it cannot get while another connection holds a read open.
        EXPECT_NO_THROW(other.execute("UPDATE TipusSoci SET Descripcio = Descripcio WHERE CodiTipus = 1"));
    }
}

// Typed text is read in the euro form only: "1.500" is a thousand and five
// hundred, never one and a half; whole numbers round halves to even and must
// fit their column; anything else is refused naming the field.
TEST_F(RecordsetTest, TypedNumbersAreReadInTheEuroForm) {
    db().execute("CREATE TABLE Tipus (Id Long NOT NULL PRIMARY KEY, Import Currency, N Long, Petit SmallInt, "
                 "Octet Byte, D Double)");
    db().execute("INSERT INTO Tipus (Id) VALUES (1)");
    struct Case {
        const char* field;
        const char* typed;
        Value stored;  // Null: refused with this number
        long error = 0;
    } cases[] = {
        {"Import", "1.500", Money::fromCents(150000)},
        {"Import", "1.500,00", Money::fromCents(150000)},
        {"Import", "1,5", Money::fromCents(150)},
        {"Import", "-2.000,25 €", Money::fromCents(-200025)},
        {"Import", "1.5", {}, error_numbers::kTypeMismatch},
        {"Import", "1,23456", {}, error_numbers::kTypeMismatch},
        {"N", "1.500", int64_t{1500}},
        {"N", "2,5", int64_t{2}},
        {"N", "3,5", int64_t{4}},
        {"N", "1.5", {}, error_numbers::kTypeMismatch},
        {"N", "3.000.000.000", {}, error_numbers::kOverflow},
        {"Petit", "40.000", {}, error_numbers::kOverflow},
        {"Octet", "-1", {}, error_numbers::kOverflow},
        {"Octet", "255", int64_t{255}},
        {"D", "1.234,5", 1234.5},
        {"D", "1e3", {}, error_numbers::kTypeMismatch},
    };
    // One recordset serves all the cases, so a refused value must leave it fit to take and save
    // the next one.
    Recordset rs(db(), "SELECT * FROM Tipus");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        if (c.error != 0) {
            try {
                rs.setValue(c.field, QString::fromUtf8(c.typed));
                FAIL() << "accepted";
            } catch (const Error& error) {
                EXPECT_EQ(error.number(), c.error);
                // The description has to name the field in quotes, so that a user with several
                // boxes filled in knows which one to correct.
                EXPECT_TRUE(error.description().contains(QStringLiteral("'%1'").arg(c.field))) << error.description().toStdString();
            }
            continue;
        }
        rs.setValue(c.field, QString::fromUtf8(c.typed));
        rs.update();
        Recordset stored(db(), "SELECT * FROM Tipus");
        EXPECT_EQ(stored.value(c.field), c.stored);
    }
    // The last accepted amount was -2.000,25 €; the two refused after it left no trace, and
    // formatting gives back the text as typed.
    EXPECT_EQ(Recordset(db(), "SELECT * FROM Tipus").value("Import").toMoney().format(), "-2.000,25 €");
}

TEST_F(RecordsetTest, TablesWithoutAKeyAreLocatedByTheirValues) {
    db().execute("CREATE TABLE Log (Text1 Text (20), N Long)");
    // The first two rows are identical, so their values alone match both. The save must still
    // change just one, which the count of 'z' below proves.
    db().execute("INSERT INTO Log VALUES ('a', 1), ('a', 1), ('b', 2)");
    Recordset rs(db(), "SELECT * FROM Log WHERE N = 1");
    rs.setValue("Text1", "z");
    rs.update();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Log WHERE Text1 = 'z'").toLong(), 1);
    rs.moveNext();
    // Deletes the remaining ('a', 1), not the row already changed: ('z', 1) and ('b', 2) are the
    // two left.
    rs.deleteCurrent();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Log").toLong(), 2);
}

TEST_F(RecordsetTest, ARequeryThatFailsHalfWayKeepsTheRowsReadBefore) {
    // abs() of the smallest integer fails while stepping, only on Pere's row
    // once he is renamed.
    Recordset rs(db(), "SELECT CodiSoci, Nom, abs(CASE WHEN Nom = 'X' THEN -9223372036854775808 ELSE 0 END) AS N "
                       "FROM Socis ORDER BY CodiSoci");
    ASSERT_EQ(rs.recordCount(), 3);
    // Row 10 is renamed as well, and is read before row 20 fails. If the new rows replaced the old
    // ones as they came, "Ann" would show here instead of "Anna".
    db().execute("UPDATE Socis SET Nom = 'Ann' WHERE CodiSoci = 10");
    db().execute("UPDATE Socis SET Nom = 'X' WHERE CodiSoci = 20");
    EXPECT_THROW(rs.requery(), Error);
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.value("Nom").toString(), "Anna") << "the whole earlier reading, not half of a new one";
    rs.moveLast();
    EXPECT_EQ(rs.value("Nom").toString(), "O'Neil");
}

// A typed search text is plain text: quotes and wildcard characters are just
// characters, and letters match whatever their case.
TEST(Criterion, BeginsWithAndContainsTakeTheTextLiterally) {
    struct Case {
        Criterion::Op op;
        QString field, text;
        bool matches;
    };
    const Case cases[] = {
        {Criterion::Op::BeginsWith, "O'Neil", "o'n", true},
        {Criterion::Op::BeginsWith, "O'Neil", "neil", false},
        {Criterion::Op::Contains, "O'Neil", "'NE", true},
        {Criterion::Op::Contains, "Anna", "*", false},
        {Criterion::Op::Contains, "5*3", "*", true},
        {Criterion::Op::BeginsWith, "Anna", "_n", false},
        {Criterion::Op::Contains, "100%", "0%", true},
        {Criterion::Op::Contains, "Anna", "%", false},
        {Criterion::Op::Contains, "Carrer 12", "12", true},
        {Criterion::Op::BeginsWith, "", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.field + " / " + c.text).toStdString());
        // The extra parentheses keep the commas inside the braces from being taken by the macro as
        // separators between its arguments.
        EXPECT_EQ((Criterion{"Nom", c.op, c.text}.matches(c.field)), c.matches);
    }
    // Null matches no text, and a number is searched by its digits: 1234 contains "23".
    EXPECT_FALSE((Criterion{"Nom", Criterion::Op::Contains, "a"}.matches(Value())));
    EXPECT_TRUE((Criterion{"Codi", Criterion::Op::Contains, "23"}.matches(Value(1234))));
}
