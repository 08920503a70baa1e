/*
 * Drives a small record window through browsing, adding, changing, deleting and closing, against a
 * real SQLite table and scripted dialogs. The window fills its bound boxes from the current row,
 * then its own controls; a save passes the checks on leaving a box, then the record checks, then
 * the store. Tests compare three things after a step: the messages shown, the state in Estat, and
 * what the table holds. Later tests have the save or the re-read fail, through a lock, a missing
 * table or a row changed elsewhere, and check where the window lands.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "forms/activar_botons.h"
#include "forms/bloquejar_controls.h"
#include "forms/finestra_registre.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// A small record window over a table of vehicles, with two accept checks and
// one delete refusal, as the system's record windows have theirs.
class FinestraVehicles : public FinestraRegistre {
public:
    // ObreRegistres comes last because it shows the first row at once, so the boxes must exist and
    // be bound by then. Being called from this constructor's body, it already reaches this class's
    // overrides; from the base constructor it would not.
    explicit FinestraVehicles(Context& context)
        : FinestraRegistre(context, 1, BarraRegistre::totsElsBotons()) {
        matricula = new QLineEdit(this);
        model = new QLineEdit(this);
        nota = new QLineEdit(this);  // not bound: the window fills it itself
        disposicio()->addWidget(matricula);
        disposicio()->addWidget(model);
        disposicio()->addWidget(nota);
        binder().bindText(matricula, "Matricula");
        binder().bindText(model, "Model");
        ObreRegistres("SELECT * FROM Vehicles ORDER BY Matricula");
    }

    // Children of the window, which deletes them; the tests only borrow them.
    QLineEdit *matricula, *model, *nota;
    int omplerts = 0;

protected:
    // Does not return at the first failure, so one press of Aceptar reports both empty boxes. The
    // plate is checked first, and the tests rely on that order of messages.
    bool ComprovaRegistre() override {
        bool ok = true;
        if (matricula->text().trimmed().isEmpty()) {
            context().dialogs.messageBox("Falta la matrícula", msg::Critical, QString());
            ok = false;
        }
        if (model->text().trimmed().isEmpty()) {
            context().dialogs.messageBox("Falta el model", msg::Critical, QString());
            ok = false;
        }
        return ok;
    }
    // Asked before the confirmation. A refusal shows its own message, and the user is then not
    // asked whether to delete.
    bool PotEsborrar() override {
        if (matricula->text() != "0000AAA") return true;
        context().dialogs.messageBox("No es pot esborrar", msg::Critical, QString());
        return false;
    }
    // Reads the plate from its box, so the bound boxes must be filled before this runs: "1111BBB"
    // gives "1111". While adding there is no row yet, hence the fixed word.
    void OmpleControlsPropis() override {
        ++omplerts;
        nota->setText(Estat == estat::Afegint ? "nou" : matricula->text().left(4));
    }
};

// The same window with a check on leaving the model box, as the member window
// has on its tax number: a model typed with small letters is offered in capitals.
class FinestraVehiclesAmbComprovacio : public FinestraVehicles {
public:
    explicit FinestraVehiclesAmbComprovacio(Context& context) : FinestraVehicles(context) {
        ComprovaEnSortir(model, [this] {
            // A text already in capitals passes without a question, so answering Yes settles the
            // matter for good. Browsing is let through because nothing can be edited then.
            if (Estat == estat::Navegant || model->text() == model->text().toUpper()) return;
            // The this-> is needed: the constructor's parameter is also called context and would
            // hide the method.
            if (this->context().dialogs.messageBox("En majúscules?", msg::YesNo | msg::Question, QString()) == msg::Yes)
                model->setText(model->text().toUpper());
        });
    }
};

// Gives each test a new database with three vehicles and a user who may edit. Windows are built in
// the tests, after the access string is set, so a test can change the rows or the access first.
class FinestraRegistreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The key ignores case, which lets a later test collide "0000aaa" with "0000AAA". Text
        // (20) is the limit that the too-long value breaks.
        t.openNewDatabase({"CREATE TABLE Vehicles (Matricula Text (10) COLLATE NOCASE NOT NULL PRIMARY KEY, "
                           "Model Text (20))",
                           "INSERT INTO Vehicles VALUES ('0000AAA', 'Berlina'), ('1111BBB', 'Furgoneta'), "
                           "('2222CCC', 'Moto')"});
        t.context.AccessosUsuari = "EDDDDDDDDDD";
    }
    // Asks the table and not the window, so a test sees what was really stored and not what is on
    // screen.
    int count() { return static_cast<int>(t.context.Connexio.scalar("SELECT count(*) FROM Vehicles").toLong()); }
    QString modelDe(const QString& m) {
        return t.context.Connexio.scalar("SELECT Model FROM Vehicles WHERE Matricula = ?", {m}).toString();
    }
    TestContext t;
};

}  // namespace

TEST_F(FinestraRegistreTest, OpensBrowsingTheFirstRowLocked) {
    FinestraVehicles f(t.context);
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(f.matricula->text(), "0000AAA");
    EXPECT_EQ(f.nota->text(), "0000");
    EXPECT_TRUE(f.matricula->isReadOnly());
    EXPECT_TRUE(BotoActiu(f, "Altas"));
    EXPECT_FALSE(BotoActiu(f, "Aceptar"));
}

TEST_F(FinestraRegistreTest, NavigationStaysWithinTheRows) {
    FinestraVehicles f(t.context);
    // Each step goes with the plate expected after it, starting on the first row. Moves past
    // either end stay put: Previo on "0000AAA" and Siguiente on "2222CCC" change nothing.
    const std::pair<void (FinestraRegistre::*)(), const char*> passos[] = {
        {&FinestraRegistre::Previo_Click, "0000AAA"},    {&FinestraRegistre::Siguiente_Click, "1111BBB"},
        {&FinestraRegistre::Ultimo_Click, "2222CCC"},    {&FinestraRegistre::Siguiente_Click, "2222CCC"},
        {&FinestraRegistre::Previo_Click, "1111BBB"},    {&FinestraRegistre::Primero_Click, "0000AAA"},
        {&FinestraRegistre::Previo_Click, "0000AAA"},
    };
    for (const auto& [pas, esperat] : passos) {
        (f.*pas)();
        EXPECT_EQ(f.matricula->text(), esperat);
        EXPECT_EQ(f.nota->text(), QString(esperat).left(4)) << "own controls follow every move";
    }

    // The same moves are then run on a second window, opened over no rows at all, where they must
    // do nothing instead of failing.
    t.context.Connexio.execute("DELETE FROM Vehicles");
    FinestraVehicles buida(t.context);
    for (const auto& [pas, esperat] : passos) (buida.*pas)();
    buida.Modificaciones_Click();
    buida.Borrar_Click();
    EXPECT_EQ(buida.Estat, estat::Navegant) << "nothing to modify or delete on an empty table";
    EXPECT_EQ(buida.matricula->text(), "");
}

TEST_F(FinestraRegistreTest, AddingShowsEveryFailingCheckThenStoresOnceRight) {
    FinestraVehicles f(t.context);
    f.Altas_Click();
    EXPECT_EQ(f.Estat, estat::Afegint);
    EXPECT_FALSE(f.matricula->isReadOnly());
    EXPECT_EQ(f.matricula->text(), "");
    EXPECT_EQ(f.nota->text(), "nou");
    EXPECT_TRUE(BotoActiu(f, "Aceptar"));
    EXPECT_FALSE(BotoActiu(f, "Siguiente"));

    // Both boxes are empty, so both checks speak. The window stays in adding with the table still
    // at three rows, and the user can fill in what is missing and press again.
    f.Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Falta la matrícula", "Falta el model"}));
    EXPECT_EQ(f.Estat, estat::Afegint);
    EXPECT_EQ(count(), 3);

    f.matricula->setText("3333DDD");
    f.model->setText("Tot terreny");
    f.Aceptar_Click();
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(modelDe("3333DDD"), "Tot terreny");
    EXPECT_EQ(f.matricula->text(), "3333DDD");
    EXPECT_TRUE(f.matricula->isReadOnly());
}

// Gravar takes no focus: a save from a box with a check on leaving it runs
// the check first, once for what the box holds. Saving again, or leaving the
// box, asks nothing more until its text changes. A save that comes while the
// keyboard is away in another window, before it comes back to the box, runs
// the check too.
TEST_F(FinestraRegistreTest, ASaveFromABoxRunsItsCheckOnLeavingOnceForWhatItHolds) {
    FinestraVehiclesAmbComprovacio f(t.context);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Clicks the real button, since calling Aceptar_Click directly would not show whether the
    // click moves the focus. The events are then processed so that work queued by the click is
    // done before the test looks.
    const auto gravar = [&] {
        QTest::mouseClick(f.AnuncTB->boto("Aceptar"), Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    // The question on leaving the box comes before the record checks. The empty plate is
    // deliberate: the refusal keeps the window adding, so the same box can be saved from again.
    const std::vector<QString> preguntaIRefus = {"En majúscules?", "Falta la matrícula"};
    f.Altas_Click();
    QTest::mouseClick(f.model, Qt::LeftButton);
    QCoreApplication::processEvents();  // the box selects its text as it is entered
    QTest::keyClicks(f.model, "moto");

    // No number plate: the save is refused after the check.
    t.dialogs.answerMessage(msg::Yes);
    gravar();
    EXPECT_EQ(t.dialogs.messages(), preguntaIRefus);
    EXPECT_EQ(f.model->text(), "MOTO");
    EXPECT_EQ(QApplication::focusWidget(), f.model);
    t.dialogs.clear();
    gravar();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Falta la matrícula"}) << "same text, asked once";

    // The caret is at the end after the text was set to "MOTO", so this makes "MOTOs", a new text
    // that is due its own question.
    QTest::keyClicks(f.model, "s");
    t.dialogs.clear();
    t.dialogs.answerMessage(msg::No);
    gravar();
    EXPECT_EQ(t.dialogs.messages(), preguntaIRefus) << "a text typed since is asked about";
    EXPECT_EQ(f.model->text(), "MOTOs");
    t.dialogs.clear();
    QTest::keyClick(f.model, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.nota);
    EXPECT_TRUE(t.dialogs.calls().empty()) << "leaving the box after its save's check";

    // Back in the box, then away to another window: that is not leaving it,
    // and Gravar arrives before the keyboard comes back.
    f.matricula->setText("3333DDD");
    // Entering the box anew makes its check due again: "MOTOs" was already answered with No, yet
    // the save below asks about it once more.
    QTest::mouseClick(f.model, Qt::LeftButton);
    QCoreApplication::processEvents();
    QWidget altra;
    altra.show();
    QApplication::setActiveWindow(&altra);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&altra));
    EXPECT_TRUE(t.dialogs.calls().empty());
    t.dialogs.answerMessage(msg::Yes);
    gravar();
    // The plate is filled in now, so the question is the only message and the row is stored with
    // "MOTOS".
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"En majúscules?"});
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(modelDe("3333DDD"), "MOTOS");
}

TEST_F(FinestraRegistreTest, SalidaCancelsAPendingChangeAndReReadsFromTheFirstRow) {
    FinestraVehicles f(t.context);
    f.Ultimo_Click();
    f.Modificaciones_Click();
    EXPECT_EQ(f.Estat, estat::Modificant);
    f.model->setText("Camió");
    // With a change pending, Salida drops it without a question and leaves the window open. The
    // rows are read again, which is why the last row gives way to the first.
    f.Salida_Click();
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(modelDe("2222CCC"), "Moto");
    EXPECT_EQ(f.matricula->text(), "0000AAA");
    EXPECT_EQ(f.model->text(), "Berlina");
    EXPECT_TRUE(t.dialogs.messages().empty());
}

TEST_F(FinestraRegistreTest, ARefusedStoreIsShownAndBrowsingResumesOnTheRowBefore) {
    FinestraVehicles f(t.context);
    f.Siguiente_Click();
    f.Altas_Click();
    f.matricula->setText("0000aaa");  // the key compares without regard to case
    f.model->setText("Duplicat");
    f.Aceptar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    // 1555 is SQLite's extended code for a primary key violation: the constraint error 19 plus 6
    // times 256.
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith("1555 ")) << t.dialogs.messages()[0].toStdString();
    EXPECT_EQ(f.Estat, estat::Navegant);
    // Adding began on the second row, and that is where browsing returns once the new row is
    // refused.
    EXPECT_EQ(f.matricula->text(), "1111BBB");
    EXPECT_EQ(count(), 3);

    // A value too long for its field is refused the same way.
    t.dialogs.clear();
    f.Modificaciones_Click();
    // 27 characters for a field of 20. The refusal discards the edit, and the box goes back to the
    // stored "Furgoneta".
    f.model->setText("Un model de nom massa llarg");
    f.Aceptar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith(QString::number(error_numbers::kValueTooLong) + " "));
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    EXPECT_EQ(f.model->text(), "Furgoneta");
    EXPECT_EQ(modelDe("1111BBB"), "Furgoneta");
}

// Each window lives in its own block, so it has been closed and destroyed before the table is
// checked. A store made by either step, for a changed row or a new one, would show in the model or
// the count.
TEST_F(FinestraRegistreTest, ClosingThroughTheTitleBarNeverStoresThePendingRow) {
    {
        FinestraVehicles f(t.context);
        f.show();
        f.Modificaciones_Click();
        f.model->setText("Camió");
        f.close();
        EXPECT_FALSE(f.isVisible());
    }
    {
        FinestraVehicles f(t.context);
        f.show();
        f.Altas_Click();
        f.matricula->setText("4444EEE");
        f.model->setText("Nou");
        f.close();
    }
    EXPECT_EQ(modelDe("0000AAA"), "Berlina");
    EXPECT_EQ(count(), 3);
}

TEST_F(FinestraRegistreTest, DeleteAppliesTheWindowsRefusalThenConfirms) {
    FinestraVehicles f(t.context);
    f.Borrar_Click();
    // The first row is the one PotEsborrar refuses; the exact list of one message shows that no
    // confirmation followed.
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"No es pot esborrar"}));
    f.Ultimo_Click();
    t.dialogs.answerMessage(msg::Yes);
    f.Borrar_Click();
    EXPECT_EQ(t.dialogs.messages().back(), "Està segur de voler esborrar aquest registre?");
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(f.matricula->text(), "0000AAA") << "re-read, back on the first row";
}

TEST_F(FinestraRegistreTest, AReaderOnlyBrowses) {
    t.context.AccessosUsuari = "LEEEEEEEEEE";
    FinestraVehicles f(t.context);
    for (const char* boto : {"Altas", "Modificaciones", "Borrar", "Aceptar"}) EXPECT_FALSE(BotoActiu(f, boto)) << boto;
    for (const char* boto : {"Primero", "Siguiente", "Salida"}) EXPECT_TRUE(BotoActiu(f, boto)) << boto;
    // Calling the methods directly goes round the disabled buttons, so the methods themselves must
    // also refuse a reader.
    f.Altas_Click();
    f.Modificaciones_Click();
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_TRUE(f.model->isReadOnly());
}

TEST_F(FinestraRegistreTest, EnterMovesToTheNextControlAndEscapeDoesNotClose) {
    FinestraVehicles f(t.context);
    f.show();
    QApplication::setActiveWindow(&f);
    f.Modificaciones_Click();
    ASSERT_TRUE(f.matricula->hasFocus());
    QTest::keyClick(f.matricula, Qt::Key_Return);
    EXPECT_TRUE(f.model->hasFocus());
    // The box selects its text through the event loop, not within the focus change, so the events
    // must run before the selection is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.model->selectedText(), "Berlina") << "a text box selects its text on the focus";
    QTest::keyClick(f.model, Qt::Key_Enter);
    EXPECT_TRUE(f.nota->hasFocus());
    // Escape neither closes the window nor cancels the change in progress.
    QTest::keyClick(f.nota, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Estat, estat::Modificant);
}

TEST_F(FinestraRegistreTest, ListAndFindOpenOnTheWindowsRecordsetAndTheChosenField) {
    FinestraVehicles f(t.context);
    QStringList crides;
    f.setObreCercar([&](FinestraRegistre& quinForm, Recordset& rs, const QString& camp) {
        EXPECT_EQ(&quinForm, &f);
        crides << "Cercar " + camp;
        rs.find({camp, Criterion::Op::Like, "*oto*"});
    });
    f.setObreLlista([&](FinestraRegistre&, Recordset& rs) {
        crides << "Llista";
        rs.moveNext();
    });
    f.Cercar_Click();
    // The window has not been shown, so no box has the focus to tell which field to search.
    EXPECT_TRUE(crides.isEmpty()) << "no field chosen yet";

    f.show();
    QApplication::setActiveWindow(&f);
    // The focused box decides the field: model is bound to "Model", and "*oto*" then finds "Moto"
    // on the third row.
    f.model->setFocus();
    f.Cercar_Click();
    EXPECT_EQ(f.matricula->text(), "2222CCC");
    f.Primero_Click();
    f.Llista_Click();
    EXPECT_EQ(f.matricula->text(), "1111BBB");
    EXPECT_EQ(crides, QStringList({"Cercar Model", "Llista"}));
}

// Another station holds the data file while this one presses a button: the
// engine's error is shown as number and description, and the window goes on
// browsing the row as it was read, read again once the file is free.
TEST_F(FinestraRegistreTest, AButtonUnderAFileLockedElsewhereShowsTheErrorAndTheWindowGoesOn) {
    FinestraVehicles f(t.context);
    // Shortens the wait for a locked file, so that the error arrives without holding up the test.
    t.shortBusyWait();
    f.Siguiente_Click();
    f.Modificaciones_Click();
    f.model->setText("Camió");
    {
        // The lock lasts until the end of this block; the save after it needs the file free again.
        test::ShellLockHolder altra(t.context.Connexio.dataFile(), test::ShellLockHolder::Lock::Exclusive);
        // Goes through the toolbar's handler, as a pressed button does. The 5 in the message is
        // SQLite's code for a busy database.
        f.AnuncTB_ButtonClick("Salida");
        // The re-read after it fails the same way: said once.
        ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{"5 La base de dades està bloquejada per una altra estació"});
        EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
        EXPECT_EQ(f.Estat, estat::Navegant);
        EXPECT_TRUE(BotoActiu(f, "Altas"));
        EXPECT_TRUE(f.model->isReadOnly());
        EXPECT_EQ(f.matricula->text(), "1111BBB");
        EXPECT_EQ(f.model->text(), "Furgoneta") << "the row as it was read";
    }
    f.Modificaciones_Click();
    f.model->setText("Camió");
    f.Aceptar_Click();
    EXPECT_EQ(modelDe("1111BBB"), "Camió");
    // Still the one message from the locked press: the later save added none.
    EXPECT_EQ(t.dialogs.messages().size(), 1u);
}

TEST_F(FinestraRegistreTest, ATableGoneUnderTheWindowIsShownAndTheWindowGoesOn) {
    FinestraVehicles f(t.context);
    f.Ultimo_Click();
    f.Modificaciones_Click();
    f.model->setText("Camió");
    // Straight to the engine: the table is renamed away and back.
    auto motor = [&](const char* sql) {
        ASSERT_EQ(sqlite3_exec(t.context.Connexio.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
    };
    motor("ALTER TABLE Vehicles RENAME TO Vehicles2");
    f.Salida_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"1 No existeix la taula Vehicles"});
    EXPECT_EQ(f.Estat, estat::Navegant);
    // Salida would normally land on the first row. With the re-read failing, the window stays on
    // the third, its edit dropped and the row shown as last read.
    EXPECT_EQ(f.matricula->text(), "2222CCC");
    EXPECT_EQ(f.model->text(), "Moto");

    motor("ALTER TABLE Vehicles2 RENAME TO Vehicles");
    t.dialogs.clear();
    f.Modificaciones_Click();
    f.model->setText("Camió");
    f.Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(modelDe("2222CCC"), "Camió");
}

// A save that finds its row changed by another station since it was read:
// the refusal is shown, the user's edits stay on screen over the row as it
// is now, and saving again keeps both stations' changes.
TEST(FinestraRegistreCompartida, ASaveRefusedForAChangedRowKeepsTheEditsOverTheRowReadAgain) {
    TestContext t;
    // No key: the save finds its row by every column it read.
    t.openNewDatabase({"CREATE TABLE Vehicles (Matricula Text (10) COLLATE NOCASE, Model Text (20))",
                       "INSERT INTO Vehicles VALUES ('0000AAA', 'Berlina'), ('1111BBB', 'Furgoneta'), "
                       "('2222CCC', 'Moto')"});
    t.context.AccessosUsuari = "EDDDDDDDDDD";
    FinestraVehicles f(t.context);
    f.Siguiente_Click();
    f.Modificaciones_Click();
    f.model->setText("Furgó gran");
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    // Changes the column the user did not touch. The save looks for a row with the old plate
    // "1111BBB" as well as the old model, so it finds none.
    altra.execute("UPDATE Vehicles SET Matricula = '1111BBX' WHERE Matricula = '1111BBB'");

    f.Aceptar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith(QString::number(error_numbers::kRowChangedElsewhere) + " "))
        << t.dialogs.messages()[0].toStdString();
    EXPECT_EQ(f.Estat, estat::Modificant);
    EXPECT_TRUE(BotoActiu(f, "Aceptar"));
    EXPECT_EQ(f.model->text(), "Furgó gran") << "the user's edit";
    EXPECT_EQ(f.matricula->text(), "1111BBX") << "the other station's change";
    EXPECT_EQ(altra.scalar("SELECT Model FROM Vehicles WHERE Matricula = '1111BBX'").toString(), "Furgoneta");

    // The row has been read again with the plate "1111BBX", so this time the save finds it and
    // stores the model beside the other station's plate.
    f.Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(altra.scalar("SELECT Model FROM Vehicles WHERE Matricula = '1111BBX'").toString(), "Furgó gran");
    EXPECT_EQ(altra.scalar("SELECT count(*) FROM Vehicles").toLong(), 3);
}

TEST_F(FinestraRegistreTest, ASaveOfARowRemovedElsewhereShowsWhyAndBrowsesWhatIsLeft) {
    FinestraVehicles f(t.context);
    f.Siguiente_Click();
    f.Modificaciones_Click();
    f.model->setText("Furgó gran");
    // With the row gone there is nothing to lay the edits over, so unlike the changed row above,
    // the window leaves modifying and shows the first of the two rows left.
    t.context.Connexio.execute("DELETE FROM Vehicles WHERE Matricula = '1111BBB'");
    f.Aceptar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith(QString::number(error_numbers::kRowChangedElsewhere) + " "));
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(f.matricula->text(), "0000AAA");
    EXPECT_EQ(count(), 2);
}
