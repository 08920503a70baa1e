/*
 * Drives the turnstile configuration window by its own widgets and handlers and checks what it
 * shows, refuses and stores. A test first prepares Parametres, then builds a frmConfigTorn on that
 * context, because the window loads turnstile 1 on construction. It then moves with
 * Siguiente_Click and Previo_Click, changes widgets and stores with Aceptar_Click. Results are
 * read back from the widgets, gathered in a Vista, or from the arrays in Parametres. The screen
 * numbers turnstiles 1 to 20, while TornActual() and the arrays count from 0.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "access/frm_config_torn.h"
#include "support/test_context.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

class ConfigTornTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Turnstile 1: entry with a card reader; 3: exit with both readers;
        // 5 out of use, though an exit with a proximity reader is stored for it.
        DadesParametres& p = t.context.Parametres;
        // The index is the turnstile number less one, so turnstile 3 is slot 2 and turnstile 5 is
        // slot 4.
        p.UtilitzarTorns[0] = true, p.TornsTipus[0] = 1, p.TornsTarges[0] = true;
        p.UtilitzarTorns[2] = true, p.TornsTipus[2] = 2, p.TornsTarges[2] = true, p.TornsProximitat[2] = true;
        p.UtilitzarTorns[4] = false, p.TornsTipus[4] = 2, p.TornsProximitat[4] = true;
    }
    // Only moves forward: from turnstile 1 to 3 it clicks twice, as TornActual() + 1 goes 1, 2, 3.
    // A target behind the current one fails the assertion, and one above 20 would loop forever
    // because navigation stops there. The ASSERT leaves this helper only; the calling test goes
    // on.
    void veAlTorn(frmConfigTorn& w, int numero) {
        while (w.TornActual() + 1 < numero) w.Siguiente_Click();
        ASSERT_EQ(w.lblFields[0]->text(), QString::number(numero));
    }
    // What the window shows: in use, kind, card reader, proximity reader.
    struct Vista {
        bool enUs;
        int tipus;
        bool targes, proximitat;
        bool operator==(const Vista&) const = default;
        // GoogleTest finds this by argument-dependent lookup and prints the four values when a
        // comparison fails, instead of raw bytes. The booleans come out as 1 or 0.
        friend void PrintTo(const Vista& v, std::ostream* os) {
            *os << "{" << v.enUs << ", " << v.tipus << ", " << v.targes << ", " << v.proximitat << "}";
        }
    };
    static Vista vista(const frmConfigTorn& w) {
        return {w.chkFields[0]->isChecked(), w.comboFields[0]->currentIndex(), w.chkFields[1]->isChecked(),
                w.chkFields[2]->isChecked()};
    }
    TestContext t;
};

}  // namespace

TEST_F(ConfigTornTest, TheWindowAsTheUserSeesIt) {
    frmConfigTorn w(t.context);
    EXPECT_EQ(w.windowTitle(), "Configurar els torns");
    EXPECT_EQ(w.Aceptar->text(), "Gravar");
    EXPECT_EQ(w.Salida->text(), "Sortir");
    EXPECT_EQ(w.Siguiente->text(), "Següent");
    EXPECT_EQ(w.Previo->text(), "Anterior");
    QStringList tipus;
    // The position in this list is the number stored as the kind (1 for "Entrada", 3 for "Porta"),
    // so reordering the entries would change the meaning of stored data.
    for (int i = 0; i < w.comboFields[0]->count(); ++i) tipus << w.comboFields[0]->itemText(i);
    EXPECT_EQ(tipus, QStringList({"Cap", "Entrada", "Sortida", "Porta"}));
    EXPECT_TRUE(w.lblFields[0]->font().bold());
    QStringList labels;
    for (QLabel* label : w.findChildren<QLabel*>())
        if (label != w.lblFields[0]) labels << label->text();
    for (const char* text : {"Nº de torn:", "Fer servir:", "Tipus de torn:", "Té lector de targes:",
                             "Té lector de proximitat:"})
        EXPECT_TRUE(labels.contains(text)) << text;
    EXPECT_EQ(w.TornActual(), 0);
    EXPECT_EQ(vista(w), (Vista{true, 1, true, false}));
}

TEST_F(ConfigTornTest, NavigationStopsAtTheFirstAndTheLastTurnstile) {
    frmConfigTorn w(t.context);
    w.Previo_Click();
    EXPECT_EQ(w.lblFields[0]->text(), "1");
    // Nineteen clicks reach turnstile 20; the other six must do nothing. The single step back to
    // 19 further down shows that they were not counted either.
    for (int i = 0; i < 25; ++i) w.Siguiente_Click();
    EXPECT_EQ(w.TornActual(), 19);
    EXPECT_EQ(w.lblFields[0]->text(), "20");
    w.Previo_Click();
    EXPECT_EQ(w.lblFields[0]->text(), "19");
}

TEST_F(ConfigTornTest, WhatEachTurnstileShows) {
    frmConfigTorn w(t.context);
    veAlTorn(w, 3);
    EXPECT_EQ(vista(w), (Vista{true, 2, true, true}));
    EXPECT_FALSE(w.tipusBloquejat());
    EXPECT_TRUE(w.chkFields[1]->isEnabled());
    veAlTorn(w, 5);  // what is stored for a turnstile out of use is not shown
    EXPECT_EQ(vista(w), (Vista{false, 0, false, false}));
    EXPECT_TRUE(w.tipusBloquejat());
    EXPECT_FALSE(w.chkFields[1]->isEnabled());
    EXPECT_FALSE(w.chkFields[2]->isEnabled());
}

TEST_F(ConfigTornTest, StoringChecksTheKindAndTheReaders) {
    // Each row is typed into turnstile 2. The fifth row lacks both kind and reader and expects
    // only the message about the kind, so that check comes first. The last row has neither but is
    // out of use, so it is stored without complaint.
    struct Case {
        Vista typed;
        QString message;  // "" when stored
    } cases[] = {
        {{true, 1, false, true}, ""},
        {{true, 3, true, true}, ""},
        {{true, 0, true, false}, "Cal definir el tipus de torn del que estem parlant."},
        {{true, 2, false, false}, "Cal marcar al menys un tipus de lector."},
        {{true, 0, false, false}, "Cal definir el tipus de torn del que estem parlant."},
        {{false, 0, false, false}, ""},
    };
    for (const auto& c : cases) {
        // A new context for each row keeps dialogs and stored values of one row from reaching the
        // next.
        TestContext fresh;
        DadesParametres& p = fresh.context.Parametres;
        p.UtilitzarTorns[1] = true, p.TornsTipus[1] = 2, p.TornsTarges[1] = true;
        // This has to be a copy: p refers to the live parameters, which the window writes to.
        const DadesParametres before = p;
        frmConfigTorn w(fresh.context);
        w.Siguiente_Click();
        w.chkFields[0]->setChecked(c.typed.enUs);
        // setChecked() does not emit clicked(), so the handler is called directly, before the kind
        // and the readers are filled in.
        w.chkFields_Click(0);
        w.comboFields[0]->setCurrentIndex(c.typed.tipus);
        w.chkFields[1]->setChecked(c.typed.targes);
        w.chkFields[2]->setChecked(c.typed.proximitat);
        w.Aceptar_Click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(fresh.dialogs.calls().empty());
            EXPECT_EQ(p.UtilitzarTorns[1], c.typed.enUs);
            EXPECT_EQ(p.TornsTipus[1], c.typed.tipus);
            EXPECT_EQ(p.TornsTarges[1], c.typed.targes);
            EXPECT_EQ(p.TornsProximitat[1], c.typed.proximitat);
        } else {
            ASSERT_EQ(fresh.dialogs.calls().size(), 1u);
            EXPECT_EQ(fresh.dialogs.calls()[0].text, c.message);
            EXPECT_EQ(fresh.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
            EXPECT_TRUE(fresh.dialogs.calls()[0].title.isEmpty());
            // Whole arrays are compared, so a refused store may not have touched any turnstile,
            // nor written some fields before failing.
            EXPECT_EQ(p.UtilitzarTorns, before.UtilitzarTorns);
            EXPECT_EQ(p.TornsTipus, before.TornsTipus);
            EXPECT_EQ(p.TornsTarges, before.TornsTarges);
            EXPECT_EQ(p.TornsProximitat, before.TornsProximitat);
        }
        EXPECT_EQ(w.lblFields[0]->text(), "2") << "the window stays on the turnstile";
        // Only turnstile 2 may change.
        EXPECT_EQ(p.UtilitzarTorns[0], before.UtilitzarTorns[0]);
        EXPECT_EQ(p.TornsTipus[2], before.TornsTipus[2]);
    }
}

TEST_F(ConfigTornTest, MovingAwayWithoutStoringLosesTheChange) {
    frmConfigTorn w(t.context);
    w.show();
    veAlTorn(w, 3);
    w.comboFields[0]->setCurrentIndex(3);
    w.chkFields[1]->click();
    // Going to turnstile 4 and back reloads the widgets from Parametres: kind 3 and the unticked
    // card reader give way to the stored kind 2 and both readers.
    w.Siguiente_Click();
    w.Previo_Click();
    EXPECT_EQ(vista(w), (Vista{true, 2, true, true}));
    EXPECT_EQ(t.context.Parametres.TornsTipus[2], 2);
    EXPECT_TRUE(t.context.Parametres.TornsTarges[2]);
}

TEST_F(ConfigTornTest, OutOfUseLocksTheKindAndDisablesTheReadersWithoutClearingThem) {
    frmConfigTorn w(t.context);
    w.show();
    veAlTorn(w, 3);
    // click() emits clicked(), so here the window's own connection does the locking, not a direct
    // call to the handler.
    w.chkFields[0]->click();
    EXPECT_FALSE(w.chkFields[0]->isChecked());
    EXPECT_TRUE(w.tipusBloquejat());
    EXPECT_FALSE(w.chkFields[1]->isEnabled());
    EXPECT_FALSE(w.chkFields[2]->isEnabled());
    // Unticking keeps kind and readers on screen, whereas navigating to a turnstile already out of
    // use shows them empty.
    EXPECT_EQ(vista(w), (Vista{false, 2, true, true}));

    // The locked list takes no choice from the keyboard or the mouse wheel.
    w.comboFields[0]->setFocus();
    QTest::keyClick(w.comboFields[0], Qt::Key_Down);
    EXPECT_EQ(w.comboFields[0]->currentIndex(), 2);

    w.chkFields[0]->click();
    EXPECT_FALSE(w.tipusBloquejat());
    EXPECT_TRUE(w.chkFields[1]->isEnabled());
    EXPECT_EQ(vista(w), (Vista{true, 2, true, true}));
    // The same key now moves the list from 2 to 3, which proves that the lock, and not an
    // undelivered key, held it before.
    QTest::keyClick(w.comboFields[0], Qt::Key_Down);
    EXPECT_EQ(w.comboFields[0]->currentIndex(), 3);
}

TEST_F(ConfigTornTest, StoringOutOfUseKeepsWhatTheLockedControlsShow) {
    frmConfigTorn w(t.context);
    w.show();
    veAlTorn(w, 3);
    w.chkFields[0]->click();
    w.Aceptar_Click();
    const DadesParametres& p = t.context.Parametres;
    EXPECT_FALSE(p.UtilitzarTorns[2]);
    EXPECT_EQ(p.TornsTipus[2], 2);
    EXPECT_TRUE(p.TornsTarges[2]);
    EXPECT_TRUE(p.TornsProximitat[2]);
    EXPECT_TRUE(t.dialogs.calls().empty());

    // A turnstile out of use shows "Cap"; storing it replaces the hidden kind.
    veAlTorn(w, 5);
    // The store writes what is on screen, so the kind 2 and the proximity reader kept for
    // turnstile 5 are overwritten with 0 and false.
    w.Aceptar_Click();
    EXPECT_EQ(p.TornsTipus[4], 0);
    EXPECT_FALSE(p.TornsProximitat[4]);
}

TEST_F(ConfigTornTest, AKindOutsideTheListShowsAsNone) {
    // The list has indexes 0 to 3, so 7 has no entry. It must be set before the window is built,
    // which reads it then.
    t.context.Parametres.TornsTipus[0] = 7;
    frmConfigTorn w(t.context);
    EXPECT_EQ(vista(w), (Vista{true, 0, true, false}));
    w.Aceptar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_EQ(t.dialogs.messages()[0], "Cal definir el tipus de torn del que estem parlant.");
    // The refused store leaves the 7 in place; merely showing the turnstile does not correct it
    // either.
    EXPECT_EQ(t.context.Parametres.TornsTipus[0], 7);
}
