// The keyboard in a window as it opens and as a message over it closes, with
// the program's own services behind the main window's menus: the box that
// has the keyboard then shows its text selected, so the first keys typed at
// once replace it, as the window's rule says of a box entered. Coming back
// with its window (another program) it keeps its caret.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "app/programa_principal.h"
#include "billing/frm_facturacio.h"
#include "forms/barra_registre.h"
#include "forms/finestra_registre.h"
#include "reports/frm_mod_imp_def_general.h"
#include "support/keyboard_focus.h"

using namespace orvalda;
using orvalda::test::Programa;

namespace {

// A window shown modally as the dialog port shows it, in front and with the
// keyboard: `fes` then works it as the user would, and it closes after.
std::function<int(QWidget&)> modal(std::function<void(QWidget&)> fes) {
    return [fes = std::move(fes)](QWidget& finestra) {
        finestra.setWindowModality(Qt::ApplicationModal);
        finestra.show();
        EXPECT_TRUE(test::waitForKeyboard(finestra)) << finestra.objectName().toStdString();
        Programa::assenta();
        fes(finestra);
        finestra.close();
        Programa::assenta();
        return 0;
    };
}

QLineEdit* caixa(QWidget& finestra, const char* nom) { return finestra.findChild<QLineEdit*>(QString::fromLatin1(nom)); }

// Where the keyboard is, and with what selected, for a failure's message.
std::string onEs() {
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return Programa::nomDe(QApplication::focusWidget()) +
           (box ? " \"" + box->text().toStdString() + "\", selected \"" + box->selectedText().toStdString() + "\"" : "");
}

}  // namespace

// Each window that opens with the keyboard in a box that selects its text
// as it is entered: the box shows its text selected, and a value typed at
// once, key by key, replaces it (a date typed into Facturació, a number into
// Paràmetres generals); the record windows open browsing, their first box
// selected though locked.
TEST(FocusObertura, AWindowOpensWithItsFirstBoxReadyForTyping) {
    const struct {
        const char* entrada;  // the main window's menu entry
        const char* capsa;    // the box with the keyboard as it opens
        const char* mostrat;  // its text, all of it selected
        const char* escrit;   // typed at once
        const char* resultat;
    } casos[] = {
        {"mnuFacturacio", "mtxtData", "01/01/2027", "01022027", "01/02/2027"},
        {"mnuParamGeneral", "txtFields_13", "0", "3", "3"},
        {"mnuPerfils", "txtFields_0", "ADMIN", "X", "ADMIN"},
        {"mnuUsuaris", "txtFields_0", "ADMIN", "X", "ADMIN"},
    };
    for (const auto& c : casos) {
        Programa p;
        std::string mostrat, seleccionat, resultat;
        p.t.dialogs.answerModal(modal([&](QWidget& finestra) {
            QLineEdit* box = caixa(finestra, c.capsa);
            ASSERT_TRUE(box && box->hasFocus()) << c.entrada << ": the keyboard is on " << onEs();
            mostrat = box->text().toStdString();
            seleccionat = box->selectedText().toStdString();
            Programa::escriu(QString::fromLatin1(c.escrit));
            resultat = box->text().toStdString();
        }));
        p.accio(c.entrada)->trigger();
        EXPECT_EQ(mostrat, c.mostrat) << c.entrada;
        EXPECT_EQ(seleccionat, c.mostrat) << c.entrada;
        EXPECT_EQ(resultat, c.resultat) << c.entrada;
    }

    // A report's general definition, opened on a stored definition: its
    // description box.
    Programa p;
    frmModImpDefGeneral definicio(p.t.context);
    definicio.Clau = QStringLiteral("DocRebut");
    QString descripcio;
    p.t.dialogs.answerModal(modal([&](QWidget& finestra) {
        QLineEdit* box = caixa(finestra, "txtFields(1)");
        ASSERT_TRUE(box && box->hasFocus()) << "the keyboard is on " << onEs();
        EXPECT_EQ(box->selectedText(), box->text());
        Programa::escriu(QStringLiteral("Rebut"));
        descripcio = box->text();
    }));
    definicio.Mostrar();
    EXPECT_EQ(descripcio.toStdString(), "Rebut");
}

// A message over a window closes (the program's own, shown for real over it)
// and the box that gets the keyboard back shows its text selected, so a
// value typed at once replaces it: Facturació's date after a run's message,
// Cobraments' "Fins a" after a tool button's message, Abonats' "Nom" after a
// save refused.
TEST(FocusObertura, AfterAMessageOverItTheBoxIsReadyForTyping) {
    {
        Programa p;
        p.t.dialogs.showMessages();
        QString data;
        p.t.dialogs.answerModal(modal([&](QWidget& finestra) {
            auto& facturacio = dynamic_cast<frmFacturacio&>(finestra);
            Programa::escriu(QStringLiteral("01022027"));
            QSignalSpy acabada(&facturacio, &frmFacturacio::facturacioAcabada);
            QTest::mouseClick(facturacio.Facturar, Qt::LeftButton);
            ASSERT_TRUE(acabada.wait(10000));
            Programa::assenta();
            ASSERT_EQ(QApplication::focusWidget(), facturacio.mtxtData) << "the keyboard is on " << onEs();
            EXPECT_EQ(facturacio.mtxtData->selectedText().toStdString(), "01/02/2027");
            Programa::escriu(QStringLiteral("01032027"));
            data = facturacio.mtxtData->text();
        }));
        p.accio("mnuFacturacio")->trigger();
        EXPECT_EQ(p.t.dialogs.messages(), std::vector<QString>{QStringLiteral("S'han creat 0 rebuts per un import total de 0")});
        EXPECT_EQ(data.toStdString(), "01/03/2027");
    }
    {
        Programa p;
        p.t.dialogs.showMessages();
        p.accio("cmbCobraments")->trigger();
        p.assenta();
        QWidget* cobraments = p.alDavant();
        QLineEdit* finsA = caixa(*cobraments, "mtxtFields(1)");
        QTest::mouseClick(finsA, Qt::LeftButton);
        p.assenta();
        QTest::keyClick(finsA, Qt::Key_Home);
        Programa::escriu(QStringLiteral("3112"));
        // "Marcar Tots" with no receipt shown says so.
        QTest::mouseClick(cobraments->findChild<QToolButton*>(QStringLiteral("cmbMarcar")), Qt::LeftButton);
        p.assenta();
        ASSERT_EQ(p.t.dialogs.messages().size(), 1u);
        ASSERT_EQ(QApplication::focusWidget(), finsA) << "the keyboard is on " << onEs();
        EXPECT_EQ(finsA->selectedText(), finsA->text());
        Programa::escriu(QStringLiteral("31122030"));
        EXPECT_EQ(finsA->text().toStdString(), "31/12/2030");
    }
    {
        Programa p;
        p.t.dialogs.showMessages();
        p.accio("mnuAbonats")->trigger();
        p.assenta();
        auto* abonats = qobject_cast<FinestraRegistre*>(p.alDavant());
        ASSERT_NE(abonats, nullptr);
        abonats->AnuncTB->accio(QStringLiteral("Altas"))->trigger();
        p.assenta();
        QLineEdit* nom = caixa(*abonats, "txtFields_1");
        QTest::mouseClick(nom, Qt::LeftButton);
        p.assenta();
        Programa::escriu(QStringLiteral("Ana"));
        p.assenta();
        // No member type nor fee type chosen: the save is refused.
        QTest::mouseClick(abonats->AnuncTB->boto(QStringLiteral("Aceptar")), Qt::LeftButton);
        p.assenta();
        ASSERT_FALSE(p.t.dialogs.messages().empty());
        ASSERT_EQ(QApplication::focusWidget(), nom) << "the keyboard is on " << onEs();
        EXPECT_EQ(nom->selectedText().toStdString(), "Ana");
        Programa::escriu(QStringLiteral("Anna"));
        EXPECT_EQ(nom->text().toStdString(), "Anna");
    }
}

// A modal window whose keyboard goes to another program and comes back
// keeps its caret: the date typed at once in part goes on where it stopped.
TEST(FocusObertura, AModalWindowBackFromAnotherProgramKeepsTheCaret) {
    Programa p;
    QString data;
    p.t.dialogs.answerModal(modal([&](QWidget& finestra) {
        auto& facturacio = dynamic_cast<frmFacturacio&>(finestra);
        Programa::escriu(QStringLiteral("0102"));
        QApplication::setActiveWindow(nullptr);
        Programa::assenta();
        QApplication::setActiveWindow(&facturacio);
        ASSERT_TRUE(test::waitForKeyboard(facturacio));
        Programa::assenta();
        ASSERT_EQ(QApplication::focusWidget(), facturacio.mtxtData) << "the keyboard is on " << onEs();
        EXPECT_EQ(facturacio.mtxtData->selectedText().toStdString(), "");
        Programa::escriu(QStringLiteral("2027"));
        data = facturacio.mtxtData->text();
    }));
    p.accio("mnuFacturacio")->trigger();
    EXPECT_EQ(data.toStdString(), "01/02/2027");
}
