// The console's shift closing (F8), inside-flag correction (F9) and refresh,
// on a copy of the empty model database: the closing document's job, the
// rows read back with the sqlite3 shell, another station collecting and
// closing in a process of its own, a direction refusal at a turnstile of
// the hub simulator corrected with F9, and a closing undone by putting back
// a copy of the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "access/copia_dades.h"
#include "access/dades_buida.h"
#include "access/frm_torns.h"
#include "access/simulador_concentrador.h"
#include "access/tancament_torn.h"
#include "platform/computer_name.h"
#include "platform/serial_ports.h"
#include "support/idle_statements.h"
#include "support/sqlite_cli.h"
#include "support/station_process.h"

using namespace orvalda;
using orvalda::test::SimuladorConcentrador;
using orvalda::test::StationProcess;
using orvalda::test::TestContext;

namespace {

struct EscenariTancament {
    // A pay desk on another workstation; tickets 5 (closed by "MATI") and 9
    // (open) stored before it loads.
    EscenariTancament() {
        cami = test::obreBuida(t);
        for (const char* sql : {
                 "INSERT INTO Tiquets (NumTiquet, Import, Tancat) VALUES (5, 3, 'MATI')",
                 "INSERT INTO Tiquets (NumTiquet, Import) VALUES (9, 2.5)",
             })
            t.context.Connexio.execute(QString::fromLatin1(sql));
        t.context.UsuariActual = "CAIXER";
        DadesParametres& p = t.context.Parametres;
        p.OrdinadorTorns = QStringLiteral("CAP-ALTRE");
        p.TipusTorns = QStringLiteral("Cap");
        p.NumTarifes = 1;
        p.Tarifes[0][0] = Money::fromCents(5);
        p.MinutsFacturacio = 1;
        p.DocTancament = "TANCA";
        p.DocTiquet = "TIQUET";
        // The next cashier logs in; the order of the closing's steps is kept.
        torns.mostraLogin = [this] {
            passos << "login";
            if (!seguent.isEmpty()) t.context.UsuariActual = seguent;
        };
        torns.posarAccessos = [this] { passos << "accessos " + t.context.UsuariActual; };
    }

    frmTorns& carrega() {
        torns.Form_Load();
        torns.show();
        torns.Form_Activate();
        return torns;
    }

    QStringList tancats() {
        return test::sortidaShell("sqlite3", cami, QString(),
                                  "SELECT NumTiquet || '|' || ifnull(Tancat, 'NULL') FROM Tiquets ORDER BY NumTiquet")
            .value_or(QStringList{"(error)"});
    }
    const TreballsEnregistrats& impressions() const {
        return dynamic_cast<const TreballsEnregistrats&>(*t.context.motorsImpressio);
    }
    // Collects one ticket at the desk, entered at 9:00.
    void cobra() {
        torns.txtDataEntrada->setText("17/12/2026");
        torns.txtHoraEntrada->setText("09:00");
        torns.cmbImport[0]->click();
        torns.txtCobratEuros->setText("50");
        torns.cmbCobrar1->click();
    }
    void tecla(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &torns, key);
    }

    TestContext t;
    QString cami;
    frmTorns torns{t.context};
    QStringList passos;
    QString seguent;
};

}  // namespace

TEST(Tancament, NoChangesNothingAndYesClosesTheShiftThenTheNextCashierLogsIn) {
    EscenariTancament e;
    frmTorns& f = e.carrega();
    EXPECT_EQ(f.cmbTancar->text(), "Tancament (F8)");
    EXPECT_EQ(f.cmbCanviaEstat->text(), "Canvia Dins (F9)");
    e.t.dialogs.answerMessage(msg::No);
    e.tecla(Qt::Key_F8);
    ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
    EXPECT_EQ(e.t.dialogs.calls()[0].text, "Segur que vols fer un tancament?");
    EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::YesNo | msg::Question | msg::DefaultButton2);
    EXPECT_TRUE(e.impressions().treballs().empty());
    EXPECT_TRUE(e.passos.isEmpty());
    EXPECT_EQ(e.tancats(), QStringList({"5|MATI", "9|NULL"}));

    // Another station collects a ticket after this console loaded: not this shift's.
    ASSERT_EQ(test::consultaSqlite3(e.cami, "INSERT INTO Tiquets (NumTiquet, Import) VALUES (10, 1); SELECT changes()"),
              QString("1"));
    e.cobra();  // ticket 11, at this desk
    e.t.dialogs.clear();
    e.seguent = "TARDA";
    e.t.dialogs.answerMessage(msg::Yes);
    f.cmbTancar->click();
    EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{"Segur que vols fer un tancament?"});
    ASSERT_EQ(e.impressions().treballs().size(), 2u);  // the ticket's, then the closing's
    const auto& treball = e.impressions().treballs()[1];
    EXPECT_EQ(treball.ClauInforme, "TANCA");
    EXPECT_EQ(treball.Filtre1, "");
    EXPECT_EQ(treball.Filtre2, "");
    EXPECT_EQ(e.tancats(), QStringList({"5|MATI", "9|CAIXER", "10|NULL", "11|CAIXER"}));
    EXPECT_EQ(e.passos, QStringList({"login", "accessos TARDA"}));
    EXPECT_EQ(f.lblUsuari->text(), "TARDA");
    EXPECT_EQ(f.rsTiquets()->recordCount(), 2);
    f.rsTiquets()->moveFirst();
    EXPECT_EQ(f.rsTiquets()->value("Tancat").toString(), "CAIXER");
    EXPECT_TRUE(test::NoActiveStatement(e.t.context.Connexio));

    // The same user closes again: only what was collected in between.
    e.seguent.clear();
    e.cobra();  // ticket 12
    e.t.dialogs.answerMessage(msg::Yes);
    e.tecla(Qt::Key_F8);
    EXPECT_EQ(e.tancats(), QStringList({"5|MATI", "9|CAIXER", "10|NULL", "11|CAIXER", "12|TARDA"}));
    // Nothing open: the document is printed, nothing changes, the login follows.
    e.t.dialogs.answerMessage(msg::Yes);
    e.tecla(Qt::Key_F8);
    EXPECT_EQ(e.impressions().treballs().size(), 5u);
    EXPECT_EQ(e.tancats().size(), 5);
    EXPECT_EQ(e.passos.size(), 6);
    EXPECT_EQ(e.t.dialogs.messages().size(), 3u);  // the three questions, nothing else
}

TEST(Tancament, AClosingThatFailsClosesNothingAndShowsNoLogin) {
    {
        // The file refuses the second ticket: the first is not closed either.
        EscenariTancament e;
        frmTorns& f = e.carrega();
        e.cobra();
        e.t.context.Connexio.execute(
            "CREATE TRIGGER refusa BEFORE UPDATE OF Tancat ON Tiquets WHEN new.NumTiquet = 10 "
            "BEGIN SELECT RAISE(ABORT, 'disc ple'); END");
        e.t.dialogs.answerMessage(msg::Yes);
        f.cmbTancar_Click();
        ASSERT_EQ(e.t.dialogs.calls().size(), 2u);
        EXPECT_TRUE(e.t.dialogs.calls()[1].text.contains("disc ple")) << e.t.dialogs.calls()[1].text.toStdString();
        EXPECT_EQ(e.t.dialogs.calls()[1].icon(), msg::Critical);
        EXPECT_EQ(e.tancats(), QStringList({"5|MATI", "9|NULL", "10|NULL"}));
        EXPECT_TRUE(e.passos.isEmpty());
        EXPECT_FALSE(e.t.context.Connexio.inTransaction());
        for (f.rsTiquets()->moveFirst(); !f.rsTiquets()->eof(); f.rsTiquets()->moveNext())
            EXPECT_TRUE(TiquetObert(f.rsTiquets()->value("Tancat")));

        // Once the file takes it, the same closing goes through.
        e.t.context.Connexio.execute("DROP TRIGGER refusa");
        e.t.dialogs.answerMessage(msg::Yes);
        f.cmbTancar_Click();
        EXPECT_EQ(e.tancats(), QStringList({"5|MATI", "9|CAIXER", "10|CAIXER"}));
        EXPECT_EQ(e.passos, QStringList({"login", "accessos CAIXER"}));
    }
    {
        // The closing document could not be printed: it could never be
        // listed again once the tickets were closed, so nothing is unless
        // the cashier chooses to close all the same.
        EscenariTancament e;
        e.t.context.motorsImpressio =
            std::make_shared<TreballsEnregistrats>(e.t.dialogs, e.t.temp.file("cap/carpeta.log"));
        frmTorns& f = e.carrega();
        for (const int resposta : {msg::Yes, msg::OK, msg::No}) e.t.dialogs.answerMessage(resposta);
        f.cmbTancar_Click();
        ASSERT_EQ(e.t.dialogs.calls().size(), 3u);
        EXPECT_TRUE(e.t.dialogs.calls()[1].text.startsWith("75 ")) << e.t.dialogs.calls()[1].text.toStdString();
        EXPECT_EQ(e.t.dialogs.calls()[2].text, "No s'ha pogut imprimir el tancament. Vols tancar el torn igualment?");
        EXPECT_EQ(e.t.dialogs.calls()[2].style, msg::YesNo | msg::Question | msg::DefaultButton2);
        EXPECT_EQ(e.tancats(), QStringList({"5|MATI", "9|NULL"}));
        EXPECT_TRUE(e.passos.isEmpty());

        // Yes: the shift closes as usual, with the next cashier's login.
        e.t.dialogs.clear();
        e.seguent = "TARDA";
        for (const int resposta : {msg::Yes, msg::OK, msg::Yes}) e.t.dialogs.answerMessage(resposta);
        e.tecla(Qt::Key_F8);
        EXPECT_EQ(e.t.dialogs.calls().size(), 3u);
        EXPECT_EQ(e.tancats(), QStringList({"5|MATI", "9|CAIXER"}));
        EXPECT_EQ(e.passos, QStringList({"login", "accessos TARDA"}));
        EXPECT_EQ(f.lblUsuari->text(), "TARDA");
    }
}

TEST(Tancament, AnotherStationsClosingKeepsItsCashier) {
    // Both stations read ticket 9 as open; this desk then collects ticket 10,
    // and the other station closes first.
    EscenariTancament e;
    frmTorns& f = e.carrega();
    StationProcess altra(QStringLiteral(STATION_DRIVER_PATH));
    ASSERT_EQ(altra.command("open " + e.t.context.CadenaConnexio), "ok");
    EXPECT_EQ(altra.command("tickets"), "ok open 1");
    e.cobra();
    EXPECT_TRUE(altra.command("shift NIT").startsWith("ok closed 1 already 0"));
    e.t.dialogs.answerMessage(msg::Yes);
    f.cmbTancar_Click();
    EXPECT_EQ(e.tancats(), QStringList({"5|MATI", "9|NIT", "10|CAIXER"}));
    EXPECT_EQ(e.t.dialogs.calls().size(), 1u);
    // The console shows what the file holds.
    f.rsTiquets()->moveFirst();
    EXPECT_EQ(f.rsTiquets()->value("Tancat").toString(), "NIT");
    f.rsTiquets()->moveLast();
    EXPECT_EQ(f.rsTiquets()->value("Tancat").toString(), "CAIXER");
    EXPECT_EQ(e.passos, QStringList({"login", "accessos CAIXER"}));
}

TEST(Tancament, ClosingWhileAnotherStationCollectsOrClosesLosesNoTicket) {
    EscenariTancament e;
    for (int n = 20; n < 420; ++n)
        e.t.context.Connexio.execute("INSERT INTO Tiquets (NumTiquet, Import) VALUES (?, 1)", {n});
    frmTorns& f = e.carrega();
    StationProcess cobra(QStringLiteral(STATION_DRIVER_PATH));
    StationProcess tanca(QStringLiteral(STATION_DRIVER_PATH));
    for (StationProcess* s : {&cobra, &tanca}) ASSERT_EQ(s->command("open " + e.t.context.CadenaConnexio), "ok");
    EXPECT_EQ(tanca.command("tickets"), "ok open 401");
    // One station collects forty tickets, another closes the same shift's
    // tickets, while this console closes its own.
    cobra.send("collect 40 5");
    tanca.send("shift NIT");
    e.t.dialogs.answerMessage(msg::Yes);
    f.cmbTancar_Click();
    const QString cobrats = cobra.answer();
    const QString tancats = tanca.answer();
    EXPECT_TRUE(cobrats.startsWith("ok collected 40 failed 0")) << cobrats.toStdString();
    ASSERT_TRUE(tancats.startsWith("ok closed")) << tancats.toStdString();
    EXPECT_EQ(e.t.dialogs.calls().size(), 1u) << e.t.dialogs.calls().back().text.toStdString();

    // Each of the shift's tickets closed once, by one of the two; the new ones open.
    const long perAltra = StationProcess::figure(tancats, "closed");
    const auto per = [&](const QString& where) {
        return test::consultaSqlite3(e.cami, "SELECT count(*) FROM Tiquets WHERE " + where).value_or("-1").toLong();
    };
    EXPECT_EQ(per("Tancat = 'NIT'"), perAltra);
    EXPECT_EQ(per("Tancat = 'CAIXER'"), 401 - perAltra);
    EXPECT_EQ(per("Tancat Is Null"), 40);
    EXPECT_EQ(per("NumIntern Is Not Null And Tancat Is Not Null"), 0);
}

namespace {

// The turnstile computer with turnstile 1, an entry with a magnetic reader,
// on the hub simulator's line; member 00001 (card 0777) recorded inside.
struct EscenariDins {
    EscenariDins() {
        cami = test::obreBuida(t);
        for (const char* sql : {
                 "INSERT INTO TipusSoci (TipusSoci, HoraEntradaMinima, HoraEntradaMaxima, DiesAcces) "
                 "VALUES ('GEN', '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'LMXJVSD')",
                 "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Tarja, TipusSoci, CobrarExcesos, Dins) "
                 "VALUES ('00001', 'Anna', 'Puig', '0777', 'GEN', '0', -1)",
                 "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Tarja, TipusSoci, CobrarExcesos, Dins) "
                 "VALUES ('00002', 'Pere', 'Vila', '0888', 'GEN', '0', 0)",
             })
            t.context.Connexio.execute(QString::fromLatin1(sql));
        t.context.UsuariActual = "CAIXER";
        DadesParametres& p = t.context.Parametres;
        p.OrdinadorTorns = NomOrdinador();
        p.TipusTorns = QStringLiteral("Quimbra");
        p.NumTarifes = 1;
        p.PortComunicacions = 1;
        p.UtilitzarTorns[0] = true;
        p.TornsTarges[0] = true;
        p.TornsTipus[0] = 1;
        p.IdParking = "12345";
        setSerialDevicePath(t.settings, 1, sim.dispositiu());
        sim.ordre("config 01 00810A006300");
        torns.Form_Load();
        torns.show();
        torns.Form_Activate();
    }
    ~EscenariDins() { torns.Finalitza(); }

    // A card read at turnstile 1, decided and shown on the list.
    void passa(const QString& targeta) {
        const int abans = torns.llista().PosicioPas();
        sim.targeta(1, targeta);
        ASSERT_TRUE(test::esperaFins([&] { return torns.llista().PosicioPas() != abans; })) << targeta.toStdString();
    }
    QString dins(const QString& codi) {
        return test::consultaSqlite3(cami, "SELECT Dins FROM Socis WHERE CodiSoci = '" + codi + "'").value_or("?");
    }

    SimuladorConcentrador sim;
    TestContext t;
    QString cami;
    frmTorns torns{t.context};
};

}  // namespace

TEST(CanviaDins, AfterADirectionRefusalF9FlipsTheFlagAndTheNextEntryIsDecidedAfresh) {
    EscenariDins e;
    frmTorns& f = e.torns;
    ASSERT_TRUE(f.Comunicacions);
    // Nothing on the list yet: F9 does nothing.
    QTest::keyClick(&f, Qt::Key_F9);
    EXPECT_TRUE(e.t.dialogs.calls().empty());

    e.passa("*777");
    ASSERT_EQ(f.files[0].lblMotiu->text(), "Sentit incorrecte");
    QTest::keyClick(&f, Qt::Key_F9);
    EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{"Ara l'abonat 00001 NO és dins"});
    EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::OKOnly | msg::Information);
    EXPECT_EQ(e.dins("00001"), "0");
    // Pressed again on the same row it flips back.
    f.cmbCanviaEstat->click();
    EXPECT_EQ(e.t.dialogs.messages().back(), "Ara l'abonat 00001 SI és dins");
    EXPECT_EQ(e.dins("00001"), "-1");
    f.cmbCanviaEstat_Click();
    EXPECT_EQ(e.dins("00001"), "0");

    // A moment later the member is let in, and the list's newest row is no refusal.
    e.t.dialogs.clear();
    e.t.clock.advanceSeconds(5);
    e.passa("*777");
    EXPECT_TRUE(f.files[1].picOK->isVisible());
    EXPECT_EQ(e.dins("00001"), "-1");
    f.cmbCanviaEstat_Click();
    EXPECT_TRUE(e.t.dialogs.calls().empty());
    EXPECT_EQ(e.dins("00001"), "-1");
    EXPECT_TRUE(test::NoActiveStatement(e.t.context.Connexio));
}

TEST(CanviaDins, AFailedSaveIsShownWithNoMessageOfSuccess) {
    EscenariDins e;
    frmTorns& f = e.torns;
    e.passa("*777");
    ASSERT_EQ(f.files[0].lblMotiu->text(), "Sentit incorrecte");
    {
        // Another station changed the member meanwhile: refused, read again.
        ASSERT_EQ(test::consultaSqlite3(e.cami, "UPDATE Socis SET Dins = 0 WHERE CodiSoci = '00001'; SELECT changes()"),
                  QString("1"));
        f.cmbCanviaEstat_Click();
        ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
        EXPECT_NE(e.t.dialogs.calls()[0].text.indexOf(QString::number(error_numbers::kRowChangedElsewhere)), -1)
            << e.t.dialogs.calls()[0].text.toStdString();
        EXPECT_EQ(e.dins("00001"), "0");
        // Read again, the next F9 works on what the file holds.
        f.cmbCanviaEstat_Click();
        EXPECT_EQ(e.t.dialogs.messages().back(), "Ara l'abonat 00001 SI és dins");
        EXPECT_EQ(e.dins("00001"), "-1");
    }
    {
        e.t.dialogs.clear();
        e.t.context.Connexio.execute(
            "CREATE TRIGGER refusa BEFORE UPDATE ON Socis BEGIN SELECT RAISE(ABORT, 'disc ple'); END");
        f.cmbCanviaEstat_Click();
        ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
        EXPECT_TRUE(e.t.dialogs.calls()[0].text.contains("disc ple"));
        EXPECT_EQ(e.dins("00001"), "-1");
        e.t.context.Connexio.execute("DROP TRIGGER refusa");
    }
    {
        // The member was removed and the members read again: said, nothing written.
        e.t.dialogs.clear();
        ASSERT_EQ(test::consultaSqlite3(e.cami, "DELETE FROM Socis WHERE CodiSoci = '00001'; SELECT changes()"),
                  QString("1"));
        f.cmdRefresc_Click();
        EXPECT_TRUE(e.t.dialogs.calls().empty());
        f.cmbCanviaEstat_Click();
        EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{"L'abonat 00001 ja no és a la taula de socis."});
    }
}

TEST(CanviaDins, TheRefreshBringsMembersChangedElsewhereToTheDecision) {
    EscenariDins e;
    frmTorns& f = e.torns;
    EXPECT_EQ(f.cmdRefresc->text(), "Refrescar taula de socis");
    EXPECT_TRUE(f.cmdRefresc->isVisible());
    // A new card given elsewhere is refused until the members are read again.
    ASSERT_EQ(test::consultaSqlite3(e.cami, "UPDATE Socis SET Tarja = '0999' WHERE CodiSoci = '00002'; SELECT changes()"),
              QString("1"));
    e.passa("*999");
    EXPECT_TRUE(f.files[0].picStop->isVisible());
    f.cmdRefresc->click();
    e.passa("*999");
    EXPECT_TRUE(f.files[1].picOK->isVisible());
    EXPECT_EQ(f.files[1].lblCodi->text(), "00002");
    EXPECT_TRUE(e.t.dialogs.calls().empty());
}

// A closing made after a copy was taken is undone by putting the copy back:
// the console reads the tickets again, and the next closing closes the ones
// the file has open, which are the ones its document lists.
TEST(Tancament, AfterTheFileIsPutBackFromACopyTheNextClosingClosesItsOpenTickets) {
    EscenariTancament e;
    frmTorns& f = e.carrega();
    const QString copia = e.t.temp.file("copia.mdb");
    test::fesCopia(e.t, e.cami, copia);
    e.t.dialogs.answerMessage(msg::Yes);
    f.cmbTancar->click();
    EXPECT_EQ(e.tancats(), QStringList({"5|MATI", "9|CAIXER"}));
    e.cobra();  // ticket 10, which the copy does not have
    EXPECT_EQ(f.ProperTiquet, 11);

    test::recuperaCopia(e.t, e.cami, copia);
    EXPECT_EQ(e.tancats(), QStringList({"5|MATI", "9|NULL"}));
    f.RecarregaDades();
    EXPECT_EQ(f.ProperTiquet, 10);
    ASSERT_EQ(f.rsTiquets()->recordCount(), 1);

    e.t.dialogs.answerMessage(msg::Yes);
    f.cmbTancar->click();
    EXPECT_EQ(e.tancats(), QStringList({"5|MATI", "9|CAIXER"}));
    EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>(2, frmTorns::kPreguntaTancament));
    ASSERT_EQ(e.impressions().treballs().size(), 3u);  // closing, ticket 10, closing
    EXPECT_EQ(e.impressions().treballs()[2].ClauInforme, "TANCA");
}
