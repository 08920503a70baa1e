// The reading loop against the hub simulator on a pseudo-terminal pair, with
// the passage decision on a real data file.
#include <gtest/gtest.h>

#include "access/bucle_principal.h"
#include "access/decisio_pas.h"
#include "access/linia_concentrador.h"
#include "access/simulador_concentrador.h"
#include "access/taules_nucli.h"
#include "access/tarja_directe.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::cosTrama;
using orvalda::test::SimuladorConcentrador;
using orvalda::test::TestContext;

namespace {

// Turnstiles: 1 an entry with a magnetic reader, 2 an entry without one,
// 3 a door with a magnetic reader.
constexpr int kAmbLector = 0;
constexpr int kSenseLector = 1;
constexpr int kPorta = 2;

const QString kTiquetPagat = QStringLiteral("000002612171030000000P001234500XY");  // 33 characters
const QString kTiquetNoPagat = QStringLiteral("000002612171030000000P009999900XY");

// The pay desk's exit check, as far as the loop sees it: which tickets it accepts.
class TiquetsPagats : public ComprovadorTiquets {
public:
    bool ValidaTiquetSortida(const QString& Lectura, int) override {
        demanats << Lectura;
        return Lectura == kTiquetPagat;
    }
    QStringList demanats;
};

struct EscenariBucle {
    EscenariBucle() {
        t.openNewDatabase(test::taulesNucli() + QStringList{
            "INSERT INTO TipusSoci VALUES ('GEN', 'General', '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'LMXJVSD')",
            "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Tarja, TipusSoci, CobrarExcesos, Dins, PassarPerRecepcio) "
            "VALUES ('00001', 'Anna', 'Puig', '0777', 'GEN', '0', 0, 0)",
            "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Tarja, TipusSoci, CobrarExcesos, Dins, PassarPerRecepcio) "
            "VALUES ('00002', 'Pere', 'Vila', '0888', 'GEN', '0', 0, 0)",
        });
        DadesParametres& p = t.context.Parametres;
        p.IdParking = "12345";
        p.TornsTipus = {};
        p.TornsTipus[kAmbLector] = 1;
        p.TornsTipus[kSenseLector] = 1;
        p.TornsTipus[kPorta] = 3;
        p.TornsTarges = {};
        p.TornsTarges[kAmbLector] = true;
        p.TornsTarges[kPorta] = true;
        p.TarjaDirecte = ResumTarjaDirecte("MASTER99");
        decisio.Carrega();
        linia.ObrePort(sim.dispositiu());
        bucle.mostraDarrera = [this](const QString& text) { darrera = text; };
        bucle.setComprovadorTiquets(&tiquets);
        bucle.Engega();
    }

    // Reads `text` at turnstile `torn` (index), then a text that always gets
    // "5900" at turnstile 1 as a marker; the frames the read got, the marker's
    // left out once it has arrived.
    QStringList respostes(int torn, const QString& text, bool minuscules = false) {
        sim.oblida();
        sim.targeta(torn + 1, text, minuscules);
        return finsMarca();
    }
    QStringList finsMarca() {
        sim.targeta(kAmbLector + 1, "XMARCA");
        const QString marca = cosTrama(kAmbLector, "5900");
        test::esperaFins([&] { return sim.rebudes().contains(marca); });
        QStringList rebudes = sim.rebudes();
        EXPECT_EQ(rebudes.takeLast(), marca);
        return rebudes;
    }
    int files() { return static_cast<int>(t.context.Connexio.scalar("SELECT count(*) FROM RegistreEntrades").toLong()); }

    SimuladorConcentrador sim;
    TestContext t;
    LlistaPassosRotativa llista;
    DecisioPas decisio{t.context, llista};
    LiniaConcentrador linia;
    BuclePrincipal bucle{linia, t.context.Parametres, decisio, llista};
    TiquetsPagats tiquets;
    QString darrera;
};

QStringList ordresA(int torn, std::initializer_list<const char*> ordres) {
    QStringList fora;
    for (const char* ordre : ordres) fora << cosTrama(torn, ordre);
    return fora;
}

}  // namespace

TEST(BuclePrincipal, EachKindOfReadGetsTheFramesOfItsOutcome) {
    EscenariBucle e;
    const struct {
        const char* nom;
        int torn;
        QString text;
        QStringList frames;
        int filesNoves;  // passages recorded
    } casos[] = {
        {"card allowed", kAmbLector, "*777", ordresA(kAmbLector, {"5102000A"}), 1},
        {"card unknown", kAmbLector, "*999", {}, 0},
        {"card at a turnstile without magnetic reader", kSenseLector, "*888", ordresA(kSenseLector, {"5102000A"}), 1},
        {"magnetic read without magnetic reader", kSenseLector, "X1234500001", {}, 0},
        {"ticket without magnetic reader", kSenseLector, "X" + kTiquetPagat, {}, 0},
        {"master card", kPorta, "XMASTER99", ordresA(kPorta, {"5102000A", "6000"}), 0},
        {"ticket accepted", kPorta, "X" + kTiquetPagat, ordresA(kPorta, {"5102000A", "6000"}), 0},
        {"ticket refused", kPorta, "X" + kTiquetNoPagat, ordresA(kPorta, {"5900"}), 0},
        {"member number allowed", kPorta, "X1234500002", ordresA(kPorta, {"5102000A", "5900"}), 1},
        {"member number refused", kPorta, "X1234599999", ordresA(kPorta, {"5900"}), 0},
        {"another site's member number", kPorta, "X5432100002", ordresA(kPorta, {"5900"}), 0},
        {"any other text", kPorta, "XHOLA", ordresA(kPorta, {"5900"}), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nom);
        e.t.clock.advanceSeconds(5);  // each read is decided in full
        const int abans = e.files();
        EXPECT_EQ(e.respostes(c.torn, c.text), c.frames);
        EXPECT_EQ(e.files(), abans + c.filesNoves);
    }
    EXPECT_EQ(e.tiquets.demanats, QStringList({kTiquetPagat, kTiquetNoPagat}));
    EXPECT_TRUE(e.t.dialogs.calls().empty());
}

TEST(BuclePrincipal, PassagesAreRecordedAndShown) {
    EscenariBucle e;
    EXPECT_EQ(e.respostes(kAmbLector, "*777"), ordresA(kAmbLector, {"5102000A"}));
    Recordset rs(e.t.context.Connexio, "SELECT * FROM RegistreEntrades");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value("CodiSoci").toString(), "00001");
    EXPECT_EQ(rs.value("Torn").toLong(), 1);
    EXPECT_TRUE(rs.value("Correcte").toBool());
    EXPECT_TRUE(e.t.context.Connexio.scalar("SELECT Dins FROM Socis WHERE CodiSoci = '00001'").toBool());
    const FilaPas& fila = e.llista.fila(0);
    EXPECT_EQ(fila.lblNom, "Anna Puig ");
    EXPECT_EQ(fila.lblTarja, "0777");
    EXPECT_EQ(fila.lblTorn, "1");
    EXPECT_TRUE(fila.picOK);

    // The master card and a paid ticket show on the list and record nothing.
    e.respostes(kPorta, "XMASTER99");
    EXPECT_EQ(e.llista.fila(1).lblNom, BuclePrincipal::kNomTarjaClau);
    EXPECT_EQ(e.llista.fila(1).lblTorn, "3");
    EXPECT_TRUE(e.llista.fila(1).picOK);
    EXPECT_EQ(e.darrera, "XMARCA");
}

TEST(BuclePrincipal, ReadsAreTakenHoweverTheLineCutsThem) {
    EscenariBucle e;
    const QByteArray primera = FormaTrama(kPorta, "CB05XHOLA");
    const QByteArray segona = FormaTrama(kPorta, "CB05XADEU");
    // Split over several writes.
    e.sim.oblida();
    e.sim.ordre("parts 30 " + primera.left(3).toHex() + " " + primera.mid(3, 4).toHex() + " " + primera.mid(7).toHex());
    EXPECT_EQ(e.finsMarca(), ordresA(kPorta, {"5900"}));
    EXPECT_EQ(e.darrera, "XMARCA");

    // Two in one write, and one followed by the start of the next.
    e.sim.oblida();
    e.sim.ordre("raw " + (primera + segona + primera.left(6)).toHex());
    e.sim.ordre("raw " + primera.mid(6).toHex());
    EXPECT_EQ(e.finsMarca(), ordresA(kPorta, {"5900", "5900", "5900"}));

    // A hub that checksums lower-case text is answered; the text is decided upper-cased.
    EXPECT_EQ(e.respostes(kPorta, "xmaster99", true), ordresA(kPorta, {"5102000A", "6000"}));
    EXPECT_EQ(e.respostes(kAmbLector, "*777", true), ordresA(kAmbLector, {"5102000A"}));
}

TEST(BuclePrincipal, BadBytesAreDroppedUnansweredAndTheLoopGoesOn) {
    EscenariBucle e;
    auto cos = [](const QString& text) { return QByteArray(1, kSTX) + (text + CalculaChecksum(text)).toLatin1() + QByteArray(1, kETX); };
    const QByteArray dolents[] = {
        QByteArray("noise without frames \x03\x03"),
        FormaTrama(kPorta, "CB05XHOLA").replace(12, 1, "Z"),  // checksum no longer matches
        FormaTrama(20, "CB05XHOLA"),                             // address 21
        FormaTrama(-1, "CB05XHOLA"),                             // the hub's own address
        FormaTrama(kPorta, "8000"),                              // another frame type
        FormaTrama(kPorta, "CB09XHOLA"),                         // a length past the frame
        cos("0XCB05XHOLA"),                                      // an address that is no number
        QByteArray(1, kSTX) + QByteArray(1100, 'A'),             // no end within 1024 characters
    };
    for (const QByteArray& dolent : dolents) {
        e.sim.oblida();
        e.sim.ordre("raw " + dolent.toHex());
        EXPECT_EQ(e.finsMarca(), QStringList()) << dolent.left(40).toStdString();
    }
    EXPECT_EQ(e.files(), 0);
}

TEST(BuclePrincipal, ReadsThatCameBeforeTheLoopStartedAreDecidedWhenItStarts) {
    EscenariBucle e;
    e.bucle.Atura();
    e.sim.oblida();
    e.sim.targeta(kAmbLector + 1, "*777");
    test::esperaFins([] { return false; }, 200);
    EXPECT_TRUE(e.sim.rebudes().isEmpty());
    e.bucle.Engega();
    EXPECT_EQ(e.finsMarca(), ordresA(kAmbLector, {"5102000A"}));
}

