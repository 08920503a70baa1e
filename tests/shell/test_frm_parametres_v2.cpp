/*
 * Drives the settings window against a temporary database and a temporary settings store, then
 * checks what its accept and cancel buttons leave in three places: the record in memory, the
 * shared Configuracio table and this station's own settings. The fixture opens an empty database
 * and fills the record; a test then changes the record or the stores, builds the window, sets its
 * fields and calls the click handlers directly. Answers to message boxes, file pickers and modal
 * windows have to be queued before the click that needs them, and the recorded calls are compared
 * afterwards. The window reads the record when it is built, so what a test puts in the record has
 * to come first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <clocale>
#include <map>

#include "access/frm_config_torn.h"
#include "data/recordset.h"
#include "platform/password_storage.h"
#include "shell/frm_parametres_v2.h"
#include "shell/parametres_estacio.h"
#include "shell/principal.h"
#include "shell_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// One character per turnstile, twenty in all, with turnstile n at index n - 1: the form in which
// the four turnstile settings are stored.
const QString kZeros(20, '0');

class ParametresV2Test : public ::testing::Test {
protected:
    // Configuracio starts without rows although the record is filled, so a row found later was
    // written by the test or by the window. The two ports are given different numbers so that a
    // mix-up between them shows.
    void SetUp() override {
        cami = t.openNewDatabase(taulesShell());
        // The record as start-up leaves it on a new database.
        DadesParametres& p = t.context.Parametres;
        p.CamiDades = cami;
        p.CamiAccess = "/usr/bin/eina";
        p.OrdinadorTorns = "CAP";
        p.TipusTorns = "Quimbra";
        p.PortComunicacions = 1;
        p.PortTarges = 2;
    }
    // Reads the whole table, so comparing the map with an expected one also proves that no other
    // parameter was written.
    std::map<QString, QString> configuracio() {
        std::map<QString, QString> rows;
        Recordset r(t.context.Connexio, "SELECT Parametre, Valor FROM Configuracio");
        for (; !r.eof(); r.moveNext()) rows[r.value("Parametre").toString()] = r.value("Valor").toString();
        return rows;
    }
    // Writes straight to the table and leaves the record alone, which is how a change made by
    // another station looks to an open window.
    void posa(const QString& key, const QString& value) {
        t.context.Connexio.execute("INSERT OR REPLACE INTO Configuracio VALUES (?, ?)", {key, value});
    }
    // The default returned for a missing value is a marker, so a setting that was never written
    // can be told from one stored as an empty string.
    QString estacio(const QString& name) { return t.settings.userValue("Orvalda", "Dades", name, "<cap>"); }
    static QStringList entrades(const QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    }

    TestContext t;
    // Path of the open database. It is also the record's CamiDades, so a window left untouched
    // describes the connection already in use.
    QString cami;
};

}  // namespace

TEST_F(ParametresV2Test, TheWindowShowsTheRecord) {
    // Set before the window is built, because the password boxes are filled from the record at
    // that moment.
    t.context.Parametres.ContrasenyaDades = "clau";
    frmParametresV2 w(t.context);
    EXPECT_EQ(w.SSTab1->count(), 2);
    EXPECT_EQ(w.SSTab1->tabText(0), "Base de dades");
    EXPECT_EQ(w.SSTab1->tabText(1), "Comunicacions");
    QStringList labels;
    for (QLabel* label : w.findChildren<QLabel*>()) labels << label->text();
    for (const char* text : {"Ubicació de la base de dades:", "Ruta d'accés al programa Micorsoft Access:", "Contraseña:",
                             "Confirmación:", "Electrònica de control:", "Ordinador de control:", "Port com. targes:",
                             "Port com. torns:"})
        EXPECT_TRUE(labels.contains(text)) << text;
    EXPECT_EQ(w.cmbSortir->text(), "Cancel·lar");
    EXPECT_EQ(w.cmbConfiguraTorns->text(), "Configurar els torns");
    EXPECT_EQ(entrades(w.comboTipusTorn), QStringList({"Cap", "Quimbra", "Mabyc"}));
    // The position in the list is the port number, with CAP as 0, so the record's PortTarges of 2
    // appears as COM2 and its PortComunicacions of 1 as COM1.
    for (QComboBox* combo : w.comboFields) EXPECT_EQ(entrades(combo), QStringList({"CAP", "COM1", "COM2", "COM3", "COM4"}));

    EXPECT_EQ(w.txtFields[0]->text(), cami);
    EXPECT_EQ(w.txtFields[1]->text(), "/usr/bin/eina");
    EXPECT_EQ(w.txtFields[2]->text(), "CAP");
    EXPECT_EQ(w.txtFields[3]->text(), "clau");
    // The confirmation is filled in as well; otherwise accepting an untouched window would fail
    // the check that both passwords are equal.
    EXPECT_EQ(w.txtFields[4]->text(), "clau");
    EXPECT_EQ(w.txtFields[3]->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.txtFields[4]->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.comboFields[0]->currentText(), "COM2");
    EXPECT_EQ(w.comboFields[1]->currentText(), "COM1");
    EXPECT_EQ(w.comboTipusTorn->currentText(), "Quimbra");
    // Device names count from 0 and ports from 1, so without a stored device COM1 shows /dev/ttyS0
    // and COM4 shows /dev/ttyS3.
    for (int port = 1; port <= 4; ++port)
        EXPECT_EQ(w.comboDispositius[static_cast<size_t>(port - 1)]->currentText(), QString("/dev/ttyS%1").arg(port - 1));
    EXPECT_TRUE(w.comboTipusTorn->isEnabled());
}

// The cases follow the order of the checks: equal passwords, no blanks at the ends, the file
// exists, the file opens. The last case answers Yes to the missing file and so reaches the trial
// opening, whose error is then put in a second question and answered No.
TEST_F(ParametresV2Test, RefusalsSaveNothing) {
    struct Case {
        QString contrasenya, confirmacio, cami;
        std::vector<int> answers;  // to the questions asked
        std::vector<QString> messages;
    } cases[] = {
        {"Clau", "clau", "", {}, {"Les contrassenyes han de ser iguals"}},
        {"clau", "", "", {}, {"Les contrassenyes han de ser iguals"}},
        {" clau", " clau", "", {}, {"La contraseña no puede empezar ni acabar con espacios"}},
        {"clau ", "clau ", "", {}, {"La contraseña no puede empezar ni acabar con espacios"}},
        {"", "", "/no/existeix.mdb", {msg::No}, {"La base de datos especificada no existe.\r\n¿Seguro que quiere seguir?"}},
        {"", "", "/no/existeix.mdb",
         {msg::Yes, msg::No},
         {"La base de datos especificada no existe.\r\n¿Seguro que quiere seguir?",
          "-2147467259 No se pudo encontrar el archivo '/no/existeix.mdb'.\r\nNo se puede abrir la base de datos.\r\n"
          "¿Seguro que quiere guardar esta configuración?"}},
    };
    for (const auto& c : cases) {
        // A context of its own gives each case an empty message list, an empty table and a
        // settings folder without a file, so nothing carries over from the case before.
        TestContext fresh;
        fresh.openNewDatabase(taulesShell());
        fresh.context.Parametres = t.context.Parametres;
        // The copied record still names the fixture's database. Without this line the cases that
        // leave the path alone would describe a different file from the one this context has open.
        fresh.context.Parametres.CamiDades = fresh.context.Connexio.dataFile();
        const DadesParametres before = fresh.context.Parametres;
        frmParametresV2 w(fresh.context);
        if (!c.cami.isEmpty()) w.txtFields[0]->setText(c.cami);
        // A valid change to a shared setting goes with each refusal, so the checks below would
        // notice if it were saved before the refusal.
        w.txtFields[2]->setText("CAIXA");
        w.txtFields[3]->setText(c.contrasenya);
        w.txtFields[4]->setText(c.confirmacio);
        for (int answer : c.answers) fresh.dialogs.answerMessage(answer);
        w.cmbAcceptar_Click();
        EXPECT_EQ(fresh.dialogs.messages(), c.messages) << c.contrasenya.toStdString();
        for (const auto& call : fresh.dialogs.calls()) {
            EXPECT_TRUE(call.title.isEmpty());
            // Questions have their second button, No, as the default, so pressing Enter by reflex
            // does not save a doubtful configuration. Plain refusals offer only OK.
            if (call.buttons() == msg::YesNo) EXPECT_EQ(call.style, msg::YesNo | msg::Question | msg::DefaultButton2);
            else EXPECT_EQ(call.style, msg::OKOnly | msg::Critical);
        }
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_EQ(fresh.context.Parametres.OrdinadorTorns, before.OrdinadorTorns);
        EXPECT_EQ(fresh.context.Connexio.scalar("SELECT count(*) FROM Configuracio").toLong(), 0);
        // The settings file must not even be created, which is stricter than finding the old
        // values in it.
        EXPECT_FALSE(QFile::exists(fresh.settings.userFolder() + "/Orvalda.ini"));
    }
}

// Index 2 of the hub list is Mabyc, and index 0 of the port list is CAP, stored as 0. Path and
// password stay the same, so the connection is not tried again, and the other port gets no row
// although the record holds a value for it.
TEST_F(ParametresV2Test, UnchangedConnectionWritesOnlyWhatChanged) {
    frmParametresV2 w(t.context);
    w.comboTipusTorn->setCurrentIndex(2);
    w.comboFields[0]->setCurrentIndex(0);
    w.cmbAcceptar_Click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(t.dialogs.calls().empty()) << "no test connection and no restart message";
    EXPECT_EQ(configuracio(), (std::map<QString, QString>{{"TipusTorns", "Mabyc"}, {"PortTarges", "0"}}));
    EXPECT_EQ(t.context.Parametres.TipusTorns, "Mabyc");
    EXPECT_EQ(t.context.Parametres.PortTarges, 0);
    EXPECT_EQ(t.context.Parametres.PortComunicacions, 1);
    // Nothing of this station's own changed, so nothing of it is written.
    EXPECT_EQ(estacio("CamiDades"), "<cap>");
    EXPECT_EQ(estacio("C2"), "<cap>");
}

// The window has to merge with the strings in the table at the time of saving, not write its own
// over them. Only the positions changed here are replaced: the stored 00001... with turnstiles 1
// and 2 switched on becomes 11001..., so turnstile 5 survives.
TEST_F(ParametresV2Test, AnotherStationsChangesSinceTheWindowOpenedAreKept) {
    posa("UtilitzarTorns", kZeros);
    posa("TornsTipus", kZeros);
    posa("TornsTarges", kZeros);
    posa("TornsProximitat", "0000");  // short: the turnstiles after the 4th are read as having one
    frmParametresV2 w(t.context);
    // Meanwhile another station puts turnstile 5 in use and names the turnstile computer.
    posa("UtilitzarTorns", "00001000000000000000");
    posa("TornsTipus", "00003000000000000000");
    posa("OrdinadorTorns", "TAQUILLA");

    // Here: turnstile 1 an entry with a card reader, turnstile 2 an exit with a proximity reader.
    t.dialogs.answerModal([](QWidget& window) {
        // The cast to a reference throws if another window is shown, so the steps below cannot run
        // on the wrong one.
        auto& torns = dynamic_cast<frmConfigTorn&>(window);
        torns.chkFields[0]->click();
        torns.comboFields[0]->setCurrentIndex(1);
        torns.chkFields[1]->click();
        // Accept comes before moving on, so the entries for turnstile 1 are taken into the record
        // before the fields show turnstile 2.
        torns.Aceptar_Click();
        torns.Siguiente_Click();
        torns.chkFields[0]->click();
        torns.comboFields[0]->setCurrentIndex(2);
        torns.chkFields[2]->click();
        torns.Aceptar_Click();
        torns.Salida_Click();
        return QDialog::Accepted;
    });
    w.cmbConfiguraTorns_Click();
    w.cmbAcceptar_Click();
    // An assertion that ends the test here, because the lines below index the first call.
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].kind, DialogCall::Modal);
    EXPECT_EQ(t.dialogs.calls()[0].text, "frmConfigTorn");
    const auto rows = configuracio();
    EXPECT_EQ(rows.at("UtilitzarTorns"), "11001000000000000000");
    EXPECT_EQ(rows.at("TornsTipus"), "12003000000000000000");
    EXPECT_EQ(rows.at("TornsTarges"), kZeros.left(0) + "1" + kZeros.mid(1));
    // The stored 0000 is first filled up to twenty characters with 1, giving 0000 and sixteen
    // ones. Then only turnstile 2, changed here, is set to 1.
    EXPECT_EQ(rows.at("TornsProximitat"), "01001111111111111111");
    EXPECT_EQ(rows.at("OrdinadorTorns"), "TAQUILLA") << "the computer name was not changed here";
    EXPECT_EQ(rows.count("TipusTorns"), 0u);
}

TEST_F(ParametresV2Test, TheTurnstileStringsOfTheRecord) {
    DadesParametres p;
    p.UtilitzarTorns[0] = p.UtilitzarTorns[1] = true;
    // A type takes one character of the string. The 12 given to the last turnstile does not fit in
    // one and comes out as 0, which keeps the length at twenty and the other positions in place.
    p.TornsTipus[0] = 1, p.TornsTipus[1] = 2, p.TornsTipus[19] = 12;
    p.TornsTarges[0] = true;
    p.TornsProximitat[1] = true;
    EXPECT_EQ(CadenaUtilitzarTorns(p), "11000000000000000000");
    EXPECT_EQ(CadenaTornsTipus(p), "12000000000000000000");
    EXPECT_EQ(CadenaTornsTarges(p), "10000000000000000000");
    EXPECT_EQ(CadenaTornsProximitat(p), "01000000000000000000");

    // The arguments are the stored string, the values when editing began, the values now and the
    // filler for missing positions. A position takes the new value only if it differs from the
    // earlier one; elsewhere the stored character stays. In the second case position 1 changed and
    // position 20 did not, so the result has a 1 at both ends.
    struct Case {
        QString desada, abans, ara;
        QChar falta;
        QString result;
    } cases[] = {
        {kZeros, kZeros, "10000000000000000000", '1', "10000000000000000000"},
        {"00000000000000000001", kZeros, "10000000000000000000", '1', "10000000000000000001"},
        {"1", kZeros, "01000000000000000000", '1', "11111111111111111111"},
        {"1", kZeros, "01000000000000000000", '0', "11000000000000000000"},
        {" ", "10000000000000000000", kZeros, '1', "01111111111111111111"},
        {"000000000000000000001111", kZeros, kZeros, '0', kZeros},
    };
    // A short stored string is filled up before merging: "1" with filler 0 becomes 1000..., and
    // the change at position 2 makes it 1100.... With filler 1 the same input gives twenty ones.
    // The last case shows that characters beyond the twentieth are dropped.
    for (const auto& c : cases)
        EXPECT_EQ(FusionaCadenaTorns(c.desada, c.abans, c.ara, c.falta), c.result) << c.desada.toStdString();
}

// The turnstile window changes the shared record at once, before anything is saved. Cancelling
// therefore needs a copy of the record as it was when the settings window opened, covering values
// switched on as well as values switched off.
TEST_F(ParametresV2Test, CancelPutsTheWholeRecordBack) {
    t.context.Parametres.UtilitzarTorns[3] = true;
    t.context.Parametres.TornsTipus[3] = 1;
    t.context.Parametres.TornsTarges[3] = true;
    const DadesParametres before = t.context.Parametres;
    frmParametresV2 w(t.context);
    t.dialogs.answerModal([](QWidget& window) {
        auto& torns = dynamic_cast<frmConfigTorn&>(window);
        torns.chkFields[0]->click();
        torns.comboFields[0]->setCurrentIndex(3);
        torns.chkFields[2]->click();
        torns.Aceptar_Click();
        // Three steps forward lead from turnstile 1 to turnstile 4, index 3, which was in use; the
        // click then takes it out of use.
        for (int i = 0; i < 3; ++i) torns.Siguiente_Click();
        torns.chkFields[0]->click();
        torns.Aceptar_Click();
        return QDialog::Accepted;
    });
    w.cmbConfiguraTorns_Click();
    // Shows that the edits really reached the record, so that the comparison after cancelling
    // proves a restoration and not merely that nothing happened.
    EXPECT_TRUE(t.context.Parametres.UtilitzarTorns[0]);
    EXPECT_FALSE(t.context.Parametres.UtilitzarTorns[3]);
    w.txtFields[2]->setText("ALTRE");
    w.cmbSortir_Click();
    const DadesParametres& p = t.context.Parametres;
    EXPECT_EQ(p.UtilitzarTorns, before.UtilitzarTorns);
    EXPECT_EQ(p.TornsTipus, before.TornsTipus);
    EXPECT_EQ(p.TornsTarges, before.TornsTarges);
    EXPECT_EQ(p.TornsProximitat, before.TornsProximitat);
    EXPECT_EQ(p.OrdinadorTorns, "CAP");
    EXPECT_TRUE(configuracio().empty());
    EXPECT_EQ(estacio("CamiDades"), "<cap>");
}

// A value that is not in its list leaves the combo with no selection, index -1. Accepting must
// read that as "no change": writing the index would replace port 9 with -1, and writing the text
// would blank the hub kind.
TEST_F(ParametresV2Test, AnUnknownHubKindOrPortStaysUnlessOneIsChosen) {
    t.context.Parametres.TipusTorns = "Altre";
    t.context.Parametres.PortComunicacions = 9;
    frmParametresV2 w(t.context);
    EXPECT_EQ(w.comboTipusTorn->currentIndex(), -1);
    EXPECT_EQ(w.comboFields[1]->currentIndex(), -1);
    w.txtFields[2]->setText("");
    w.cmbAcceptar_Click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(t.context.Parametres.TipusTorns, "Altre");
    EXPECT_EQ(t.context.Parametres.PortComunicacions, 9);
    // A blank turnstile computer is stored as one blank.
    EXPECT_EQ(configuracio(), (std::map<QString, QString>{{"OrdinadorTorns", " "}}));
}

// Changing path or password makes a new connection string, so the file is opened once as a trial
// before saving. It opens, so no question is asked and only the restart notice appears.
TEST_F(ParametresV2Test, ANewKeyedDataFileTakesEffectAtTheNextStart) {
    const QString nou = t.makeDatabase({"CREATE TABLE x (a Long)"}, "Secret1", "Nou.mdb");
    frmParametresV2 w(t.context);
    w.txtFields[0]->setText(nou);
    w.txtFields[3]->setText("Secret1");
    w.txtFields[4]->setText("Secret1");
    w.cmbAcceptar_Click();
    ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{"Los cambios no se activarán hasta que reinicie el programa"});
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Information);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(estacio("CamiDades"), nou);
    // The stored text differs from the password but decodes back to it, which is what the next
    // start depends on.
    EXPECT_NE(estacio("C2"), "Secret1") << "the password is never stored in the clear";
    EXPECT_EQ(DescodificaContrasenya(t.settings, estacio("C2")), "Secret1");
    EXPECT_EQ(estacio("CamiAccess"), "<cap>");
    // The record keeps the file in use; the password is the new one at once.
    EXPECT_EQ(t.context.Parametres.CamiDades, cami);
    EXPECT_EQ(t.context.Parametres.ContrasenyaDades, "Secret1");
    EXPECT_EQ(t.context.Connexio.dataFile(), cami);
}

// The file exists, so the question about a missing file is skipped and the first one asked carries
// the engine's error. The password differs from the right one only in the case of its first
// letter. Answering Yes saves it anyway.
TEST_F(ParametresV2Test, AWrongPasswordIsAskedAboutWithTheEnginesError) {
    const QString nou = t.makeDatabase({}, "Secret1", "Nou.mdb");
    frmParametresV2 w(t.context);
    w.txtFields[0]->setText(nou);
    w.txtFields[3]->setText("secret1");
    w.txtFields[4]->setText("secret1");
    t.dialogs.answerMessage(msg::Yes);
    w.cmbAcceptar_Click();
    const auto messages = t.dialogs.messages();
    // The size is asserted first because both messages are indexed below.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], QString("-2147217843 No es una contraseña válida o '%1' no es una base de datos.\r\n"
                                   "No se puede abrir la base de datos.\r\n¿Seguro que quiere guardar esta configuración?")
                               .arg(nou));
    EXPECT_EQ(messages[1], "Los cambios no se activarán hasta que reinicie el programa");
    EXPECT_EQ(DescodificaContrasenya(t.settings, estacio("C2")), "secret1");
    EXPECT_EQ(estacio("CamiDades"), nou);
}

// A password made only of blanks counts as none, so the rule against blanks at the ends does not
// refuse it. The record keeps the blanks as typed, while the stored value is empty.
TEST_F(ParametresV2Test, RemovingThePasswordStoresAnEmptyC2) {
    t.context.Parametres.ContrasenyaDades = "Vella";
    frmParametresV2 w(t.context);
    w.txtFields[3]->setText("   ");
    w.txtFields[4]->setText("   ");
    w.cmbAcceptar_Click();
    // The candidate string, without a password part, is the one in use.
    EXPECT_TRUE(t.dialogs.calls().empty());
    EXPECT_EQ(estacio("C2"), "");
    EXPECT_EQ(t.context.Parametres.ContrasenyaDades, "   ");
}

TEST_F(ParametresV2Test, WithoutTheDatabaseOnlyThisStationsSettingsAreSaved) {
    t.context.Connexio.close();
    // The window compares its candidate with this string to decide whether the connection changes,
    // so it has to name the lost file just as the record does.
    t.context.CadenaConnexio = FormaCadenaConnexio("/perdut/Orvalda.mdb", "");
    DadesParametres& p = t.context.Parametres;
    // A default record stands for shared settings that could not be read: port 0 shows as CAP, and
    // the hub kind matches no entry in the list.
    p = DadesParametres();
    p.CamiDades = "/perdut/Orvalda.mdb";
    frmParametresV2 w(t.context);
    EXPECT_FALSE(w.comboTipusTorn->isEnabled());
    EXPECT_FALSE(w.txtFields[2]->isEnabled());
    EXPECT_FALSE(w.comboFields[0]->isEnabled());
    EXPECT_FALSE(w.cmbConfiguraTorns->isEnabled());
    EXPECT_EQ(w.comboFields[0]->currentText(), "CAP");
    EXPECT_EQ(w.comboTipusTorn->currentIndex(), -1);
    // The fixture's file exists and opens without a password, so choosing it brings up no
    // question, only the restart notice.
    w.txtFields[0]->setText(cami);
    w.cmbAcceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Los cambios no se activarán hasta que reinicie el programa"});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(estacio("CamiDades"), cami);
}

TEST_F(ParametresV2Test, ARefusedSharedWriteWritesNothingAndKeepsTheWindowOpen) {
    // Makes the database refuse one particular row, PortTarges. The computer name is written
    // before it in the same transaction, which gives the rollback something to undo.
    t.context.Connexio.execute("CREATE TRIGGER refusa BEFORE INSERT ON Configuracio WHEN NEW.Parametre = 'PortTarges' "
                               "BEGIN SELECT RAISE(ABORT, 'refusat'); END");
    frmParametresV2 w(t.context);
    w.txtFields[2]->setText("TAQUILLA");
    w.comboFields[0]->setCurrentIndex(3);
    w.cmbAcceptar_Click();
    EXPECT_NE(w.result(), QDialog::Accepted);
    // Shown once the transaction is rolled back, not while it holds the lock.
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"1811 refusat"});
    EXPECT_TRUE(configuracio().empty()) << "the computer name written before the refusal is rolled back";
    // The window stays usable after the refusal, and cancelling it still gives back the values it
    // was opened with.
    w.cmbSortir_Click();
    EXPECT_EQ(t.context.Parametres.OrdinadorTorns, "CAP");
    EXPECT_EQ(t.context.Parametres.PortTarges, 2);
}

// This station's values and the shared ones are saved together or not at
// all: a refused shared write puts the station's back as they were (a value
// that was not stored is not stored again), and so the record.
TEST_F(ParametresV2Test, BothStoresAreWrittenOrNeither) {
    // One station value is stored beforehand and the COM1 device is not, so both ways of undoing
    // are covered: putting the old value back and removing a value that did not exist.
    t.settings.setUserValue("Orvalda", "Dades", "CamiAccess", "/usr/bin/eina");
    t.context.Connexio.execute("CREATE TRIGGER refusa BEFORE INSERT ON Configuracio WHEN NEW.Parametre = 'PortTarges' "
                               "BEGIN SELECT RAISE(ABORT, 'refusat'); END");
    frmParametresV2 w(t.context);
    w.txtFields[1]->setText("/opt/eina");
    w.comboDispositius[0]->setCurrentText("/dev/ttyUSB0");
    w.txtFields[2]->setText("TAQUILLA");
    w.comboFields[0]->setCurrentIndex(3);
    w.cmbAcceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"1811 refusat"});
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_TRUE(configuracio().empty());
    EXPECT_EQ(estacio("CamiAccess"), "/usr/bin/eina");
    // Asks whether the value is there at all, since reading it with a default could not tell a
    // removed value from one stored with that same text.
    EXPECT_FALSE(t.settings.hasUserValue("Orvalda", "Ports", "COM1"));
    EXPECT_EQ(t.context.Parametres.CamiAccess, "/usr/bin/eina");
    EXPECT_EQ(t.context.Parametres.OrdinadorTorns, "CAP");

    // Once the shared write goes through, both are saved.
    t.context.Connexio.execute("DROP TRIGGER refusa");
    // The same window is accepted again without retyping. The fields must still hold the edits,
    // and the undone values must still count as changed, or this second attempt would write
    // nothing.
    w.cmbAcceptar_Click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(estacio("CamiAccess"), "/opt/eina");
    EXPECT_EQ(serialDevicePath(t.settings, 1), "/dev/ttyUSB0");
    EXPECT_EQ(configuracio().at("OrdinadorTorns"), "TAQUILLA");
    EXPECT_EQ(configuracio().at("PortTarges"), "3");
    EXPECT_EQ(t.context.Parametres.OrdinadorTorns, "TAQUILLA");
}

TEST_F(ParametresV2Test, AStationSettingThatCannotBeWrittenIsReported) {
    // With a plain file in its place, the folder can be neither used nor created again, so any
    // write of a station setting fails.
    QDir(t.settings.userFolder()).removeRecursively();
    QFile blocker(t.settings.userFolder());  // a file where the settings folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    frmParametresV2 w(t.context);
    w.txtFields[1]->setText("/opt/eina");
    w.txtFields[2]->setText("TAQUILLA");
    w.cmbAcceptar_Click();
    EXPECT_EQ(t.dialogs.messages(),
              std::vector<QString>{QString("No se ha podido guardar la configuración de este ordenador en '%1'.")
                                       .arg(t.settings.userFolder())});
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(t.context.Parametres.CamiAccess, "/usr/bin/eina");
    // The computer name was changed too, so an empty table shows that a failed station write also
    // keeps the shared values from being saved.
    EXPECT_TRUE(configuracio().empty());
}

// Answers are used up in the order of the clicks, so each one is queued just before its own click.
// An empty answer stands for a cancelled picker.
TEST_F(ParametresV2Test, FilePickers) {
    frmParametresV2 w(t.context);
    // Cancelling keeps the text; a file chosen replaces it.
    t.dialogs.answerFile("");
    w.cmbDades_Click();
    EXPECT_EQ(w.txtFields[0]->text(), cami);
    t.dialogs.answerFile("/dades/Altre.mdb");
    w.cmbDades_Click();
    EXPECT_EQ(w.txtFields[0]->text(), "/dades/Altre.mdb");
    w.txtFields[1]->setText("  ");
    t.dialogs.answerFile("");
    w.cmbAccess_Click();
    EXPECT_EQ(w.txtFields[1]->text(), "  ") << "a blank box stays blank when the picker is cancelled";
    const auto& calls = t.dialogs.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].folder, cami) << "the picker opens on the file in the box";
    EXPECT_EQ(calls[0].filter, "Bases de datos (*.mdb)");
    // The second picker still opens on the original file because the first was cancelled and left
    // the box alone.
    EXPECT_EQ(calls[1].folder, cami);
    // A box holding only blanks names no file, so the picker falls back to the home folder.
    EXPECT_EQ(calls[2].folder, QDir::homePath());
    EXPECT_EQ(calls[2].filter, "Programas (*)");
}

// The device list is indexed from 0, so entry 1 belongs to COM2. Devices go to the station's Ports
// section and not to the shared table, since the same port number may be a different device on
// another computer.
TEST_F(ParametresV2Test, EachPortNumbersDeviceIsThisStationsOwn) {
    frmParametresV2 w(t.context);
    w.comboDispositius[1]->setCurrentText("/dev/ttyUSB0");
    w.cmbAcceptar_Click();
    EXPECT_EQ(t.settings.userValue("Orvalda", "Ports", "COM2"), "/dev/ttyUSB0");
    EXPECT_EQ(serialDevicePath(t.settings, 2), "/dev/ttyUSB0");
    EXPECT_EQ(t.settings.userValue("Orvalda", "Ports", "COM1", "<cap>"), "<cap>") << "unchanged ports are not written";
    frmParametresV2 again(t.context);
    EXPECT_EQ(again.comboDispositius[1]->currentText(), "/dev/ttyUSB0");
    EXPECT_TRUE(configuracio().empty());
}

TEST(ParametresV2AtStartUp, ThePasswordTypedWhereStartUpFailsOpensTheFileAtTheNextStart) {
    // Copied into a string because the pointer returned by setlocale may be overwritten by the
    // next call. The locale belongs to the whole process, so it is put back at the end.
    const std::string previous = std::setlocale(LC_MONETARY, nullptr);
    ASSERT_NE(std::setlocale(LC_MONETARY, "es_ES.UTF-8"), nullptr);
    TestContext t;
    const QString path = t.makeDatabase(taulesShell(), "Clau1");  // at its default place, beside the program
    Serveis serveis;
    // Registers the settings window so that start-up can open it by name. It is shown through the
    // test dialogs, which run the queued function instead of waiting for a user.
    serveis.finestres[finestres::frmParametresV2] = [](Context& context, frmMain* main) {
        frmParametresV2 finestra(context, main);
        context.dialogs.showModal(finestra);
    };
    // The station has no password stored: the file does not open.
    t.dialogs.answerModal([&](QWidget& window) {
        auto& w = dynamic_cast<frmParametresV2&>(window);
        EXPECT_EQ(w.txtFields[0]->text(), path);
        EXPECT_FALSE(w.comboTipusTorn->isEnabled()) << "no database: the shared settings are not offered";
        w.txtFields[3]->setText("Clau1");
        w.txtFields[4]->setText("Clau1");
        w.cmbAcceptar_Click();
        return w.result();
    });
    {
        // The inner block destroys this instance before the second start. Main returns false
        // although the right password was just saved, because the new connection is used only from
        // the next start.
        Principal principal(t.context, serveis, {});
        EXPECT_FALSE(principal.Main());
    }
    EXPECT_EQ(t.dialogs.messages(), (std::vector<QString>{"No se puede acceder a la base de datos",
                                                           "Los cambios no se activarán hasta que reinicie el programa"}));
    EXPECT_EQ(DescodificaContrasenya(t.settings, t.settings.userValue("Orvalda", "Dades", "C2")), "Clau1");

    // The next start opens the file with it.
    t.dialogs.clear();
    // Clearing the first start's calls keeps the two starts apart. This answer serves the next
    // modal window, which now comes from a start that gets past opening the database.
    t.dialogs.answerModal(entra("ADMIN", ""));
    {
        Principal principal(t.context, serveis, {});
        EXPECT_TRUE(principal.Main());
    }
    // The string in use contains the decoded password, so the stored value was read back and not
    // typed again.
    EXPECT_EQ(t.context.CadenaConnexio, FormaCadenaConnexio(path, "Clau1"));
    std::setlocale(LC_MONETARY, previous.c_str());
}

TEST_F(ParametresV2Test, ARelativeDataFileIsTheProgramFolders) {
    const QString nou = t.makeDatabase({}, QString(), "Nou.mdb");
    // Moves the working directory away from the program's folder. Resolved against it, ./Nou.mdb
    // would mean a file in the root folder, and the question about a missing file would appear.
    QDir::setCurrent(QDir::rootPath());  // not where the program was started
    frmParametresV2 w(t.context);
    w.txtFields[0]->setText("./Nou.mdb");
    w.cmbAcceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Los cambios no se activarán hasta que reinicie el programa"});
    // The box is rewritten with the full path, and that same path is stored, so later starts do
    // not depend on the directory they are launched from.
    EXPECT_EQ(w.txtFields[0]->text(), nou);
    EXPECT_EQ(estacio("CamiDades"), nou);
}
