// The editable grid model and its grid on a keyed data file, read back with
// the sqlcipher shell: rows are written only when saved, typed values that do
// not fit are refused naming their column, and a row's write and the window's
// statements for it stand or fall together.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "data/connection_string.h"
#include "forms/graella_editable.h"
#include "forms/model_taula.h"
#include "support/idle_statements.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// The file is created with this key, so the shell and every second Connection below must open it
// with the same one.
const QString kClau = "clau de prova";

// Each test gets a new database holding rows A and B. With adding allowed, model row 0 is A, row 1
// is B and row 2 is the add line. Columns 0 to 5 follow the Create Table order, from Codi to
// Actiu, and the tests address cells by these numbers.
class ModelTaulaTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = t.openNewDatabase(
            {"Create Table Prova ([Codi] Text (5) Not Null Primary Key, [Nom] Text (10), [Quantitat] SmallInt, "
             "[Preu] Currency, [Hora] DateTime, [Actiu] Logical Default 0)",
             "Create Table Diari ([Text] Text (50))",
             "Create Table Directori ([BIC] Text (11), [Nom] Text (20))",
             "Insert Into Prova Values ('A', 'Primer', 1, 2.5, #08:00#, True)",
             "Insert Into Prova Values ('B', 'Segon', 2, 10, Null, False)",
             "Insert Into Directori Values ('CAIXESBBXXX', 'CaixaBank')"},
            kClau);
        // The order by key fixes which row is 0 and which is 1; the model can only read the table
        // once the database above exists.
        model.obre("Select * From Prova Order By Codi");
        // Column 4 is shown and typed as hh:mm, though the file holds a full date and time: 08:00
        // is stored as 1899-12-30 08:00:00.
        model.setHora(4);
        model.setPermisos(true, true, true);
    }

    // The table as the shell reads it from the file, one row a line.
    QString fitxer(const QString& sql) {
        // A failed read gives a text that no expected value matches, so it cannot pass for an
        // empty result.
        return test::consultaSqlcipher(path, kClau, sql).value_or("<el fitxer no s'obre>");
    }
    // Rows are joined with ';' and columns with '|'. A Null reads as nothing, so B starts as
    // "B|Segon|2|10||0"; a true Actiu reads as -1.
    QString prova() {
        return fitxer("SELECT group_concat(r, ';') FROM (SELECT Codi || '|' || ifnull(Nom, '') || '|' || "
                      "ifnull(Quantitat, '') || '|' || ifnull(Preu, '') || '|' || ifnull(Hora, '') || '|' || Actiu "
                      "AS r FROM Prova ORDER BY Codi)");
    }
    void tecleja(int row, int column, const QVariant& value, int role = Qt::EditRole) {
        // A failed ASSERT here leaves only this helper; the calling test is marked as failed but
        // goes on.
        ASSERT_TRUE(model.setData(model.index(row, column), value, role)) << row << "," << column;
    }
    QString mostra(int row, int column) { return model.data(model.index(row, column)).toString(); }
    // The refusal desa() gives, "" when it wrote the row.
    QString refusDeDesar() {
        // Only a RefusFila becomes text. Tests that expect another kind of error call desa()
        // themselves, to look at its number.
        try {
            model.desa();
        } catch (const RefusFila& refus) {
            return refus.missatge();
        }
        return {};
    }

    // Must stay declared before the model, whose initialiser takes this context's connection;
    // members are destroyed in reverse, so the connection also outlives the model.
    TestContext t;
    QString path;
    ModelTaula model{t.context.Connexio};
};

}  // namespace

TEST_F(ModelTaulaTest, TheAddLineBecomesARowOnlyWhenSaved) {
    const QString abans = prova();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), "*");
    EXPECT_EQ(mostra(2, 0), "");
    tecleja(2, 0, "C");
    tecleja(2, 1, "Tercer");
    // Typed with a dot for thousands and a comma for decimals: "1.234,5" must reach the file as
    // 1234.5.
    tecleja(2, 3, "1.234,5");
    tecleja(2, 4, "9:05");
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), "✎");
    EXPECT_EQ(model.filaEnEdicio(), 2);
    EXPECT_EQ(prova(), abans) << "nothing is written while the row is in edit";

    // The spy is set up after the typing, so the count of one belongs to the save alone.
    QSignalSpy desat(&model, &ModelTaula::canviDesat);
    EXPECT_EQ(refusDeDesar(), "");
    EXPECT_EQ(desat.count(), 1);
    EXPECT_EQ(prova(), abans + ";C|Tercer||1234.5|1899-12-30 09:05:00|0") << "unset columns take their defaults";
    // The saved row keeps index 2 and a fresh add line takes index 3.
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(mostra(2, 0), "C");
    EXPECT_EQ(mostra(2, 4), "09:05");
    EXPECT_EQ(mostra(2, 5), "No");
    EXPECT_EQ(model.headerData(3, Qt::Vertical).toString(), "*");
    EXPECT_FALSE(model.enEdicio());
}

TEST_F(ModelTaulaTest, AValueThatDoesNotFitIsRefusedNamingItsColumnAndKeptAsTyped) {
    model.setTitol(2, "Nº Unitats");
    // Rows 0 and 1 are stored rows, row 2 is the add line. "Massa llarg" has 11 characters against
    // a limit of 10, a lone space counts as empty, and "b" clashes with the stored B because key
    // case is ignored.
    const struct {
        int row, column;
        QString typed, message;
    } cases[] = {
        {0, 1, "Massa llarg", "La columna 'Nom' admet com a màxim 10 caràcters"},
        {0, 2, "dos", "La columna 'Nº Unitats' només admet un nombre enter"},
        {1, 3, "deu euros", "La columna 'Preu' només admet un import"},
        {0, 4, "25:00", "La columna 'Hora' només admet una hora hh:mm"},
        {0, 4, "8.30", "La columna 'Hora' només admet una hora hh:mm"},
        {0, 0, " ", "La columna 'Codi' no pot quedar buida"},
        {0, 0, "b", "Ja hi ha una fila amb aquest valor a la columna 'Codi'"},
        {2, 1, "Sense codi", "La columna 'Codi' no pot quedar buida"},
        {2, 0, "A", "Ja hi ha una fila amb aquest valor a la columna 'Codi'"},
    };
    const QString abans = prova();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        tecleja(c.row, c.column, c.typed);
        EXPECT_EQ(refusDeDesar(), c.message);
        EXPECT_EQ(model.filaEnEdicio(), c.row);
        EXPECT_EQ(mostra(c.row, c.column), c.typed);
        EXPECT_EQ(prova(), abans);
        // A refused save must also end its transaction, or later statements on this connection
        // would run inside it.
        EXPECT_FALSE(t.context.Connexio.inTransaction());
        // Dropping the edit brings back the stored values, so that every case starts from the same
        // rows.
        model.cancellaEdicio();
        EXPECT_FALSE(model.enEdicio());
    }
    EXPECT_EQ(mostra(0, 0), "A");
    EXPECT_EQ(mostra(0, 4), "08:00");
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(ModelTaulaTest, ChangesOnlyWhatWasTypedAndTicksYesNoColumns) {
    // A yes/no cell is changed by its check state, not by an editor, hence checkable but not
    // editable.
    const QModelIndex actiu = model.index(1, 5);
    EXPECT_TRUE(model.flags(actiu) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(actiu) & Qt::ItemIsEditable);
    EXPECT_EQ(model.data(actiu, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    tecleja(1, 5, Qt::Checked, Qt::CheckStateRole);
    tecleja(1, 2, "7");
    tecleja(1, 1, "Segon");  // as stored: no change
    EXPECT_EQ(mostra(1, 5), "Sí");
    EXPECT_EQ(refusDeDesar(), "");
    EXPECT_EQ(prova(), "A|Primer|1|2.5|1899-12-30 08:00:00|-1;B|Segon|7|10||-1");

    // An editor closed on the stored value leaves the row as it was.
    tecleja(0, 3, "2,50");
    // "2,50" is compared as a value, not as text: it equals the stored 2.5, so no edit begins.
    EXPECT_FALSE(model.enEdicio());
}

TEST_F(ModelTaulaTest, RightsAndLockedColumnsDecideWhatCanBeEdited) {
    model.setBloquejada(1);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    // The lock holds in setData too, not just in the flags an editor looks at.
    EXPECT_FALSE(model.setData(model.index(0, 1), "Altre"));
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);

    model.setPermisos(false, false, false);
    EXPECT_EQ(model.rowCount(), 2) << "no add line without the right to add";
    for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_FALSE(model.flags(model.index(0, c)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) << c;
    const QString abans = prova();
    // Without the right to delete the call returns quietly; an exception here would fail the test.
    model.esborra(0);
    EXPECT_EQ(prova(), abans);
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(ModelTaulaTest, TheWindowsStatementsAndTheRowStandOrFallTogether) {
    // Runs for saves and deletions alike, noting the key as "before>after". The insert comes
    // before the throw on purpose: a refusal then has a written line to undo.
    model.setEnTransaccio([this](const CanviFila& canvi) {
        t.context.Connexio.execute("Insert Into Diari Values (?)",
                                   {canvi.valorAbans("Codi").toString() + ">" + canvi.valorDespres("Codi").toString()});
        if (canvi.tipus == CanviFila::Esborrada && canvi.valorAbans("Codi").toString() == "A")
            throw RefusFila("A no s'esborra");
    });
    // Gives the count and the texts; with no lines group_concat is Null, so an empty Diari reads
    // "0:".
    const QString diari = "SELECT count(*) || ':' || ifnull(group_concat(Text, ','), '') FROM Diari";
    const QString abans = prova();

    tecleja(1, 0, "A");  // the row itself is refused: a repeated key
    EXPECT_EQ(refusDeDesar(), "Ja hi ha una fila amb aquest valor a la columna 'Codi'");
    EXPECT_EQ(fitxer(diari), "0:");
    model.cancellaEdicio();

    // By the time A is refused, "A>" has been inserted; the "0:" below shows that it was rolled
    // back with the deletion.
    EXPECT_THROW(model.esborra(0), RefusFila);  // the statements refuse it
    EXPECT_EQ(prova(), abans);
    EXPECT_EQ(fitxer(diari), "0:");
    EXPECT_EQ(model.rowCount(), 3);

    model.esborra(1);
    // A deleted row has no key afterwards, so nothing follows the '>'.
    EXPECT_EQ(fitxer(diari), "1:B>");
    EXPECT_EQ(prova(), abans.section(';', 0, 0));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(mostra(0, 0), "A");
}

TEST_F(ModelTaulaTest, ARowChangedByAnotherStationIsReportedAndTheUsersEditKept) {
    // A second connection to the same file plays the other station; it writes after the model has
    // read its rows.
    Connection altra;
    altra.open(FormaCadenaConnexio(path, kClau));
    altra.execute("Update Prova Set Nom = 'Altre', Quantitat = 5 Where Codi = 'A'");

    tecleja(0, 1, "Meu");
    try {
        model.desa();
        FAIL() << "the save must be refused";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), error_numbers::kRowChangedElsewhere);
    }
    // A statement left unfinished could keep a lock on the file and block the other station, so
    // this is checked after the refused save and after the good one.
    EXPECT_TRUE(test::NoActiveStatement(t.context.Connexio));
    EXPECT_EQ(prova().section(';', 0, 0), "A|Altre|5|2.5|1899-12-30 08:00:00|-1") << "not overwritten";
    EXPECT_EQ(model.filaEnEdicio(), 0);
    EXPECT_EQ(mostra(0, 1), "Meu") << "the edit is kept";
    EXPECT_EQ(mostra(0, 2), "5") << "over the row read again";

    // Saved again, now that the user has seen the other change.
    EXPECT_EQ(refusDeDesar(), "");
    // The second save starts from the row as read again: the user's Nom goes in and the other
    // station's Quantitat of 5 stays.
    EXPECT_EQ(prova().section(';', 0, 0), "A|Meu|5|2.5|1899-12-30 08:00:00|-1");
    EXPECT_TRUE(test::NoActiveStatement(t.context.Connexio));
}

TEST_F(ModelTaulaTest, ARowWithoutKeyChangedByAnotherStationIsReportedNotOverwritten) {
    // Directori has no primary key, so unlike in the test above the edit cannot be carried over to
    // the row read again.
    ModelTaula directori(t.context.Connexio);
    directori.obre("Select * From Directori");
    directori.setPermisos(true, true, true);
    Connection altra;
    altra.open(FormaCadenaConnexio(path, kClau));
    altra.execute("Update Directori Set Nom = 'La Caixa'");

    ASSERT_TRUE(directori.setData(directori.index(0, 1), "Caixa"));
    try {
        directori.desa();
        FAIL() << "the save must be refused";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), -2147217864);
    }
    EXPECT_EQ(fitxer("SELECT BIC || '|' || Nom FROM Directori"), "CAIXESBBXXX|La Caixa");
    EXPECT_EQ(directori.text(0, 1), "La Caixa") << "the row is read again";
    EXPECT_FALSE(directori.enEdicio()) << "a row without key cannot be found again: its edit goes";
}

TEST_F(ModelTaulaTest, TheGridWritesTheRowItLeavesAndComesBackToARefusedOne) {
    // The grid shares the fixture's model, so cells can be typed through the model while the grid
    // handles moves and keys.
    GraellaEditable graella(t.context);
    graella.setModelTaula(&model);
    graella.show();
    graella.setCurrentIndex(model.index(0, 1));
    tecleja(0, 1, "Massa llarg");
    // The answer has to be ready beforehand, because moving off the row triggers the save and its
    // message.
    t.dialogs.answerMessage(msg::OK);
    graella.setCurrentIndex(model.index(1, 1));
    // Lets pending events run before the cursor position is checked.
    QApplication::processEvents();
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "La columna 'Nom' admet com a màxim 10 caràcters");
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    EXPECT_EQ(graella.currentIndex().row(), 0) << "the cursor is back on the row in edit";
    EXPECT_EQ(mostra(0, 1), "Massa llarg");

    QTest::keyClick(&graella, Qt::Key_Escape);
    EXPECT_FALSE(model.enEdicio());
    EXPECT_EQ(mostra(0, 1), "Primer");

    tecleja(0, 1, "Primera");
    // Moving to the add line leaves row 0, and that alone writes it.
    graella.setCurrentIndex(model.index(2, 1));
    EXPECT_EQ(prova().section(';', 0, 0), "A|Primera|1|2.5|1899-12-30 08:00:00|-1");

    // Delete removes the row chosen with the record selector, and only that.
    graella.setCurrentIndex(model.index(1, 1));
    QTest::keyClick(&graella, Qt::Key_Delete);
    EXPECT_EQ(model.rowCount(), 3) << "a cell alone is not a row to delete";
    // Stands in for a press on the record selector of row 1, which chooses the whole row.
    emit graella.verticalHeader()->sectionPressed(1);
    QTest::keyClick(&graella, Qt::Key_Delete);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(prova(), "A|Primera|1|2.5|1899-12-30 08:00:00|-1");
    // Still only the first refusal: neither the good save nor the deletion showed a message.
    EXPECT_EQ(t.dialogs.calls().size(), 1u);
}
