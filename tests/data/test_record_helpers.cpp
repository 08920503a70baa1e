/*
 * Tests the helpers that put message boxes around adding, saving and deleting rows of a Recordset.
 * Each helper returns whether it succeeded, asks its question or shows the reason for a failure,
 * and leaves the recordset in a state the caller can go on from. A test queues the user's answers
 * first, calls the helper, then checks the recorded dialogs, the recordset and the table itself.
 */
#include <gtest/gtest.h>

#include "data/record_helpers.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

class RecordHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.openNewDatabase({"CREATE TABLE Perfils (Perfil Text (10) NOT NULL PRIMARY KEY, Accessos Text (11))",
                           "CREATE TABLE Usuaris (Usuari Text (10) PRIMARY KEY, Perfil Text (10) "
                           "REFERENCES Perfils(Perfil))",
                           "INSERT INTO Perfils VALUES ('ADMIN', 'EEEEEEEEEEE'), ('CAIXA', 'LLDDDDDDDDD')",
                           "INSERT INTO Usuaris VALUES ('ADMIN', 'ADMIN')"});
        // SQLite enforces REFERENCES only while this is on for the connection. The user ADMIN
        // refers to the profile ADMIN, so that profile cannot be deleted, while CAIXA can.
        t.context.Connexio.execute("PRAGMA foreign_keys = ON");
    }
    TestContext t;
};

}  // namespace

TEST_F(RecordHelpersTest, DeleteAsksFirstAndNoLeavesEverything) {
    Recordset rs(t.context.Connexio, "SELECT * FROM Perfils ORDER BY Perfil");
    // Moves from ADMIN to CAIXA, which no user refers to, so that the later Yes can really delete
    // it.
    rs.moveNext();
    t.dialogs.answerMessage(msg::No);
    EXPECT_FALSE(EsborrarRegistre(t.context, rs));
    const auto& ask = t.dialogs.calls().at(0);
    EXPECT_EQ(ask.text, "Està segur de voler esborrar aquest registre?");
    EXPECT_EQ(ask.title, "ATENCIÓ");
    EXPECT_EQ(ask.buttons(), msg::YesNo);
    EXPECT_EQ(ask.icon(), msg::Critical);
    // With Yes and No shown, the second button is No: pressing Enter without reading deletes
    // nothing.
    EXPECT_EQ(ask.defaultButton(), msg::DefaultButton2);
    EXPECT_EQ(rs.value("Perfil").toString(), "CAIXA");

    t.dialogs.answerMessage(msg::Yes);
    EXPECT_TRUE(EsborrarRegistre(t.context, rs));
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.absolutePosition(), 1) << "requeried, back on the first row";
}

TEST_F(RecordHelpersTest, ARefusedDeleteIsShownWithItsReason) {
    Recordset rs(t.context.Connexio, "SELECT * FROM Perfils ORDER BY Perfil");
    t.dialogs.answerMessage(msg::Yes);
    EXPECT_FALSE(EsborrarRegistre(t.context, rs));
    const auto messages = t.dialogs.messages();
    // The first message is the question, answered Yes; the second gives the reason the current
    // row, ADMIN, could not go.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "No es pot esborrar el registre\r\nLa relació amb una altra taula no permet aquest canvi");
    EXPECT_EQ(t.dialogs.calls()[1].style, msg::OKOnly | msg::Critical);
    EXPECT_EQ(t.context.Connexio.scalar("SELECT count(*) FROM Perfils").toLong(), 2);
}

TEST_F(RecordHelpersTest, ARefusedSaveShowsNumberAndTextAndKeepsTheStoredRow) {
    Recordset rs(t.context.Connexio, "SELECT * FROM Perfils ORDER BY Perfil");
    ASSERT_TRUE(AfegirRegistre(t.context, rs));
    rs.setValue("Perfil", "ADMIN");  // duplicate key
    EXPECT_FALSE(GravarRegistre(t.context, rs));
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_EQ(t.dialogs.messages()[0], "1555 Ja hi ha un registre amb aquest valor de Perfil a la taula Perfils");
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    // The refused addition is dropped, not left pending: the recordset is back on the stored ADMIN
    // row, with two rows as before.
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::None);
    EXPECT_EQ(rs.value("Perfil").toString(), "ADMIN");
    EXPECT_EQ(rs.recordCount(), 2);

    // Goes on with the same recordset: this edit must reach the stored ADMIN row, which it could
    // not if the refused addition were still pending.
    rs.setValue("Accessos", "DDDDDDDDDDD");
    EXPECT_TRUE(GravarRegistre(t.context, rs));
    EXPECT_EQ(t.context.Connexio.scalar("SELECT Accessos FROM Perfils WHERE Perfil = 'ADMIN'").toString(), "DDDDDDDDDDD");
}

TEST_F(RecordHelpersTest, AFailedAddIsOfferedAgainAndNoMeansNoRow) {
    Recordset rs(t.context.Connexio, "SELECT * FROM Perfils ORDER BY Perfil");
    // A pending edit that cannot be saved makes the add fail each time.
    rs.setValue("Perfil", "CAIXA");
    // Yes makes the helper try once more and fail the same way; No then ends it. Hence two
    // messages, one for each attempt.
    t.dialogs.answerMessage(msg::Yes);
    t.dialogs.answerMessage(msg::No);
    EXPECT_FALSE(AfegirRegistre(t.context, rs));
    const auto messages = t.dialogs.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].startsWith("Error afegint registre: 1555\r\n"));
    EXPECT_TRUE(messages[0].endsWith("\r\nHo reintentem?"));
    // Here the default is Yes, unlike the delete question, since trying again destroys nothing.
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Critical | msg::DefaultButton1);
    EXPECT_NE(rs.editMode(), Recordset::EditMode::Adding);
}

// A save refused because another station changed the row since it was read
// is shown like any refusal, but the user's edit is kept for the window to
// read the row again and save or cancel.
TEST_F(RecordHelpersTest, ASaveOverAChangeElsewhereKeepsTheEdit) {
    Recordset rs(t.context.Connexio, "SELECT * FROM Perfils ORDER BY Perfil");
    // A second connection to the same file plays the other station. It writes after rs has read
    // the row, so the Accessos value held by rs is out of date.
    Connection other;
    other.open(t.context.CadenaConnexio);
    other.execute("UPDATE Perfils SET Accessos = 'LLLLLLLLLLL' WHERE Perfil = 'ADMIN'");
    rs.setValue("Accessos", "DDDDDDDDDDD");
    EXPECT_FALSE(GravarRegistre(t.context, rs));
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_EQ(t.dialogs.messages()[0],
              QString::number(error_numbers::kRowChangedElsewhere) +
                  " Otro usuario ha cambiado o eliminado el registro desde que se leyó.");
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::Editing);
    EXPECT_EQ(rs.value("Accessos").toString(), "DDDDDDDDDDD");
    EXPECT_EQ(other.scalar("SELECT Accessos FROM Perfils WHERE Perfil = 'ADMIN'").toString(), "LLLLLLLLLLL");
    // Takes the stored LLLLLLLLLLL as the value read while the typed DDDDDDDDDDD stays pending.
    // Without it the next save would still compare against the old value and be refused again.
    rs.resync();
    EXPECT_TRUE(GravarRegistre(t.context, rs));
    EXPECT_EQ(other.scalar("SELECT Accessos FROM Perfils WHERE Perfil = 'ADMIN'").toString(), "DDDDDDDDDDD");
}
