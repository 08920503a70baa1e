// The hub line and the initialisation against the hub simulator on a
// pseudo-terminal pair.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "access/inicia_concentrador.h"
#include "access/linia_concentrador.h"
#include "access/simulador_concentrador.h"
#include "platform/serial_ports.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::cosTrama;
using orvalda::test::SimuladorConcentrador;
using orvalda::test::TestContext;

namespace {

const QString kPregunta2 =
    QStringLiteral("ATENCIÓ: Error de comunicaciones amb el torn 2\r¿Reintentem la inicializació?");
const QString kConcentradorImpossible = QStringLiteral(
    "Comunicació amb el concentrador impossible.\r\nS'han deshabilitat totes les comunicacions amb els torns.");

// The dialog port of the test, with an action run as each message is shown:
// the simulator can change its mind while the user answers.
class DialegsAmbAccio : public DialogPort {
public:
    explicit DialegsAmbAccio(test::ScriptedDialogPort& port) : port_(port) {}
    std::function<void()> accio;
    int messageBox(const QString& text, int style, const QString& title) override {
        if (accio) accio();
        return port_.messageBox(text, style, title);
    }
    QString inputBox(const QString& p, const QString& t, const QString& i) override { return port_.inputBox(p, t, i); }
    QString openFileName(const QString& t, const QString& f, const QString& x) override { return port_.openFileName(t, f, x); }
    QString saveFileName(const QString& t, const QString& f, const QString& x) override { return port_.saveFileName(t, f, x); }
    int showModal(QWidget& w) override { return port_.showModal(w); }

private:
    test::ScriptedDialogPort& port_;
};

struct EscenariLinia {
    EscenariLinia() {
        setSerialDevicePath(t.settings, 2, sim.dispositiu());
        DadesParametres& p = context.Parametres;
        p.PortComunicacions = 2;
        p.UtilitzarTorns = {};
        p.TornsTarges = {};
        p.TornsProximitat = {};
        // Replies come within the protocol's times even on a loaded machine;
        // the times themselves are checked apart.
        linia.setTerminis(1000, 3000);
    }
    void usa(int numero, bool proximitat, bool targes) {
        const auto i = static_cast<size_t>(numero - 1);
        context.Parametres.UtilitzarTorns[i] = true;
        context.Parametres.TornsProximitat[i] = proximitat;
        context.Parametres.TornsTarges[i] = targes;
    }
    void inicia() { IniciaConcentrador(context, linia, TornActiu); }

    SimuladorConcentrador sim;
    TestContext t;
    DialegsAmbAccio dialegs{t.dialogs};
    Context context{dialegs, t.clock, t.settings};
    LiniaConcentrador linia;
    std::array<bool, kNumTorns> TornActiu{};
};

}  // namespace

TEST(IniciaConcentrador, ProbesReadsAndWritesTheConfigurationOnlyWhereItDiffers) {
    EscenariLinia e;
    e.usa(1, true, true);
    e.usa(3, false, true);
    e.sim.ordre("config 03 00810A006300");
    QElapsedTimer rellotge;
    rellotge.start();
    e.inicia();

    EXPECT_EQ(e.sim.rebudes(), QStringList({cosTrama(-1, "0000"), cosTrama(0, "0000"), cosTrama(0, "4300"),
                                            cosTrama(0, "4206C0810A006300"), cosTrama(0, "4300"),
                                            cosTrama(2, "0000"), cosTrama(2, "4300")}));
    EXPECT_GE(rellotge.elapsed(), LiniaConcentrador::kEsperaConfiguracioMs);
    EXPECT_TRUE(e.TornActiu[0]);
    EXPECT_FALSE(e.TornActiu[1]);
    EXPECT_TRUE(e.TornActiu[2]);
    EXPECT_TRUE(e.t.dialogs.calls().empty());
    EXPECT_TRUE(e.linia.obert());
    EXPECT_EQ(ConfiguracioTorn(false, false), "00000A006300");
}

TEST(IniciaConcentrador, ASilentTurnstileIsAskedAboutAndServedOrDroppedByTheAnswer) {
    // Yes while it is still silent asks again; it then answers and is served.
    {
        EscenariLinia e;
        e.usa(2, false, true);
        e.sim.ordre("silent 02");
        e.sim.ordre("config 02 00810A006300");
        int preguntes = 0;
        e.dialegs.accio = [&] {
            if (++preguntes == 2) e.sim.ordre("normal 02");
        };
        e.t.dialogs.answerMessage(msg::Yes);
        e.t.dialogs.answerMessage(msg::Yes);
        e.inicia();
        ASSERT_EQ(e.t.dialogs.calls().size(), 2u);
        for (const auto& call : e.t.dialogs.calls()) {
            EXPECT_EQ(call.text, kPregunta2);
            EXPECT_EQ(call.buttons(), msg::YesNo);
            EXPECT_EQ(call.icon(), msg::Question);
        }
        EXPECT_TRUE(e.TornActiu[1]);
        EXPECT_EQ(e.sim.rebudes().count(cosTrama(1, "0000")), 3);
    }
    // No leaves it unserved and the next one is initialised.
    {
        EscenariLinia e;
        e.usa(2, false, true);
        e.usa(4, false, true);
        e.sim.ordre("silent 02");
        e.t.dialogs.answerMessage(msg::No);
        e.inicia();
        EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{kPregunta2});
        EXPECT_FALSE(e.TornActiu[1]);
        EXPECT_TRUE(e.TornActiu[3]);
        EXPECT_TRUE(e.sim.rebudes().contains(cosTrama(3, "4300")));
    }
    // A wrong checksum in the configuration reply is a failed exchange too.
    {
        EscenariLinia e;
        e.usa(2, false, true);
        e.dialegs.accio = [&] { e.sim.ordre("badsum 02"); };
        e.sim.ordre("silent 02");
        e.t.dialogs.answerMessage(msg::Yes);
        e.t.dialogs.answerMessage(msg::No);
        e.inicia();
        EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>({kPregunta2, kPregunta2}));
        EXPECT_FALSE(e.TornActiu[1]);
    }
}

TEST(IniciaConcentrador, AConfigurationNeverTakenIsWrittenThreeTimesThenAskedAbout) {
    EscenariLinia e;
    e.usa(2, true, false);
    e.sim.ordre("stubborn 02");
    e.t.dialogs.answerMessage(msg::No);
    e.inicia();
    const QString llegeix = cosTrama(1, "4300");
    const QString escriu = cosTrama(1, "4206C0000A006300");
    EXPECT_EQ(e.sim.rebudes(), QStringList({cosTrama(-1, "0000"), cosTrama(1, "0000"), llegeix, escriu, llegeix,
                                            escriu, llegeix, escriu, llegeix}));
    EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{kPregunta2});
    EXPECT_FALSE(e.TornActiu[1]);
}

TEST(IniciaConcentrador, AHubThatDoesNotAnswerRightOrAPortThatDoesNotOpenServesNone) {
    for (const char* mode : {"silent", "badsum"}) {
        EscenariLinia e;
        e.usa(1, false, true);
        e.sim.ordre(QStringLiteral("%1 00").arg(mode));
        e.inicia();
        EXPECT_EQ(e.sim.rebudes(), QStringList{cosTrama(-1, "0000")}) << mode;
        ASSERT_EQ(e.t.dialogs.calls().size(), 1u) << mode;
        EXPECT_EQ(e.t.dialogs.calls()[0].text, kConcentradorImpossible);
        EXPECT_EQ(e.t.dialogs.calls()[0].icon(), msg::Critical);
        EXPECT_FALSE(e.TornActiu[0]);
    }
    EscenariLinia e;
    e.usa(1, false, true);
    setSerialDevicePath(e.t.settings, 2, e.t.temp.file("cap-dispositiu"));
    e.inicia();
    ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(e.t.dialogs.calls()[0].text.startsWith("Torns: 8002: El dispositiu ")) << e.t.dialogs.calls()[0].text.toStdString();
    EXPECT_EQ(e.t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_FALSE(e.linia.obert());
    EXPECT_FALSE(e.TornActiu[0]);
}

TEST(LiniaConcentrador, ReadsArrivingMeanwhileNeitherAnswerAnExchangeNorKeepItAlive) {
    EscenariLinia e;
    e.linia.ObrePort(e.sim.dispositiu());
    e.sim.ordre("silent 02");
    e.linia.setTerminis(LiniaConcentrador::kFinestraRecepcioMs, LiniaConcentrador::kTerminiRespostaMs);

    // On a quiet line a silent turnstile fails after one receive window.
    QElapsedTimer rellotge;
    rellotge.start();
    EXPECT_TRUE(e.linia.Pregunta(1, "0000", "8000").isEmpty());
    EXPECT_TRUE(e.linia.ErrorComunicacio);
    EXPECT_GE(rellotge.elapsed(), LiniaConcentrador::kFinestraRecepcioMs - 20);
    EXPECT_LT(rellotge.elapsed(), LiniaConcentrador::kFinestraRecepcioMs + 600);

    // A wait begun with the error still set fails at once.
    rellotge.restart();
    EXPECT_TRUE(e.linia.EsperaResposta(0, "8000").isEmpty());
    EXPECT_LT(rellotge.elapsed(), 50);

    // Reads from turnstile 3 every 100 ms for 20 s, while the exchanges run:
    // the reply is found among them...
    e.sim.ordre("stream 100 200 03 *0012345");
    e.linia.setTerminis(1000, 3000);
    const QString resposta = e.linia.Pregunta(0, "0000", "8000");
    EXPECT_EQ(resposta, QChar(kSTX) + cosTrama(0, "8000") + QChar(kETX));
    EXPECT_FALSE(e.linia.ErrorComunicacio);

    // ...and they do not keep a silent turnstile's exchange alive past its
    // limit. The receive window is a second wide, so only the limit can end
    // the exchange even when a loaded machine delays a few reads.
    rellotge.restart();
    EXPECT_TRUE(e.linia.Pregunta(1, "0000", "8000").isEmpty());
    EXPECT_TRUE(e.linia.ErrorComunicacio);
    EXPECT_GE(rellotge.elapsed(), 3000 - 50);
    EXPECT_LT(rellotge.elapsed(), 3000 + 1200);
}
