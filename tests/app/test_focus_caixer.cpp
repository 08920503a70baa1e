// The cashier's keyboard at the pay desk, with the real windows inside the
// main window: the member or collections window in front of the turnstile
// console, a ticket sent by the desk reader simulator on a pseudo-terminal
// pair, and the amount and F6 typed where the keyboard focus is. However the
// console comes to the front, what she types goes to the amount collected
// (or the entry box she was in), never to the frame or a button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "access/dades_buida.h"
#include "access/frm_torns.h"
#include "access/simulador_lector.h"
#include "app/serveis_programa.h"
#include "platform/computer_name.h"
#include "platform/serial_ports.h"
#include "shell/frm_main.h"
#include "support/pty_pair.h"
#include "support/sqlite_cli.h"
#include "support/x11_close_keys.h"

using namespace orvalda;
using orvalda::test::SimuladorLector;
using orvalda::test::TestContext;

namespace {

constexpr int kPortLector = 2;

std::string nomDe(const QWidget* w) {
    if (!w) return "no control";
    return (QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName()).toStdString();
}

// Lets the activation under way, and what it leaves for later, run.
void assenta() { QTest::qWait(20); }

// The program as it runs at the pay desk: the main window with a desk reader
// on this workstation, hub kind "Cap". On the turnstile computer the main
// window opens the console by itself as it loads; elsewhere the cashier opens
// it from its button.
struct Caixa {
    explicit Caixa(bool ordinadorTorns) {
        cami = test::obreBuida(t);
        t.context.UsuariActual = QStringLiteral("ADMIN");
        t.context.AccessosUsuari = QStringLiteral("EEEEEEEEEEE");
        DadesParametres& p = t.context.Parametres;
        p.OrdinadorTorns = ordinadorTorns ? NomOrdinador() : QStringLiteral("CAP-ALTRE");
        p.TipusTorns = QStringLiteral("Cap");
        p.NumTarifes = 2;
        // By the minute after 10 minutes' grace, 5 cents at T1.
        p.MinutsGracia = 10;
        p.MinutsFacturacio = 1;
        p.Tarifes[0][0] = Money::fromCents(5);
        p.DocTiquet = QStringLiteral("TIQUET");
        p.PortTarges = kPortLector;
        setSerialDevicePath(t.settings, kPortLector, lector.dispositiu());

        // The reader answers once the console has opened its port.
        auto* mira = new QTimer(&main);
        QObject::connect(mira, &QTimer::timeout, [this, mira] {
            for (QWidget* w : QApplication::allWidgets()) {
                auto* consola = qobject_cast<frmTorns*>(w);
                if (!consola || !consola->commTarges.isOpen()) continue;
                mira->stop();
                lector.ordre(QStringLiteral("banner"));
                return;
            }
        });
        mira->start(2);
        main.Form_Load();
        main.show();
        QApplication::setActiveWindow(&main);
        // Offscreen the window is active at once; on a display the activation
        // arrives later and activates the console again, which must be over
        // before the cashier starts (with no window manager it may not come).
        (void)QTest::qWaitForWindowActive(&main, 2000);
        if (!ordinadorTorns) main.cmbTorns->trigger();
        mira->stop();
        torns = main.findChild<frmTorns*>();
        assenta();
    }
    ~Caixa() {
        if (torns) torns->Finalitza();
    }

    // The window in front of the frame.
    QWidget* alDavant() const {
        QMdiSubWindow* activa = main.mdiArea->activeSubWindow();
        return activa ? activa->widget() : nullptr;
    }
    // The other window brought forward from its button, and some letters
    // typed in its first box, as the cashier does between two tickets.
    QWidget* treballaA(QAction* boto) {
        boto->trigger();
        assenta();
        QWidget* finestra = alDavant();
        for (QLineEdit* capsa : finestra->findChildren<QLineEdit*>()) {
            if (!capsa->isVisible() || !capsa->isEnabled() || capsa->isReadOnly()) continue;
            QTest::mouseClick(capsa, Qt::LeftButton);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Pere"));
            break;
        }
        assenta();
        return finestra;
    }
    // A ticket read at the desk: the console prices it at T1.
    void llegeix(const QString& moment, const QString& NumIntern) {
        lector.tiquet(moment, NumIntern);
        ASSERT_TRUE(test::esperaFins([&] { return torns->NumInternLlegit == NumIntern; }));
        assenta();
    }
    // Keys as the keyboard sends them: to the control with the focus, or to
    // the main window when none has it.
    void escriu(const QString& text) { QTest::keyClicks(destinacio(), text); }
    void tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(destinacio(), key, mods);
        assenta();
    }
    QWidget* destinacio() {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : &main;
    }

    QStringList tiquets() {
        return test::sortidaShell("sqlite3", cami, QString(), "SELECT NumTiquet, Import, quote(NumIntern) FROM Tiquets")
            .value_or(QStringList{"(error)"});
    }

    SimuladorLector lector;
    TestContext t;
    QString cami;
    const Serveis serveis = ServeisDelPrograma();
    frmMain main{t.context, serveis};
    frmTorns* torns = nullptr;
};

// The focus is in the amount collected, its whole text selected.
void focusAlCobrat(Caixa& c, const std::string& cas) {
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, c.torns->txtCobratEuros) << cas << ": the focus is on " << nomDe(focus);
    EXPECT_EQ(c.alDavant(), c.torns) << cas;
    EXPECT_EQ(c.torns->txtCobratEuros->selectedText(), c.torns->txtCobratEuros->text()) << cas;
}

}  // namespace

// Abonats or Cobraments in front; the console comes forward by a reading, by
// its button, by Ctrl+Tab and by closing the window in front. Each time the
// cashier types the amount, a reflex Enter and F6, and the ticket is stored.
TEST(FocusCaixer, WhateverBringsTheConsoleForwardTheAmountTypedIsCollected) {
    enum class Via { Lectura, BotoConsola, CtrlTab, TancantLaDavantera };
    const struct {
        Via via;
        const char* nom;
    } vies[] = {
        {Via::Lectura, "a reading"},
        {Via::BotoConsola, "the console's button"},
        {Via::CtrlTab, "Ctrl+Tab"},
        {Via::TancantLaDavantera, "closing the window in front"},
    };
    for (const bool ordinadorTorns : {true, false}) {
        for (const char* altra : {"cmbAbonats", "cmbCobraments"}) {
            Caixa c(ordinadorTorns);
            ASSERT_NE(c.torns, nullptr);
            ASSERT_TRUE(c.torns->LectorTargesPresent);
            focusAlCobrat(c, std::string(ordinadorTorns ? "turnstile computer" : "other desk") + ", as it opens");
            QAction* boto = c.main.findChild<QAction*>(QString::fromLatin1(altra));
            int minut = 0;
            for (const auto& v : vies) {
                const std::string cas = std::string(ordinadorTorns ? "turnstile computer, " : "other desk, ") + altra +
                                        " in front, back by " + v.nom;
                c.t.clock.set(QDateTime(QDate(2026, 12, 17), QTime(10, minut)));
                const QString NumIntern = QStringLiteral("P00%1").arg(4321 + minut);
                const QString moment = QStringLiteral("2612170%1").arg(900 + minut);  // 09:mm, an hour earlier
                ++minut;

                QWidget* finestra = c.treballaA(boto);
                c.llegeix(moment, NumIntern);
                EXPECT_EQ(c.torns->lblImportEuros->text(), "2,5") << cas;
                if (v.via != Via::Lectura) {
                    focusAlCobrat(c, cas + " (the reading)");
                    finestra = c.treballaA(boto);
                    ASSERT_EQ(c.alDavant(), finestra) << cas;
                    switch (v.via) {
                    case Via::BotoConsola: c.main.cmbTorns->trigger(); break;
                    case Via::CtrlTab: c.tecla(Qt::Key_Tab, Qt::ControlModifier); break;
                    case Via::TancantLaDavantera: finestra->parentWidget()->close(); break;
                    case Via::Lectura: break;
                    }
                    assenta();
                }
                focusAlCobrat(c, cas);

                const int abans = c.tiquets().size();
                c.escriu(QStringLiteral("10"));
                c.tecla(Qt::Key_Return);
                c.tecla(Qt::Key_F6);
                const QStringList files = c.tiquets();
                ASSERT_EQ(files.size(), abans + 1) << cas << ": nothing stored; the focus is on "
                                                   << nomDe(QApplication::focusWidget());
                EXPECT_EQ(files.last(), QStringLiteral("%1|2.5|'%2'").arg(abans + 1).arg(NumIntern)) << cas;
                EXPECT_EQ(c.torns->lblCanviEuros->text(), "7,5") << cas;
            }
            EXPECT_TRUE(c.t.dialogs.calls().empty()) << c.t.dialogs.calls()[0].text.toStdString();
        }
    }
}

// Buttons clicked with the mouse, Tab and Enter: the focus stays in a box of
// the console, so what the cashier types next never lands on a button (where
// Enter or Space would press it) or nowhere.
TEST(FocusCaixer, NoButtonOfTheConsoleTakesTheKeyboard) {
    Caixa c(true);
    ASSERT_NE(c.torns, nullptr);
    frmTorns& f = *c.torns;
    c.treballaA(c.main.cmbAbonats);
    c.llegeix(QStringLiteral("2612170930"), QStringLiteral("P004321"));
    focusAlCobrat(c, "after the reading");

    const auto aUnaCapsa = [&](const std::string& cas) {
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == f.txtCobratEuros || focus == f.txtDataEntrada || focus == f.txtHoraEntrada)
            << cas << ": the focus is on " << nomDe(focus);
    };
    // The shift closing asks first: answered No, it does nothing more.
    c.t.dialogs.answerMessage(msg::No);
    for (QPushButton* boto : {f.cmbImport[1], f.cmbImport[0], f.cmbCanviaEstat, f.cmbTancar, f.cmbManual}) {
        QTest::mouseClick(boto, Qt::LeftButton);
        assenta();
        aUnaCapsa("after a click on " + boto->text().toStdString());
    }
    EXPECT_EQ(c.t.dialogs.messages(), std::vector<QString>{frmTorns::kPreguntaTancament});

    // With the entry boxes open by hand, Tab and Enter go round the boxes.
    ASSERT_TRUE(f.txtHoraEntrada->isEnabled());
    for (int i = 0; i < 4; ++i) {
        c.tecla(Qt::Key_Tab);
        aUnaCapsa("after Tab " + std::to_string(i + 1));
        c.tecla(Qt::Key_Return);
        aUnaCapsa("after Enter " + std::to_string(i + 1));
    }
}

// A box typed in by hand stays the cashier's place: after a look at another
// window she comes back to it, types on and collects with the keyboard only.
TEST(FocusCaixer, TheEntryBoxTheCashierWasTypingInHasTheFocusAgain) {
    Caixa c(true);
    ASSERT_NE(c.torns, nullptr);
    frmTorns& f = *c.torns;
    QTest::mouseClick(f.cmbManual, Qt::LeftButton);
    QTest::mouseClick(f.txtHoraEntrada, Qt::LeftButton);
    assenta();
    c.escriu(QStringLiteral("09"));
    c.treballaA(c.main.cmbCobraments);
    c.tecla(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(c.alDavant(), &f);
    EXPECT_EQ(QApplication::focusWidget(), f.txtHoraEntrada) << nomDe(QApplication::focusWidget());
    EXPECT_EQ(f.txtHoraEntrada->selectedText(), f.txtHoraEntrada->displayText());
    // Only the box that takes the typing looks ready for it.
    EXPECT_EQ(f.txtDataEntrada->selectedText(), "");
    EXPECT_EQ(f.txtCobratEuros->selectedText(), "");

    c.escriu(QStringLiteral("0930"));
    EXPECT_EQ(f.txtHoraEntrada->text(), "09:30");
    c.tecla(Qt::Key_F1);
    EXPECT_EQ(f.lblImportEuros->text(), "1");
    focusAlCobrat(c, "after F1");
    c.escriu(QStringLiteral("5"));
    c.tecla(Qt::Key_F6);
    EXPECT_EQ(c.tiquets(), QStringList{"1|1|''"});
    EXPECT_TRUE(c.t.dialogs.calls().empty());
}

// Ctrl+F4 closes the window in front as its own close box does: the member
// window in front of the console goes, and the console, reading tickets, asks
// before it stops; answered No, it stays in front with the amount ready.
TEST(FocusCaixer, CtrlF4ClosesTheWindowInFrontAndTheConsoleOnlyAfterItsQuestion) {
    Caixa c(true);
    ASSERT_NE(c.torns, nullptr);
    c.treballaA(c.main.cmbAbonats);
    test::closeKeysAsOnAnX11Desktop(*c.main.mdiArea);
    c.tecla(Qt::Key_F4, Qt::ControlModifier);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(c.main.mdiArea->subWindowList().size(), 1);
    focusAlCobrat(c, "the member window closed");
    EXPECT_TRUE(c.t.dialogs.calls().empty());

    c.t.dialogs.answerMessage(msg::No);
    c.tecla(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(c.t.dialogs.messages(), std::vector<QString>{frmTorns::kPreguntaAturar});
    ASSERT_EQ(c.main.mdiArea->subWindowList().size(), 1);
    EXPECT_FALSE(c.torns->Aturar);
    focusAlCobrat(c, "the question answered No");
}

// A dialog of the window in front holds the keyboard (the collections
// window's remittance question, a file dialog): a reading prices the ticket
// but leaves the dialog in front, so the amount and a reflex Enter never
// answer it unseen behind a console that looks ready. Once the dialog has
// closed the console comes forward, ready for the amount.
TEST(FocusCaixer, AReadingWaitsForTheDialogOfTheWindowInFrontToClose) {
    Caixa c(true);
    ASSERT_NE(c.torns, nullptr);
    c.t.clock.set(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    QWidget* finestra = c.treballaA(c.main.cmbCobraments);
    // As the program shows its questions: modal, over the main window.
    QDialog pregunta(&c.main);
    pregunta.setWindowModality(Qt::ApplicationModal);
    auto* si = new QPushButton(QStringLiteral("Sí"), &pregunta);
    QObject::connect(si, &QPushButton::clicked, &pregunta, &QDialog::accept);
    pregunta.show();
    QApplication::setActiveWindow(&pregunta);
    si->setFocus();
    assenta();

    c.llegeix(QStringLiteral("2612170900"), QStringLiteral("P004321"));
    EXPECT_EQ(c.torns->lblImportEuros->text(), "2,5");
    EXPECT_EQ(c.alDavant(), finestra) << "the console came forward under the question";
    EXPECT_TRUE(pregunta.isVisible());

    pregunta.accept();
    ASSERT_TRUE(test::esperaFins([&] { return c.alDavant() == c.torns; }));
    assenta();
    focusAlCobrat(c, "after the question closed");
    c.escriu(QStringLiteral("10"));
    c.tecla(Qt::Key_F6);
    EXPECT_EQ(c.tiquets(), QStringList{"1|2.5|'P004321'"});
}
