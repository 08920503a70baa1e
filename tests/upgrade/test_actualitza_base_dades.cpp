// The upgrade driver on a real working file: the backup question, the
// exclusive hold with a second process as the other station, the version read
// again under it, the log's lines in order, and how each failure ends.
#include <gtest/gtest.h>

#include "data/parametres_store.h"
#include "upgrade/actualitza_base_dades.h"
#include "upgrade/fase_alineacio.h"
#include "upgrade/frm_actualitzar_dades.h"
#include "upgrade/log_actualitzacio.h"
#include "upgrade_fixture.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// Phase 2 as the alignment will write it, with a change of its own to show
// where the driver commits or rolls back.
class AlineacioDeProva : public FaseAlineacio {
public:
    // Set by Alinea to whether the driver had a transaction open when it called phase 2.
    bool dinsTransaccio = false;
    // What Finalitza answers: false stands for manual changes still pending, on which the driver
    // ends before phase 3.
    bool finalitza = true;
    // Makes Alinea throw after its insert, so that there is work to roll back.
    bool falla = false;

    bool Alinea(Context& context, const QString& model, LogActualitzacio& log) override {
        dinsTransaccio = context.Connexio.inTransaction();
        modelVist = model;
        log.Escriu(": Inici fase 2 - Pas 1 - Eliminar Foreign Keys");
        // The row goes in through the shared connection, so it shares the fate of the driver's
        // transaction: alineada() later reads "1" if that was committed and "0" if it was rolled
        // back.
        context.Connexio.execute("Insert Into HistoricTaules (NomTaula) Values ('Alineada')");
        if (falla) throw Error(-2147217900, "Error de sintaxi a l'alineació");
        log.Escriu(": Final fase 2");
        return true;
    }
    // Called after Alinea's work is committed: a wait for the user here must not hold the data
    // file's write lock against the other stations.
    bool Finalitza(Context& context, LogActualitzacio&) override {
        EXPECT_FALSE(context.Connexio.inTransaction()) << "committed before waiting for the user";
        return finalitza;
    }
    QString modelVist;
};

// Without a model there is nothing to align with or copy from, so phases 2 and 4 leave no line
// between these.
const QStringList kSenseModel = {": Inici actualitzacio", ": Inici fase 1", ": Final fase 1",
                                 ": Inici fase 3",        ": Final fase 3",  ": Final actualitzacio"};

class UpgradeDriver : public ::testing::Test {
protected:
    // The driver is not handed the log's path: it has to arrive at this name itself from
    // versioPrograma. opcions.alineacio stays unset until a test supplies one.
    UpgradeDriver() {
        treball = test::obreTreball(t);
        opcions.versioPrograma = "1.0";
        log = t.temp.file("ConversioA1.0.log");
    }

    // Has to be called before the driver, since the question is put and answered inside that call.
    void respon(int resposta) { t.dialogs.answerMessage(resposta); }

    // Phase 4's window, run and left with Salida as the user would.
    void fase4() {
        // The callback takes the place of the user at the modal window. Form_Activate does the
        // whole of phase 4 before it returns, so the label can be checked straight after it. The
        // cast to a reference throws if the driver shows some other window.
        t.dialogs.answerModal([](QWidget& w) {
            auto& finestra = dynamic_cast<frmActualitzarDades&>(w);
            finestra.show();
            finestra.Form_Activate();
            EXPECT_EQ(finestra.lblTaula->text(), "Proces finalitzat");
            finestra.Salida_Click();
            return 0;
        });
    }

    QString alineada() {
        return t.context.Connexio.scalar("Select count(*) From HistoricTaules Where NomTaula = 'Alineada'").toString();
    }

    // Declared first because the constructor takes the working file and the log's path from it,
    // and so it also outlives the other members.
    TestContext t;
    QString treball;
    QString log;
    OpcionsActualitzacio opcions;
    AlineacioDeProva alineacio;
};

}  // namespace

// The earlier log is there to show that the driver neither truncates nor appends to it before the
// answer is Yes. The inner block closes the file, which gets the bytes to disk before the driver
// runs.
TEST_F(UpgradeDriver, NoToTheQuestionEndsWithNothingTouched) {
    {
        QFile earlier(log);
        earlier.open(QIODevice::WriteOnly);
        earlier.write("an earlier run\r\n");
    }
    respon(msg::No);
    EXPECT_EQ(ActualitzaBaseDades(t.context, opcions), ResultatActualitzacio::Acabar);
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    const test::DialogCall& pregunta = t.dialogs.calls()[0];
    EXPECT_EQ(pregunta.text, "Es recomana fer una còpia de seguretat abans de procedir a l'actualització de les "
                             "dades.\r\nJa l'heu fet?");
    EXPECT_EQ(pregunta.buttons(), msg::YesNo);
    EXPECT_EQ(pregunta.icon(), msg::Question);
    // The second of Yes and No is No, so a stray Enter does not start the upgrade.
    EXPECT_EQ(pregunta.defaultButton(), msg::DefaultButton2);
    EXPECT_EQ(pregunta.title, "Orvalda");
    EXPECT_EQ(test::bytesDe(log), "an earlier run\r\n");
    EXPECT_FALSE(t.context.Connexio.inTransaction());
}

TEST_F(UpgradeDriver, WithoutTheModelTheLogHasItsSixLines) {
    respon(msg::Yes);
    EXPECT_EQ(ActualitzaBaseDades(t.context, opcions), ResultatActualitzacio::Actualitzada);
    EXPECT_EQ(test::liniesLog(log), kSenseModel);
    EXPECT_FALSE(t.context.Connexio.inTransaction());
    EXPECT_EQ(LlegirParametre(t.context, "VersioOrvalda", "").toString(), "0.9") << "start-up stores the version";
}

// opcions.alineacio is left unset here. No answer is scripted either, because the driver must turn
// back before asking anything; the model counts as present although its name is in capitals.
TEST_F(UpgradeDriver, WithTheModelButNoAlignmentNoUpgradeRuns) {
    test::posaModel(t, {}, "BUIDA.MDB");
    EXPECT_EQ(ActualitzaBaseDades(t.context, opcions), ResultatActualitzacio::SenseActualitzar);
    EXPECT_TRUE(t.dialogs.calls().empty());
    EXPECT_FALSE(QFile::exists(log));
}

TEST_F(UpgradeDriver, WithTheModelEveryPhaseLogsInOrder) {
    const QString model = test::posaModel(t, {}, "buida.mdb");
    opcions.alineacio = &alineacio;
    respon(msg::Yes);
    fase4();
    EXPECT_EQ(ActualitzaBaseDades(t.context, opcions), ResultatActualitzacio::Actualitzada);
    EXPECT_TRUE(alineacio.dinsTransaccio);
    // The path handed to phase 2 carries the name as it is spelled on disk, "buida.mdb", and not
    // the usual "Buida.mdb".
    EXPECT_EQ(alineacio.modelVist, model) << "found in any case";
    EXPECT_EQ(test::liniesLog(log),
              (QStringList{": Inici actualitzacio", ": Inici fase 1", ": Final fase 1",
                           ": Inici fase 2 - Pas 1 - Eliminar Foreign Keys", ": Final fase 2", ": Inici fase 3",
                           ": Final fase 3", ": Inici actualitzacio informes", ": Inici actualitzacio llistes",
                           ": Inici actualitzacio pantalles", ": Inici actualitzacio llista de camps",
                           ": Inici actualitzacio definicio exportacions", ": Inici actualitzacio llista de taules",
                           ": Final actualitzacio"}));
    EXPECT_EQ(alineada(), "1");
    EXPECT_FALSE(t.context.Connexio.inTransaction());
    EXPECT_FALSE(QFile::exists(model + ".lock")) << "the model is the program's own file";
}

// No phase 4 window is scripted, since the driver must end before reaching it.
TEST_F(UpgradeDriver, PendingManualChangesEndAfterPhaseTwoWithItsWorkKept) {
    test::posaModel(t);
    opcions.alineacio = &alineacio;
    alineacio.finalitza = false;
    respon(msg::Yes);
    EXPECT_EQ(ActualitzaBaseDades(t.context, opcions), ResultatActualitzacio::Acabar);
    const QStringList linies = test::liniesLog(log);
    EXPECT_EQ(linies.last(), ": Final fase 2");
    EXPECT_FALSE(linies.contains(": Inici fase 3"));
    EXPECT_EQ(alineada(), "1") << "committed";
}

TEST_F(UpgradeDriver, AFailureRollsBackIsShownAndEnds) {
    test::posaModel(t);
    opcions.alineacio = &alineacio;
    alineacio.falla = true;
    respon(msg::Yes);
    EXPECT_EQ(ActualitzaBaseDades(t.context, opcions), ResultatActualitzacio::Acabar);
    EXPECT_EQ(t.dialogs.messages().back(), "-2147217900 Error de sintaxi a l'alineació");
    EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
    EXPECT_EQ(alineada(), "0") << "rolled back";
    EXPECT_FALSE(test::liniesLog(log).contains(": Final actualitzacio"));
}

TEST_F(UpgradeDriver, AModelThatIsNotADatabaseEndsInPhaseFour) {
    {
        QFile model(t.temp.file("Buida.mdb"));
        model.open(QIODevice::WriteOnly);
        model.write(QByteArray(2048, 'x'));
    }
    opcions.alineacio = &alineacio;
    respon(msg::Yes);
    t.dialogs.answerModal([](QWidget& w) {
        dynamic_cast<frmActualitzarDades&>(w).Form_Activate();
        return 0;
    });
    EXPECT_EQ(ActualitzaBaseDades(t.context, opcions), ResultatActualitzacio::Acabar);
    EXPECT_TRUE(t.dialogs.messages().back().startsWith("-2147217843 "));
    // Phase 4 fails before its first family writes a line.
    EXPECT_EQ(test::liniesLog(log).last(), ": Final fase 3");
}

TEST_F(UpgradeDriver, AnotherStationWritingKeepsTheUpgradeOut) {
    t.shortBusyWait();
    // Holds the write lock from a second process until the test ends, so it covers the whole call
    // to the driver.
    test::ShellLockHolder altra(treball, test::ShellLockHolder::Lock::Write);
    respon(msg::Yes);
    EXPECT_EQ(ActualitzaBaseDades(t.context, opcions), ResultatActualitzacio::Acabar);
    EXPECT_EQ(t.dialogs.messages().back(),
              "Un altre ordinador està fent servir la base de dades. Torneu-ho a provar més tard.");
    // The hold is taken before the log is created, so a station kept out leaves no log behind.
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_FALSE(t.context.Connexio.inTransaction());
}

// Each case stores the version before the driver is called, as if another station had upgraded the
// file while the question was open. Neither case runs a phase: an equal version counts as
// upgraded, and a newer one is refused.
TEST_F(UpgradeDriver, TheVersionReadAgainUnderTheHoldDecides) {
    struct Case {
        const char* what;
        QString stored;  // what another station left by the time of the Yes
        ResultatActualitzacio result;
        QString message;
    } cases[] = {
        {"upgraded meanwhile", "1.0", ResultatActualitzacio::Actualitzada, ""},
        {"a newer program upgraded it", "1.10", ResultatActualitzacio::Acabar,
         "La base de dades és de la versió 1.10, més nova que aquest programa (1.0): cal actualitzar el programa."},
    };
    for (const Case& c : cases) {
        // Forgets the previous case's dialogs, so the counts below start from zero.
        t.dialogs.clear();
        DesaParametre(t.context.Connexio, "VersioOrvalda", c.stored);
        respon(msg::Yes);
        EXPECT_EQ(ActualitzaBaseDades(t.context, opcions), c.result) << c.what;
        EXPECT_FALSE(QFile::exists(log)) << c.what;
        EXPECT_FALSE(t.context.Connexio.inTransaction()) << c.what;
        const std::vector<QString> missatges = t.dialogs.messages();
        // One message is the backup question alone; two are the question and the refusal.
        EXPECT_EQ(missatges.size(), c.message.isEmpty() ? 1u : 2u) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(missatges.back(), c.message);
            EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
        }
    }
}

TEST_F(UpgradeDriver, ALogThatCannotBeCreatedEndsBeforeAnyPhase) {
    // A folder already bearing the log's name makes creating the file fail whatever the user's
    // permissions, even for the superuser.
    QDir(t.temp.path()).mkdir("ConversioA1.0.log");
    respon(msg::Yes);
    EXPECT_EQ(ActualitzaBaseDades(t.context, opcions), ResultatActualitzacio::Acabar);
    EXPECT_TRUE(t.dialogs.messages().back().startsWith("-2147467259 No es pot crear el fitxer"));
    EXPECT_FALSE(t.context.Connexio.inTransaction());
}

// Needs a file system that tells case apart, so that both names can exist side by side. The single
// message is the report itself: the backup question is not reached.
TEST_F(UpgradeDriver, ModelNamesDifferingOnlyInCaseAreReported) {
    test::posaModel(t, {}, "BUIDA.mdb");
    test::posaModel(t, {}, "buida.MDB");
    opcions.alineacio = &alineacio;
    EXPECT_EQ(ActualitzaBaseDades(t.context, opcions), ResultatActualitzacio::Acabar);
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith("Hi ha més d'una base de dades model"));
    // An exact name wins over the others.
    test::posaModel(t);
    EXPECT_EQ(CercaModel(t.temp.path()), t.temp.file("Buida.mdb"));
}
