// The console with hub kind "Mabyc" on a copy of the empty model database,
// against the polled turnstiles of the hub simulator on a pseudo-terminal
// pair: initialisation, polls, acknowledgements and the answers to reads,
// byte for byte.
#include <gtest/gtest.h>

#include "access/dades_buida.h"
#include "access/frm_torns.h"
#include "access/ordre_mabyc.h"
#include "access/simulador_concentrador.h"
#include "platform/computer_name.h"
#include "platform/serial_ports.h"

using namespace orvalda;
using orvalda::test::SimuladorConcentrador;
using orvalda::test::TestContext;

namespace {

const QByteArray kACK(1, mabyc::kACK);

// The turnstile computer driving turnstiles `torns` (numbers) of the
// simulator's line, all entries; member 00001 may enter at any time.
struct EscenariMabyc {
    explicit EscenariMabyc(std::initializer_list<int> torns) {
        cami = test::obreBuida(t);
        test::afegeixAnna(t.context.Connexio);
        t.context.UsuariActual = "CAIXER";
        DadesParametres& p = t.context.Parametres;
        p.OrdinadorTorns = NomOrdinador();
        p.TipusTorns = QStringLiteral("Mabyc");
        p.NumTarifes = 1;
        p.PortComunicacions = 1;
        p.IdParking = "12345";
        for (int torn : torns) {
            p.UtilitzarTorns[static_cast<size_t>(torn - 1)] = true;
            p.TornsTipus[static_cast<size_t>(torn - 1)] = 1;
        }
        setSerialDevicePath(t.settings, 1, sim.dispositiu());
        consola.acabaPrograma = [this] { ++finals; };
    }

    frmTorns& carrega() {
        consola.Form_Load();
        consola.show();
        consola.Form_Activate();
        return consola;
    }

    // Serves the console until the simulator has received `text` `vegades`
    // times in all; the exchanges received so far.
    QStringList esperaA(const QString& text, int vegades = 1) {
        QStringList rebudes;
        test::esperaFins([&] {
            rebudes = sim.rebudes();
            return rebudes.count(text) >= vegades;
        });
        EXPECT_GE(rebudes.count(text), vegades) << text.toStdString();
        return rebudes;
    }

    // Serves the console until `n` exchanges have been received from the
    // first `primer` on (the one at `abans` places before `primer` when
    // given), and returns them.
    QStringList esperaTram(const QString& primer, int n, int abans = 0) {
        QStringList tram;
        test::esperaFins([&] {
            const QStringList rebudes = sim.rebudes();
            const qsizetype i = rebudes.indexOf(primer);
            tram = i < abans ? QStringList() : rebudes.mid(i - abans, n);
            return tram.size() == n;
        });
        return tram;
    }

    long passos() { return t.context.Connexio.scalar("SELECT count(*) FROM RegistreEntrades").toLong(); }

    SimuladorConcentrador sim{SimuladorConcentrador::Tipus::Mabyc};
    TestContext t;
    QString cami;
    frmTorns consola{t.context};
    int finals = 0;
};

}  // namespace

TEST(frmTornsMabyc, InitialisesPollsAndLetsAnAllowedMemberThrough) {
    EscenariMabyc e({1, 4});
    frmTorns& f = e.carrega();
    EXPECT_TRUE(f.Comunicacions);
    EXPECT_TRUE(f.TornActiu[0]);
    EXPECT_TRUE(f.TornActiu[3]);
    EXPECT_FALSE(f.TornActiu[1]);

    // "A" to each turnstile in use, then the polls in turn; turnstiles out
    // of use are never polled.
    QStringList rebudes = e.esperaA("ENQ 4", 2);
    EXPECT_EQ(rebudes.mid(0, 5), QStringList({"CMD 1 A OK", "CMD 4 A OK", "ENQ 1", "ENQ 4", "ENQ 1"}));
    EXPECT_TRUE(e.sim.bytes().startsWith(mabyc::FormaOrdreMabyc("A", 0) + mabyc::FormaOrdreMabyc("A", 3) +
                                         mabyc::FormaInterrogacio(0) + mabyc::FormaInterrogacio(3)));
    const QStringList esperades = {"CMD 1 A OK", "CMD 4 A OK", "ENQ 1", "ENQ 4"};
    for (const QString& r : rebudes) EXPECT_TRUE(esperades.contains(r)) << r.toStdString();

    // A read at turnstile 4: acknowledged at once, decided, "P1" twice.
    e.sim.oblida();
    e.sim.ordre("read 4 XXXX1234500001");
    EXPECT_EQ(e.esperaTram("ACK", 4), QStringList({"ACK", "CMD 4 P1 OK", "CMD 4 P1 OK", "ENQ 1"}));
    // The poll, the read's acknowledgement at once, then "P1" to turnstile 4 twice.
    const QByteArray p1("\x1f" "4" "\x02" "P1" "\x03" "a");
    EXPECT_TRUE(e.sim.bytes().contains("\x05" "4" "\x06" + p1 + p1));
    EXPECT_EQ(e.passos(), 1);
    EXPECT_EQ(e.t.context.Connexio.scalar("SELECT CodiSoci FROM RegistreEntrades WHERE Correcte").toString(), "00001");
    EXPECT_EQ(f.files[0].lblNom->text(), "Anna Puig ");
    EXPECT_EQ(f.files[0].lblTorn->text(), "4");
    EXPECT_TRUE(f.files[0].picOK->isVisible());

    // A stop the user confirms ends the console while it polls.
    e.t.dialogs.answerMessage(msg::Yes);
    EXPECT_FALSE(f.close());
    ASSERT_TRUE(test::esperaFins([&] { return e.finals == 1; }));
    EXPECT_FALSE(f.mabyc().commTorns().obert());
    EXPECT_FALSE(f.timerInterrogarMabyc.isActive());
    // A poll sent just before the port closed may still be on its way to the
    // hub: the line must fall quiet within a few seconds and stay so.
    for (int torn = 0; torn < 5; ++torn) {
        e.sim.oblida();
        test::esperaFins([] { return false; }, 1000);
        if (e.sim.rebudes().isEmpty()) break;
    }
    EXPECT_TRUE(e.sim.rebudes().isEmpty()) << e.sim.rebudes().join(", ").toStdString();
}

TEST(frmTornsMabyc, RefusedReadsNoiseAndSilenceAreAnsweredAndPollingGoesOn) {
    EscenariMabyc e({1});
    frmTorns& f = e.carrega();
    ASSERT_TRUE(f.Comunicacions);
    e.esperaA("ENQ 1");
    const long abans = e.passos();

    // Another site's card with this site's member code: "N", no decision, nothing recorded.
    e.sim.oblida();
    e.sim.ordre("read 1 XXXX9999900001");
    EXPECT_EQ(e.esperaTram("ACK", 3), QStringList({"ACK", "CMD 1 N OK", "ENQ 1"}));
    EXPECT_EQ(e.passos(), abans);
    EXPECT_TRUE(f.files[0].lblNom->text().isEmpty());

    // This site's number of an unknown member: decided, recorded as refused, "N".
    e.sim.oblida();
    e.sim.ordre("read 1 XXXX1234500009");
    EXPECT_EQ(e.esperaTram("ACK", 3), QStringList({"ACK", "CMD 1 N OK", "ENQ 1"}));
    EXPECT_TRUE(f.files[0].picStop->isVisible());

    // Four characters are no read: acknowledged, nothing more sent.
    e.sim.oblida();
    e.sim.ordre("read 1 XXXX");
    EXPECT_EQ(e.esperaTram("ACK", 3), QStringList({"ACK", "ENQ 1", "ENQ 1"}));

    // ACK ends a poll: a read that follows it in the same write is
    // discarded, never taken as the next poll's answer.
    e.sim.oblida();
    e.sim.ordre("answer 1 0602585858583132333435303030303103");
    QStringList rebudes = e.esperaA("ENQ 1", 4);
    EXPECT_FALSE(rebudes.contains("CMD 1 P1 OK"));
    EXPECT_FALSE(rebudes.contains("ACK"));

    // A read with characters after its ETX: the read is taken, the rest discarded.
    e.sim.oblida();
    e.sim.ordre("answer 1 025858585831323334353030303031030606");
    EXPECT_EQ(e.esperaTram("ACK", 4), QStringList({"ACK", "CMD 1 P1 OK", "CMD 1 P1 OK", "ENQ 1"}));

    // A read that never ends: a failed exchange, then "A", then polling again.
    e.sim.oblida();
    e.sim.ordre("answer 1 02585858583132");
    EXPECT_EQ(e.esperaTram("CMD 1 A OK", 3, 1), QStringList({"ENQ 1", "CMD 1 A OK", "ENQ 1"}));

    // Commands not acknowledged: the second "P1" still goes, then "A".
    e.sim.ordre("deaf 1");
    e.sim.oblida();
    e.sim.ordre("read 1 XXXX1234500001");
    EXPECT_EQ(e.esperaTram("ACK", 4), QStringList({"ACK", "CMD 1 P1 OK", "CMD 1 P1 OK", "CMD 1 A OK"}));

    // A silent turnstile: "A" after each poll, and it stays served.
    e.sim.ordre("silent 1");
    e.sim.oblida();
    EXPECT_EQ(e.esperaTram("CMD 1 A OK", 4, 1), QStringList({"ENQ 1", "CMD 1 A OK", "ENQ 1", "CMD 1 A OK"}));
    EXPECT_TRUE(f.TornActiu[0]);

    e.sim.ordre("normal 1");
    e.sim.oblida();
    e.sim.ordre("read 1 XXXX1234500001");
    e.esperaA("CMD 1 P1 OK", 2);
}

TEST(frmTornsMabyc, ATurnstileThatDoesNotAnswerAtInitialisationIsAskedAbout) {
    EscenariMabyc e({2});
    e.sim.ordre("silent 2");
    e.t.dialogs.answerMessage(msg::Yes);
    e.t.dialogs.answerMessage(msg::No);
    frmTorns& f = e.carrega();
    const QString pregunta = QStringLiteral("ATENCIO: Error de comunicacions en el torn 2\r¿Reintentem la inicialització?");
    ASSERT_EQ(e.t.dialogs.calls().size(), 2u);
    for (const auto& call : e.t.dialogs.calls()) {
        EXPECT_EQ(call.text, pregunta);
        EXPECT_EQ(call.style, msg::YesNo | msg::Question);
    }
    EXPECT_EQ(e.sim.rebudes(), QStringList({"CMD 2 A OK", "CMD 2 A OK"}));
    EXPECT_FALSE(f.TornActiu[1]);
    EXPECT_FALSE(f.Comunicacions);
    // No turnstile served: the polling timer stays off and the console is a pay desk.
    EXPECT_FALSE(f.timerInterrogarMabyc.isActive());
    test::esperaFins([] { return false; }, 400);
    EXPECT_EQ(e.sim.rebudes().size(), 2);
    EXPECT_TRUE(f.cmdSortir->isVisible());
    EXPECT_TRUE(f.close());
    EXPECT_EQ(e.finals, 0);
}

TEST(frmTornsMabyc, APortThatCannotOpenIsShownAndNothingIsServed) {
    EscenariMabyc e({1});
    setSerialDevicePath(e.t.settings, 1, e.t.temp.file("no-such-device"));
    frmTorns& f = e.carrega();
    ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(e.t.dialogs.calls()[0].text.startsWith("Torns: 8002: ")) << e.t.dialogs.calls()[0].text.toStdString();
    EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    EXPECT_FALSE(f.Comunicacions);
    EXPECT_FALSE(f.timerInterrogarMabyc.isActive());
}
