// The console window on a copy of the empty model database, against the hub
// simulator on a pseudo-terminal pair; the data file backed up, rewritten and
// put back from a copy while the console runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>

#include "access/copia_dades.h"
#include "access/frm_torns.h"
#include "access/simulador_concentrador.h"
#include "data/connection_string.h"
#include "platform/computer_name.h"
#include "platform/serial_ports.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::cosTrama;
using orvalda::test::SimuladorConcentrador;
using orvalda::test::TestContext;

namespace {

struct EscenariTorns {
    // The turnstile computer when `torns`, with turnstile 1 (an entry with a
    // magnetic reader) in use on the simulator's line.
    explicit EscenariTorns(bool torns, const QString& tipus = QStringLiteral("Quimbra")) {
        cami = t.temp.file("Orvalda.mdb");
        EXPECT_TRUE(QFile::copy(QStringLiteral(BUIDA_MDB_PATH), cami));
        QFile(cami).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        t.context.CadenaConnexio = FormaCadenaConnexio(cami, QString());
        t.context.Connexio.open(t.context.CadenaConnexio);
        for (const char* sql : {
                 "INSERT INTO TipusSoci (TipusSoci, HoraEntradaMinima, HoraEntradaMaxima, DiesAcces) "
                 "VALUES ('GEN', '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'LMXJVSD')",
                 "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Tarja, TipusSoci, CobrarExcesos, Dins) "
                 "VALUES ('00001', 'Anna', 'Puig', '0777', 'GEN', '0', 0)",
                 "INSERT INTO Tiquets (NumTiquet, Import, Tancat) VALUES (5, 3, 'TANCAT')",
                 "INSERT INTO Tiquets (NumTiquet, Import) VALUES (9, 2.5)",
             })
            t.context.Connexio.execute(QString::fromLatin1(sql));
        t.context.UsuariActual = "CAIXER";
        DadesParametres& p = t.context.Parametres;
        // The turnstile computer's name in other case and with blanks around.
        p.OrdinadorTorns = torns ? "  " + NomOrdinador().toLower() + " " : QStringLiteral("CAP-ALTRE");
        p.TipusTorns = tipus;
        p.NumTarifes = 2;
        p.PortComunicacions = 1;
        p.UtilitzarTorns[0] = true;
        p.TornsTarges[0] = true;
        p.TornsTipus[0] = 1;
        p.IdParking = "12345";
        setSerialDevicePath(t.settings, 1, sim.dispositiu());
        torns_.acabaPrograma = [this] { ++finals; };
    }

    frmTorns& carrega() {
        torns_.Form_Load();
        torns_.show();
        torns_.Form_Activate();
        return torns_;
    }

    SimuladorConcentrador sim;
    TestContext t;
    QString cami;
    frmTorns torns_{t.context};
    int finals = 0;
};

}  // namespace

TEST(frmTorns, OnAnotherWorkstationItIsAPayDeskThatClosesLikeAnyWindow) {
    EscenariTorns e(false);
    frmTorns& f = e.carrega();
    EXPECT_EQ(f.windowTitle(), "Comunicacions amb els Torns");
    EXPECT_TRUE(e.sim.rebudes().isEmpty());
    EXPECT_FALSE(f.Comunicacions);
    EXPECT_EQ(f.lblUsuari->text(), "CAIXER");
    EXPECT_TRUE(f.cmbImport[1]->isVisible());
    EXPECT_FALSE(f.cmbImport[2]->isVisible());
    EXPECT_FALSE(f.cmbImport[3]->isVisible());
    for (const auto& fila : f.files) EXPECT_FALSE(fila.frameDades->isVisible());
    EXPECT_FALSE(f.cmdRefresc->isVisible());
    EXPECT_FALSE(f.Label7->isVisible());
    EXPECT_TRUE(f.cmdSortir->isVisible());
    EXPECT_EQ(f.cmdSortir->text(), "Finalitzar el programa");
    EXPECT_EQ(f.ProperTiquet, 10);
    ASSERT_TRUE(f.rsTiquets());
    EXPECT_EQ(f.rsTiquets()->recordCount(), 1);
    EXPECT_EQ(f.txtDataEntrada->text(), "17/12/2026");
    EXPECT_TRUE(f.txtDataEntrada->isEnabled());
    EXPECT_FALSE(f.cmbManual->isVisible());
    EXPECT_FALSE(f.cmbCobrar1->isEnabled());
    EXPECT_EQ(f.cmbCobrar1->text(), "Cobrar+Tiquet (F6)");

    f.cmdSortir->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(e.t.dialogs.calls().empty());
    EXPECT_EQ(e.finals, 0);
}

TEST(frmTorns, OnTheTurnstileComputerItServesTheTurnstilesUntilTheUserStopsIt) {
    EscenariTorns e(true);
    e.sim.ordre("config 01 00810A006300");
    frmTorns& f = e.carrega();
    EXPECT_EQ(e.sim.rebudes(), QStringList({cosTrama(-1, "0000"), cosTrama(0, "0000"), cosTrama(0, "4300")}));
    EXPECT_TRUE(f.Comunicacions);
    EXPECT_TRUE(f.TornActiu[0]);
    EXPECT_TRUE(f.lecturaEngegada());
    EXPECT_FALSE(f.cmdSortir->isVisible());
    EXPECT_TRUE(f.cmdRefresc->isVisible());
    for (const auto& fila : f.files) {
        EXPECT_TRUE(fila.frameDades->isVisible());
        EXPECT_FALSE(fila.picOK->isVisible());
        EXPECT_FALSE(fila.picStop->isVisible());
    }

    // A card read is decided, answered, recorded and shown.
    e.sim.oblida();
    e.sim.targeta(1, "*777");
    ASSERT_TRUE(e.sim.esperaRebudes(1));
    EXPECT_EQ(e.sim.rebudes(), QStringList{cosTrama(0, "5102000A")});
    EXPECT_EQ(f.lblDarrera->text(), "*777");
    EXPECT_EQ(f.files[0].lblNom->text(), "Anna Puig ");
    EXPECT_EQ(f.files[0].lblTorn->text(), "1");
    EXPECT_TRUE(f.files[0].picOK->isVisible());
    EXPECT_FALSE(f.files[0].picStop->isVisible());
    EXPECT_EQ(e.t.context.Connexio.scalar("SELECT count(*) FROM RegistreEntrades").toLong(), 1);

    // While it waits for the next read, another program saves at once.
    EXPECT_EQ(test::consultaSqlite3(e.cami, "UPDATE Socis SET Nom = 'Anna M.' WHERE CodiSoci = '00001'; "
                                            "SELECT changes()"),
              QString("1"));

    // No to the question leaves it serving.
    e.t.dialogs.answerMessage(msg::No);
    EXPECT_FALSE(f.close());
    ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
    EXPECT_EQ(e.t.dialogs.calls()[0].text, frmTorns::kPreguntaAturar);
    EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::YesNo | msg::Question | msg::DefaultButton2);
    e.sim.oblida();
    e.sim.targeta(1, "*999");
    e.sim.targeta(1, "XHOLA");
    ASSERT_TRUE(e.sim.esperaRebudes(1));
    EXPECT_EQ(e.sim.rebudes(), QStringList{cosTrama(0, "5900")});
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(e.finals, 0);

    // Yes stops the communications: lines and recordsets closed, the program ended.
    e.t.dialogs.answerMessage(msg::Yes);
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.Aturar);
    ASSERT_TRUE(test::esperaFins([&] { return e.finals == 1; }));
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.commTorns.obert());
    EXPECT_FALSE(f.decisio().carregat());
    EXPECT_FALSE(f.rsTiquets()->isOpen());
    e.sim.oblida();
    e.sim.targeta(1, "*777");
    test::esperaFins([] { return false; }, 200);
    EXPECT_TRUE(e.sim.rebudes().isEmpty());
    EXPECT_EQ(e.t.dialogs.calls().size(), 2u);
}

TEST(frmTorns, WithNoTurnstileServedOrNoHubKindItIsAPayDesk) {
    {
        EscenariTorns e(true);
        e.sim.ordre("silent 00");
        frmTorns& f = e.carrega();
        ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
        EXPECT_TRUE(e.t.dialogs.calls()[0].text.startsWith("Comunicació amb el concentrador impossible."));
        EXPECT_FALSE(f.Comunicacions);
        EXPECT_FALSE(f.decisio().carregat());
        EXPECT_FALSE(f.files[0].frameDades->isVisible());
        EXPECT_TRUE(f.cmdSortir->isVisible());
        EXPECT_TRUE(f.close());
        EXPECT_EQ(e.finals, 0);
    }
    {
        EscenariTorns e(true, QStringLiteral("Cap"));
        frmTorns& f = e.carrega();
        EXPECT_TRUE(e.sim.rebudes().isEmpty());
        EXPECT_FALSE(f.Comunicacions);
        EXPECT_FALSE(f.lecturaEngegada());
        EXPECT_TRUE(f.close());
        EXPECT_TRUE(e.t.dialogs.calls().empty());
    }
}

TEST(frmTorns, TheMainWindowClosingEndsItWithoutTheQuestion) {
    EscenariTorns e(true);
    e.sim.ordre("config 01 00810A006300");
    frmTorns& f = e.carrega();
    ASSERT_TRUE(f.Comunicacions);
    f.Finalitza();
    EXPECT_FALSE(f.commTorns.obert());
    EXPECT_FALSE(f.decisio().carregat());
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(e.t.dialogs.calls().empty());
    EXPECT_EQ(e.finals, 0);
}

TEST(frmTorns, ADatabaseFailureAtLoadIsShownAndTheConsoleGoesOn) {
    EscenariTorns e(false);
    e.t.context.Connexio.execute("DROP TABLE Tiquets");
    frmTorns& f = e.carrega();
    ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
    EXPECT_EQ(e.t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_TRUE(e.t.dialogs.calls()[0].text.contains("Tiquets")) << e.t.dialogs.calls()[0].text.toStdString();
    EXPECT_TRUE(f.close());
}


namespace {

// The turnstile computer of EscenariTorns with turnstile 2, an exit, beside
// the entry; Anna (card 777) passes in once the console has loaded.
struct EscenariDosTorns : EscenariTorns {
    EscenariDosTorns() : EscenariTorns(true) {
        DadesParametres& p = t.context.Parametres;
        p.UtilitzarTorns[1] = true;
        p.TornsTarges[1] = true;
        p.TornsTipus[1] = 2;
        sim.ordre("config 01 00810A006300");
        sim.ordre("config 02 00810A006300");
    }

    void entra() {
        carrega();
        EXPECT_TRUE(torns_.TornActiu[0] && torns_.TornActiu[1]);
        EXPECT_TRUE(passa(1));
        EXPECT_TRUE(dins());
    }

    // Anna's card at turnstile `torn`; whether it opened.
    bool passa(int torn) { return sim.obre(torn, "*777"); }
    // Read from the file through the shared connection (a keyed file too).
    bool dins() { return t.context.Connexio.scalar("SELECT Dins FROM Socis").toBool(); }
    QString passos() {
        QStringList files;
        Recordset rs(t.context.Connexio, "SELECT Torn, Correcte, Perque FROM RegistreEntrades ORDER BY HoraEntrada");
        for (; !rs.eof(); rs.moveNext())
            files << rs.value("Torn").toString() + (rs.value("Correcte").toBool() ? ":ok:" : ":no:") +
                         rs.value("Perque").toString();
        return files.join(' ');
    }
    const FilaPas& darrera() { return torns_.llista().fila(torns_.llista().filaDarrera()); }
};

// EscenariDosTorns with a copy of the file taken before Anna passes in, in
// which she is still outside.
struct EscenariCopia : EscenariDosTorns {
    EscenariCopia() {
        copia = t.temp.file("copia.mdb");
        test::fesCopia(t, cami, copia);
        entra();
    }

    QString copia;
};

}  // namespace

// The file comes back from the copy while the console runs: the console reads
// it again and decides Anna's next passage on the file as it is now, at her
// first presentation. A rewrite of the same rows (a repair, a password change)
// or a plain reopening leaves the console's rows right as they are.
TEST(frmTorns, AfterTheFileIsPutBackFromACopyTheNextPassageIsDecidedOnIt) {
    struct Cas {
        const char* nom;
        std::function<void(EscenariCopia&)> torna;  // how the connection comes back
        int torn;
        bool obre;
        QString motiu;
        bool dins;
        QString passos;
    };
    const auto recupera = [](EscenariCopia& e) {
        test::recuperaCopia(e.t, e.cami, e.copia);
        e.torns_.RecarregaDades();
    };
    // A copy in which Anna is inside with a receipt returned, unlike the file
    // the console loaded from: the exit looks for her receipts from now on.
    const auto recuperaAmbRebut = [recupera](EscenariCopia& e) {
        EXPECT_FALSE(e.torns_.HiHaRebutsPendents());
        ASSERT_EQ(test::consultaSqlite3(e.copia, "UPDATE Socis SET Dins = -1; "
                                                 "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Import, DataImpagament) "
                                                 "VALUES ('00001', 'A', '0000000001', 12, '2026-11-20 00:00:00'); "
                                                 "SELECT changes()"),
                  QString("1"));
        recupera(e);
        EXPECT_TRUE(e.torns_.HiHaRebutsPendents());
    };
    const auto reescriu = [](const QString& clau) {
        return [clau](EscenariCopia& e) {
            e.t.context.Connexio.close();
            RewriteDataFile(e.cami, QString(), clau);
            e.t.context.CadenaConnexio = FormaCadenaConnexio(e.cami, clau);
            e.t.context.Connexio.open(e.t.context.CadenaConnexio);
        };
    };
    const Cas casos[] = {
        // Outside in the copy: leaving is the wrong way, entering opens and
        // is recorded (held back neither as changed elsewhere nor as a repeat).
        {"restore, exit", recupera, 2, false, DecisioPas::kSentitIncorrecte, false, "2:no:Sentit incorrecte"},
        {"restore, entry", recupera, 1, true, "", true, "1:ok:"},
        {"restore with a returned receipt, exit", recuperaAmbRebut, 2, false, DecisioPas::kRebutsPendents, false,
         "2:no:Rebuts pendents de pagament"},
        {"repair", reescriu(QString()), 2, true, "", false, "1:ok: 2:ok:"},
        {"password change", reescriu("Clau nova"), 2, true, "", false, "1:ok: 2:ok:"},
        {"backup", [](EscenariCopia& e) { test::fesCopia(e.t, e.cami, e.t.temp.file("altra.mdb")); }, 2, true, "",
         false, "1:ok: 2:ok:"},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        EscenariCopia e;
        c.torna(e);
        e.t.clock.set(e.t.clock.now().addSecs(60));
        EXPECT_EQ(e.passa(c.torn), c.obre);
        EXPECT_EQ(e.darrera().lblCodi, "00001");
        EXPECT_EQ(e.darrera().lblMotiu, c.motiu);
        EXPECT_EQ(e.dins(), c.dins);
        EXPECT_EQ(e.passos(), c.passos);
        EXPECT_TRUE(e.t.dialogs.calls().empty());
    }
}

// Another station changes Anna's row in the file (the engine's shell, a
// process of its own) while the console holds what it read: her card opens
// or is refused at its first presentation as the stored row says, and the
// passage is recorded once. Changed again at every attempt (a trigger in the
// file flips her flag inside each write), the turnstile stays closed with
// the failure on the list and nothing recorded.
TEST(frmTorns, AMemberChangedAtAnotherStationIsDecidedAtHerFirstPresentation) {
    struct Cas {
        const char* nom;
        const char* canvi;
        int torn;
        bool obre;
        QString motiu;
        bool dins;
        QString passos;
    };
    const Cas casos[] = {
        // F9 at another console: she is outside, her copy says inside.
        {"set outside elsewhere, exit", "UPDATE Socis SET Dins = 0", 2, false, DecisioPas::kSentitIncorrecte, false,
         "1:ok: 2:no:Sentit incorrecte"},
        {"plate edited elsewhere", "UPDATE Socis SET Matricula = '4321CBA'", 2, true, "", false, "1:ok: 2:ok:"},
        {"deleted elsewhere", "DELETE FROM Socis", 2, false, DecisioPas::kTarjaInexistent, false, "1:ok:"},
        {"changed at every attempt",
         "CREATE TRIGGER altra AFTER INSERT ON RegistreEntrades BEGIN "
         "UPDATE Socis SET Dins = CASE WHEN Dins <> 0 THEN 0 ELSE -1 END; END",
         2, false, "Error de base de dades -2147217864: Otro usuario ha cambiado o eliminado el registro desde que se leyó.",
         true, "1:ok:"},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        EscenariDosTorns e;
        e.entra();
        ASSERT_EQ(test::consultaSqlite3(e.cami, QString::fromLatin1(c.canvi) + "; SELECT total_changes()"),
                  QString(QString::fromLatin1(c.canvi).startsWith("CREATE") ? "0" : "1"));
        e.t.clock.set(e.t.clock.now().addSecs(60));
        EXPECT_EQ(e.passa(c.torn), c.obre);
        EXPECT_EQ(e.darrera().lblMotiu, c.motiu);
        EXPECT_EQ(e.darrera().lblCodi, c.motiu == DecisioPas::kTarjaInexistent ? "0" : "00001");
        EXPECT_EQ(e.dins(), c.dins);
        EXPECT_EQ(e.passos(), c.passos);
        EXPECT_TRUE(e.t.dialogs.calls().empty());
    }
}
