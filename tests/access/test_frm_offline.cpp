// The offline programming window on a copy of the empty model database,
// against the hub simulator on a pseudo-terminal pair.
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QLabel>

#include "access/dades_buida.h"
#include "access/frm_offline.h"
#include "access/targes_offline.h"
#include "access/simulador_concentrador.h"
#include "data/connection.h"
#include "platform/serial_ports.h"

using namespace orvalda;
using orvalda::test::cosTrama;
using orvalda::test::SimuladorConcentrador;
using orvalda::test::TestContext;

namespace {

// Sets up database, serial port and window in the order the window needs: the member type that
// soci() refers to, the port number and the simulator's device path come first, and the window is
// built last because it preselects the port on construction.
struct EscenariOffline {
    EscenariOffline() {
        test::obreBuida(t);
        t.context.Connexio.execute(
            "INSERT INTO TipusSoci (TipusSoci, HoraEntradaMinima, HoraEntradaMaxima, DiesAcces) "
            "VALUES ('GEN', '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'LMXJVSD')");
        t.context.Parametres.PortComunicacions = 2;
        setSerialDevicePath(t.settings, 2, sim.dispositiu());
        finestra_ = std::make_unique<frmOffline>(t.context);
    }

    // A member; `offline` marks it for the turnstiles' own lists.
    void soci(int codi, const QString& Tarja, bool offline = true, bool baixa = false) {
        // The member code is padded to five digits, so 1 becomes "00001". A null Tarja is stored
        // as a default Value instead of text, and a true flag as -1.
        t.context.Connexio.execute(
            "INSERT INTO Socis (CodiSoci, Nom, Tarja, TipusSoci, OffLine, DataBaixa) VALUES (?, 'Soci', ?, 'GEN', ?, ?)",
            {Value(QStringLiteral("%1").arg(codi, 5, 10, QLatin1Char('0'))), Tarja.isNull() ? Value() : Value(Tarja),
             Value(offline ? -1 : 0), baixa ? Value(QStringLiteral("2026-01-01 00:00:00")) : Value()});
    }

    // The frames that turnstile `torn` (1..20) gets when programmed with these card records.
    static QStringList programacio(int torn, const QString& configuracio, bool escriu, const QStringList& registres) {
        // Frames address turnstiles from 0, and -1 stands for the hub. Without a configuration
        // write, four frames precede the card records; with one, six, since the write is followed
        // by a repeat of the frame sent just before it.
        const int i = torn - 1;
        QStringList trames = {cosTrama(-1, "0000"), cosTrama(i, "0000"), cosTrama(i, "4300")};
        if (escriu) trames << cosTrama(i, "4206" + configuracio) << cosTrama(i, "4300");
        trames << cosTrama(i, "1000");
        for (const QString& r : registres) trames << cosTrama(i, "1106" + r);
        return trames;
    }

    SimuladorConcentrador sim;
    TestContext t;
    // Held by pointer because the window can only be built once the constructor body has prepared
    // the rest. Declared after sim and t, it is destroyed before them.
    std::unique_ptr<frmOffline> finestra_;
    frmOffline& finestra() { return *finestra_; }
};

// Finds the caption through the form layout under the widget's parent, so the widget must have a
// parent. A widget outside the layout gives an empty string, which makes the comparison fail
// instead of crashing.
QString etiqueta(QWidget& w) {
    auto* form = w.parentWidget()->findChild<QFormLayout*>();
    auto* label = form ? qobject_cast<QLabel*>(form->labelForField(&w)) : nullptr;
    return label ? label->text() : QString();
}

}  // namespace

TEST(frmOffline, OpensWithTheStationsPortTurnstileOneAndTheProximityReader) {
    EscenariOffline e;
    frmOffline& f = e.finestra();
    EXPECT_EQ(f.windowTitle(), "Programar torn off-line");
    QStringList canals;
    for (int i = 0; i < f.comboFields[0]->count(); ++i) canals << f.comboFields[0]->itemText(i);
    // "CAP" takes index 0, so the index of each other entry equals its port number; the `canal`
    // values in the next test rely on that.
    EXPECT_EQ(canals, QStringList({"CAP", "COM1", "COM2", "COM3", "COM4"}));
    EXPECT_EQ(f.comboFields[0]->currentText(), "COM2");
    EXPECT_EQ(f.txtFields[0]->text(), "1");
    EXPECT_TRUE(f.chkFields[0]->isChecked());
    EXPECT_FALSE(f.chkFields[1]->isChecked());
    EXPECT_EQ(etiqueta(*f.comboFields[0]), "Canal de comunicacions:");
    EXPECT_EQ(etiqueta(*f.txtFields[0]), "Nº de torn:");
    EXPECT_EQ(etiqueta(*f.chkFields[0]), "Lector de proximitat:");
    EXPECT_EQ(etiqueta(*f.chkFields[1]), "Lecctor de targes:");
    EXPECT_EQ(f.Aceptar->text(), "Programar el torn");
    EXPECT_EQ(f.Salida->text(), "Sortir");
}

TEST(frmOffline, WhatIsMissingOrOutOfRangeIsSaidBeforeAnythingIsSent) {
    struct Cas {
        int canal;
        QString torn;
        bool proximitat, targes;
        QString missatge;
    };
    // Each row breaks one condition only, so the order of the checks is not covered. The last row
    // also shows that 20 is still a valid number, since the complaint is about the reader.
    const Cas casos[] = {
        {0, "1", true, false, frmOffline::kCanal},
        {2, "0", true, false, frmOffline::kNumeroTorn},
        {2, "abc", true, false, frmOffline::kNumeroTorn},
        {2, "21", true, false, frmOffline::kNumeroTorn},
        {2, "-3", true, false, frmOffline::kNumeroTorn},
        {2, "", true, false, frmOffline::kNumeroTorn},
        {2, "20", false, false, frmOffline::kLector},
    };
    EscenariOffline e;
    frmOffline& f = e.finestra();
    for (const Cas& c : casos) {
        // One window serves all the rows, so the dialogs are cleared and all four inputs set again
        // each time.
        e.t.dialogs.clear();
        f.comboFields[0]->setCurrentIndex(c.canal);
        f.txtFields[0]->setText(c.torn);
        f.chkFields[0]->setChecked(c.proximitat);
        f.chkFields[1]->setChecked(c.targes);
        f.Aceptar->click();
        ASSERT_EQ(e.t.dialogs.calls().size(), 1u) << c.torn.toStdString();
        EXPECT_EQ(e.t.dialogs.calls()[0].text, c.missatge) << c.torn.toStdString();
        EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    }
    EXPECT_TRUE(e.sim.rebudes().isEmpty());
    EXPECT_FALSE(f.commTorns.obert());
}

TEST(frmOffline, ProgramsTheTurnstileWithItsOfflineConfigurationAndTheMembersCards) {
    EscenariOffline e;
    e.soci(1, "0777");
    // The largest code that fits the record's ten hexadecimal digits: 2^40 - 1, or FFFFFFFFFF.
    e.soci(2, "1099511627775");
    e.soci(3, "555", false);        // not marked for offline use
    e.soci(4, "666", true, true);    // discharged
    e.soci(5, QString(), true);      // no card
    e.soci(6, "42");
    frmOffline& f = e.finestra();
    f.txtFields[0]->setText("3");
    f.chkFields[0]->setChecked(false);
    f.chkFields[1]->setChecked(true);
    f.Aceptar->click();
    EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{frmOffline::kCorrecte});
    EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::OKOnly | msg::Information);
    // A record is a two-digit position and the code in ten hexadecimal digits: "0777" is read as
    // decimal 777, hence 309, and 42 gives 2A. Positions count the cards sent, not the members, so
    // member 6 lands at 02. In the configurations of these tests the first pair is C8 with the
    // proximity reader ticked and 00 without, the second 91 with the card reader and 00 without.
    EXPECT_EQ(e.sim.rebudes(), EscenariOffline::programacio(3, "00910A006300", true,
                                                             {"000000000309", "01FFFFFFFFFF", "02000000002A"}));
    // The port stays open for the next turnstile, whose configuration now matches.
    EXPECT_TRUE(f.commTorns.obert());
    e.sim.oblida();
    // Gives turnstile 4 beforehand the configuration the window will want, so the write and the
    // frame after it are skipped. The card reader is still ticked from the first run.
    e.sim.ordre("config 04 C8910A006300");
    e.t.dialogs.clear();
    f.txtFields[0]->setText("4");
    f.chkFields[0]->setChecked(true);
    f.Aceptar->click();
    EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{frmOffline::kCorrecte});
    EXPECT_EQ(e.sim.rebudes(), EscenariOffline::programacio(4, "C8910A006300", false,
                                                             {"000000000309", "01FFFFFFFFFF", "02000000002A"}));

    // Closing the window closes the port.
    f.Salida->click();
    EXPECT_FALSE(f.commTorns.obert());
}

TEST(frmOffline, AtMostAHundredCardsAreStoredAndTheRestIsSaidBeforeTheSuccess) {
    // An empty list, a full one and one card too many. With no members the programming still sends
    // its six frames and reports success.
    for (const int socis : {0, 100, 101}) {
        EscenariOffline e;
        QStringList registres;
        Transaction alta(e.t.context.Connexio);
        for (int s = 0; s < socis; ++s) {
            e.soci(s + 1, QString::number(1000 + s));
            // Positions run from 0 to 99; with 101 members the last card, 1100, gets no record.
            if (s < 100) registres << RegistreTarja(s, static_cast<std::uint64_t>(1000 + s));
        }
        alta.commit();
        e.finestra().Aceptar->click();
        std::vector<QString> esperats;
        if (socis > 100) esperats.push_back(frmOffline::kMesDe100);
        esperats.push_back(frmOffline::kCorrecte);
        EXPECT_EQ(e.t.dialogs.messages(), esperats) << socis;
        if (socis > 100) {
            EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::OKOnly | msg::Information);
        }
        EXPECT_EQ(e.sim.rebudes(), EscenariOffline::programacio(1, "C8000A006300", true, registres)) << socis;
    }
}

TEST(frmOffline, ACardCodeTheTurnstileCannotHoldStopsBeforeTheListIsCleared) {
    // The first code is 2^40, one more than ten hexadecimal digits can hold; the second is not a
    // decimal number.
    for (const QString& tarja : {QStringLiteral("1099511627776"), QStringLiteral("12A4")}) {
        EscenariOffline e;
        // A valid card ahead of the bad one: as not even the hub receives a frame, the whole list
        // must be checked before any communication.
        e.soci(1, "0777");
        e.soci(2, tarja);
        e.finestra().Aceptar->click();
        EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{frmOffline::TarjaNoValida(tarja)});
        EXPECT_TRUE(frmOffline::TarjaNoValida(tarja).contains(tarja));
        EXPECT_TRUE(e.sim.rebudes().isEmpty());
    }
}

TEST(frmOffline, EachFailureOfTheHubOrTurnstileIsSaidAndEndsTheProgramming) {
    struct Cas {
        const char* ordre;
        QString missatge;
        int trames;  // received before the programming stopped
    };
    // A silent hub ends it after one frame, and a silent turnstile or a bad checksum after two,
    // with no retry. In the last row the first two frames are followed by a configuration query
    // and then three rounds of write and query, so four queries and three writes make 9.
    const Cas casos[] = {
        {"silent 00", frmOffline::kConcentrador, 1},
        {"silent 01", frmOffline::kTorn, 2},
        {"badsum 01", frmOffline::kTorn, 2},
        // Written three times and never taken: given up.
        {"stubborn 01", frmOffline::kConfigurar, 2 + 4 + 3},
    };
    for (const Cas& c : casos) {
        EscenariOffline e;
        e.soci(1, "0777");
        e.sim.ordre(c.ordre);
        e.finestra().Aceptar->click();
        EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{c.missatge}) << c.ordre;
        EXPECT_EQ(e.sim.rebudes().size(), c.trames) << c.ordre;
    }

    {
        // A card the turnstile does not take: the cards before it stay stored.
        EscenariOffline e;
        e.soci(1, "0777");
        e.soci(2, "1099511627775");
        e.soci(3, "42");
        e.sim.ordre("limit 01 2");
        e.finestra().Aceptar->click();
        // The number in the message is the position counted from 0, so 2 means the third card.
        EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{"No puc escriure la tarja 2 (000000002A) en el torn."});
        EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
        // Three opening frames, the configuration write and its repeat query, one frame ahead of
        // the cards, and three card records. The refused record is counted and not sent again.
        EXPECT_EQ(e.sim.rebudes().size(), 3 + 2 + 1 + 3);
    }

    EscenariOffline e;
    // The path changes after the window was built and still takes effect, so the device is looked
    // up when the programming starts.
    setSerialDevicePath(e.t.settings, 2, e.t.temp.file("no-such-device"));
    e.finestra().Aceptar->click();
    ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(e.t.dialogs.calls()[0].text.startsWith("8002: ")) << e.t.dialogs.calls()[0].text.toStdString();
}
