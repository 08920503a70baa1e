/*
 * Drives the user-definition window through its own click handlers and compares three things
 * afterwards: the text in its boxes, the messages recorded in t.dialogs and the rows left in the
 * table Usuaris. An edit runs in a set order: Altas or Modificaciones, fill the boxes, then
 * Aceptar to save or Salida to give up. The helpers at the top move to a user, choose a profile
 * and fill the boxes; valor and compta then ask the database itself, so that a right-looking
 * window cannot hide a wrong row. The tests count on two users being there at the start, ADMIN
 * first and MARTA last. Two tests go beyond the window: one logs in with the user just saved, the
 * other changes the same database from a separate process.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QToolButton>

#include "forms/bloquejar_controls.h"
#include "platform/password_storage.h"
#include "shell/frm_def_usuaris.h"
#include "shell/frm_login.h"
#include "support/line_edit_limit.h"
#include "support/sqlite_cli.h"
#include "usuaris_fixture.h"

using namespace orvalda;
using orvalda::test::UsuarisTest;

namespace {

using UsuarisWindowTest = UsuarisTest;

// Browses from the first row until the code box shows codi. The limit of ten steps ends the loop
// when the code is not there, and the assertion then reports it. A failed ASSERT leaves this
// helper but not the test that called it, so the lines after the call still run, on whatever row
// is current.
void vesA(frmDefUsuaris& f, const QString& codi) {
    f.Primero_Click();
    for (int i = 0; i < 10 && f.txtFields[0]->text() != codi; ++i) f.Siguiente_Click();
    ASSERT_EQ(f.txtFields[0]->text(), codi);
}

// Finds the profile by the description the user sees, not by its code. findText gives -1 for an
// unknown description, and the assertion stops there, because setCurrentIndex(-1) would quietly
// clear the choice and the test would go on without a profile.
void triaPerfil(frmDefUsuaris& f, const QString& descripcio) {
    const int index = f.comboFields[0]->findText(descripcio);
    ASSERT_GE(index, 0) << descripcio.toStdString();
    f.comboFields[0]->setCurrentIndex(index);
}

// Overwrites the code, name, password and confirmation, which sit at indexes 0, 1, 4 and 5 of
// txtFields. The profile is left as it was, so a test that needs one calls triaPerfil as well.
void omple(frmDefUsuaris& f, const QString& codi, const QString& nom, const QString& contrasenya,
           const QString& confirmacio) {
    f.txtFields[0]->setText(codi);
    f.txtFields[1]->setText(nom);
    f.txtFields[4]->setText(contrasenya);
    f.txtFields[5]->setText(confirmacio);
}

}  // namespace

TEST_F(UsuarisWindowTest, OpensOnTheFirstUserWithLabelsAndEmptyPasswordBoxes) {
    // ADMIN gets a real stored password first. Without it, the empty password boxes checked below
    // would prove nothing, since there would be no password to show.
    valor("UPDATE Usuaris SET PasswordUsuari = ? WHERE CodiUsuari = 'ADMIN'", {ResumContrasenya("secret", 1000)});
    frmDefUsuaris f(t.context);
    EXPECT_EQ(f.windowTitle(), "Definició d'Usuaris");
    const std::pair<QLabel*, const char*> labels[] = {{f.lblUsuari, "Usuario"},
                                                      {f.lblNom, "Nom"},
                                                      {f.lblContrasenya, "Contrasenya"},
                                                      {f.lblConfirmar, "Confirmar Contras."},
                                                      {f.lblPerfil, "Perfil d'Usuari"}};
    for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), QString::fromUtf8(text));
    EXPECT_EQ(f.txtFields[0]->text(), "ADMIN");
    EXPECT_TRUE(f.txtFields[0]->font().bold());
    EXPECT_EQ(f.txtFields[1]->text(), "Administrador");
    EXPECT_EQ(f.comboFields[0]->currentText(), "Administradors");
    EXPECT_EQ(f.comboFields[0]->count(), 4) << "every profile, by description";
    EXPECT_EQ(f.txtFields[4]->echoMode(), QLineEdit::Password);
    EXPECT_EQ(test::caractersMaxims(*f.txtFields[4]), 10);
    EXPECT_EQ(f.txtFields[5]->echoMode(), QLineEdit::Password);
    // nextInFocusChain gives the very next widget, so these three checks also show that nothing
    // else sits between the code, the name, the password and its confirmation when the user moves
    // with Tab.
    EXPECT_EQ(f.txtFields[0]->nextInFocusChain(), f.txtFields[1]);
    EXPECT_EQ(f.txtFields[1]->nextInFocusChain(), f.txtFields[4]);
    EXPECT_EQ(f.txtFields[4]->nextInFocusChain(), f.txtFields[5]);
    EXPECT_EQ(f.AnuncTB->boto("Altas")->toolTip(), "Afegir");
    // A null button is the expected answer here: this window has no search button on its toolbar.
    EXPECT_EQ(f.AnuncTB->boto("Cercar"), nullptr);

    // Browsing never puts anything in the password boxes.
    for (int i = 0; i < 3; ++i) {
        // With two users, the third round looks at the boxes after Siguiente was clicked on the
        // last row, so going past the end is covered too.
        EXPECT_EQ(f.txtFields[4]->text(), "");
        EXPECT_EQ(f.txtFields[5]->text(), "");
        f.Siguiente_Click();
    }
}

TEST_F(UsuarisWindowTest, EveryFailingCheckShowsItsMessageAndNothingIsStored) {
    // One refused entry and the messages it must give, in order. Each message is paired with its
    // icon alone; the OKOnly part is added when the lists are compared.
    struct Cas {
        const char* nom;
        const char* codi;
        const char* perfil;  // description of the profile chosen, "" for none
        const char* contrasenya;
        const char* confirmacio;
        std::vector<std::pair<QString, int>> missatges;
    };
    // The cases show how the checks combine. An empty form gives two messages, so the code check
    // does not stop the password check. In "confirmation too long" both boxes are given the same
    // twelve characters, yet the answer is that of a mismatch: the password box is limited to ten.
    // The last case types the reserved code in small letters with another profile and gets both
    // refusals that concern ADMIN.
    const Cas casos[] = {
        {"all empty", "", "", "", "",
         {{"Ha de asignar un Código de Usuario", msg::Critical}, {"Introduzca una contraseña", msg::Critical}}},
        {"not confirmed", "PERE", "Caixers", "clau", "", {{"Por favor, confirme la contraseña", msg::Information}}},
        {"mismatch", "PERE", "Caixers", "clau", "claus", {{"Error en la introducción de la contraseña", msg::Critical}}},
        {"only confirmation", "PERE", "", "", "clau", {{"Introduzca una contraseña", msg::Critical}}},
        {"confirmation too long", "PERE", "", "0123456789AB", "0123456789AB",
         {{"Error en la introducción de la contraseña", msg::Critical}}},
        {"admin in small letters, other profile", "admin", "Caixers", "clau", "clau",
         {{"No se puede modificar el perfil del usuario ADMIN", msg::Critical},
          {"El código de usuario ADMIN está reservado al administrador", msg::Critical}}},
    };
    frmDefUsuaris f(t.context);
    for (const Cas& cas : casos) {
        t.dialogs.clear();
        f.Altas_Click();
        omple(f, cas.codi, "Pere", cas.contrasenya, cas.confirmacio);
        // An empty string starts with the terminating zero, so a case with "" skips the choice and
        // keeps what Altas left in the list.
        if (*cas.perfil) triaPerfil(f, cas.perfil);
        f.Aceptar_Click();
        // Whole lists are compared, so a message too many, one too few or a changed order fails as
        // well as a wrong text.
        std::vector<std::pair<QString, int>> vistos;
        for (const auto& call : t.dialogs.calls()) vistos.emplace_back(call.text, call.style);
        std::vector<std::pair<QString, int>> esperats;
        for (const auto& [text, icona] : cas.missatges) esperats.emplace_back(text, msg::OKOnly | icona);
        EXPECT_EQ(vistos, esperats) << cas.nom;
        // A refused save must leave the window adding, so that the user can correct the entry.
        EXPECT_EQ(f.Estat, estat::Afegint) << cas.nom;
        // Gives up the addition; the next case starts again with Altas in the same window.
        f.Salida_Click();
    }
    // Six refused additions later, the table still holds the two users it began with.
    EXPECT_EQ(compta("Usuaris"), 2);
}

// A round trip on one context: the definition window writes the user and the login window reads it
// back. This catches a password prepared one way when saved and another way when checked, which
// neither window would show alone.
TEST_F(UsuarisWindowTest, ASavedUserLogsInWithThePasswordTypedWithoutItsBlanks) {
    frmDefUsuaris f(t.context);
    f.Altas_Click();
    EXPECT_EQ(f.txtFields[0]->text(), "");
    // The two passwords differ only in blanks, "clau" against "  clau  ", and must count as equal.
    // The code is also cleaned: "  pere " has to end as "PERE".
    omple(f, "  pere ", "Pere Serra", "clau", "  clau  ");
    triaPerfil(f, "Caixers");
    f.Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(f.txtFields[4]->text(), "");
    EXPECT_EQ(f.txtFields[0]->text(), "PERE") << "in capitals, without the blanks around it";

    const QString desat = valor("SELECT PasswordUsuari FROM Usuaris WHERE CodiUsuari = 'PERE'").toString();
    // Two colons mean three parts. The exact text is not compared, only its shape and the absence
    // of the typed password.
    EXPECT_EQ(desat.count(':'), 2) << "stored as a hash, never in the clear";
    EXPECT_FALSE(desat.contains("clau"));

    // The login window lets the new user in with the password, and with the
    // profile's rights; a wrong password is refused.
    frmLogin login(t.context);
    login.txtUserName->setText("pere");
    // Differs from the saved password in one capital letter. The code may be typed in either case,
    // the password may not.
    login.txtPassword->setText("Clau");
    login.cmdOK_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Usuario/Password Incorrecto!"}));
    // A refused login empties both boxes, so the code has to be typed again before the second
    // attempt.
    login.txtUserName->setText("pere");
    login.txtPassword->setText(" clau");
    login.cmdOK_Click();
    EXPECT_EQ(t.context.UsuariActual, "PERE");
    EXPECT_EQ(t.context.AccessosUsuari, "LLDEEDDDDLE");
}

// Two saves in the same window: the first changes the name with both password boxes empty and must
// leave the stored value alone, the second types a new password and must replace it.
TEST_F(UsuarisWindowTest, ModifyingKeepsTheStoredPasswordUnlessANewOneIsTyped) {
    valor("UPDATE Usuaris SET PasswordUsuari = ? WHERE CodiUsuari = 'MARTA'", {ResumContrasenya("vella", 1000)});
    frmDefUsuaris f(t.context);
    vesA(f, "MARTA");
    f.Modificaciones_Click();
    f.txtFields[1]->setText("Marta Puig i Vila");
    f.Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    // A function rather than a value, so that each check reads the row again; a copy taken once
    // would still hold the old password after the second save.
    auto desat = [&] { return valor("SELECT PasswordUsuari FROM Usuaris WHERE CodiUsuari = 'MARTA'").toString(); };
    EXPECT_TRUE(ComprovaContrasenya("vella", desat()));
    EXPECT_EQ(valor("SELECT NomUsuari FROM Usuaris WHERE CodiUsuari = 'MARTA'").toString(), "Marta Puig i Vila");

    f.Modificaciones_Click();
    f.txtFields[4]->setText("nova");
    f.txtFields[5]->setText("nova");
    f.Aceptar_Click();
    EXPECT_TRUE(ComprovaContrasenya("nova", desat()));
    // The new password matching is not enough: the old one must have stopped working.
    EXPECT_FALSE(ComprovaContrasenya("vella", desat()));
}

// Keeping the stored password is allowed only when there is one. An empty string and a Null both
// count as none, so saving with empty boxes is refused for either user.
TEST_F(UsuarisWindowTest, AUserWithoutAStoredPasswordMustGetOne) {
    frmDefUsuaris f(t.context);
    for (const char* codi : {"ADMIN", "MARTA"}) {  // empty and Null
        t.dialogs.clear();
        vesA(f, codi);
        f.Modificaciones_Click();
        f.Aceptar_Click();
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Introduzca una contraseña"})) << codi;
        // The refused edit is still open; it has to be given up before vesA can browse to the next
        // user.
        f.Salida_Click();
    }
}

TEST_F(UsuarisWindowTest, TheAdministratorKeepsItsCodeAndProfile) {
    frmDefUsuaris f(t.context);
    // A change to try on one user, given as a function because each case touches a different
    // control, and the first message it must give.
    struct Cas {
        const char* usuari;
        std::function<void()> canvi;
        const char* missatge;
    };
    // In the third case MARTA is renamed to "admin". She has another profile, so the answer is the
    // one about the profile of ADMIN, which shows that the code is recognised in small letters and
    // that the new code is what gets checked.
    const Cas casos[] = {
        {"ADMIN", [&] { triaPerfil(f, "Caixers"); }, "No se puede modificar el perfil del usuario ADMIN"},
        {"ADMIN", [&] { f.txtFields[0]->setText("JEFE"); }, "No se puede cambiar el código del usuario ADMIN"},
        {"MARTA", [&] { f.txtFields[0]->setText("admin"); },
         "No se puede modificar el perfil del usuario ADMIN"},
    };
    for (const Cas& cas : casos) {
        t.dialogs.clear();
        vesA(f, cas.usuari);
        f.Modificaciones_Click();
        cas.canvi();
        // These users have no stored password at this point. Leaving the boxes empty would add the
        // message that asks for one, and the cases could then be refused for the wrong reason.
        f.txtFields[4]->setText("clau");
        f.txtFields[5]->setText("clau");
        f.Aceptar_Click();
        // Must stop the test when there is no message, because the next line reads the first
        // element.
        ASSERT_FALSE(t.dialogs.messages().empty());
        EXPECT_EQ(t.dialogs.messages()[0], QString::fromUtf8(cas.missatge)) << cas.usuari;
        EXPECT_EQ(f.Estat, estat::Modificant);
        f.Salida_Click();
    }
    // The refused changes reached neither column: ADMIN keeps its profile, and both codes are
    // still found, so neither the rename to JEFE nor the one to admin was stored.
    EXPECT_EQ(valor("SELECT Perfil FROM Usuaris WHERE CodiUsuari = 'ADMIN'").toString(), "ADMIN");
    EXPECT_EQ(compta("Usuaris WHERE CodiUsuari IN ('ADMIN', 'MARTA')"), 2);

    // Its name and password may change.
    t.dialogs.clear();
    vesA(f, "ADMIN");
    f.Modificaciones_Click();
    f.txtFields[1]->setText("Cap de sistemes");
    f.txtFields[4]->setText("nova");
    f.txtFields[5]->setText("nova");
    f.Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_TRUE(ComprovaContrasenya("nova", valor("SELECT PasswordUsuari FROM Usuaris WHERE CodiUsuari = 'ADMIN'").toString()));
}

TEST_F(UsuarisWindowTest, DeleteRefusesAdminAndConfirmsAnyOtherUser) {
    // Makes MARTA the logged-in user, so that the second half deletes the row of whoever is using
    // the program.
    t.context.UsuariActual = "MARTA";
    frmDefUsuaris f(t.context);
    f.Borrar_Click();
    // The window opens on ADMIN, so this first click falls on it. The refusal is the single
    // message: no question was asked beforehand.
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"No se puede borrar el usuario ADMIN"}));
    EXPECT_EQ(darrer().style, msg::OKOnly | msg::Critical);

    t.dialogs.clear();
    vesA(f, "MARTA");
    // The answer has to be waiting before the click, because the question is asked and answered
    // inside Borrar_Click.
    t.dialogs.answerMessage(msg::Yes);
    f.Borrar_Click();  // the logged-in user's own row included
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Està segur de voler esborrar aquest registre?"}));
    EXPECT_EQ(compta("Usuaris"), 1);
    // With the current row gone, the window moves to the one that is left.
    EXPECT_EQ(f.txtFields[0]->text(), "ADMIN");
}

TEST_F(UsuarisWindowTest, AUserWithoutAProfileIsStoredAndADuplicateCodeIsReported) {
    frmDefUsuaris f(t.context);
    f.Altas_Click();
    // triaPerfil is not called, so the user is saved without a profile. The column must then be
    // Null rather than an empty string.
    omple(f, "JOAN", "", "clau", "clau");
    f.Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_TRUE(valor("SELECT Perfil FROM Usuaris WHERE CodiUsuari = 'JOAN'").isNull());

    f.Altas_Click();
    // "marta" is turned into capitals and so collides with the existing MARTA.
    omple(f, "marta", "Una altra Marta", "clau", "clau");
    f.Aceptar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_EQ(t.dialogs.messages()[0], "1555 Ja hi ha un registre amb aquest valor de CodiUsuari a la taula Usuaris");
    // Unlike a failed check, which leaves the window adding, an error from the database ends the
    // addition.
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(f.txtFields[0]->text(), "JOAN") << "back on the row current before the addition";
    EXPECT_EQ(valor("SELECT NomUsuari FROM Usuaris WHERE CodiUsuari = 'MARTA'").toString(), "Marta Puig");
}

TEST_F(UsuarisWindowTest, AUserWithoutWriteAccessToUsersOnlyBrowses) {
    // The fourth letter is the one for users, and L there means reading only. The other positions
    // are E, so rights over other areas must not open this window for writing.
    t.context.AccessosUsuari = "EEELEEEEEEE";
    frmDefUsuaris f(t.context);
    for (const char* boto : {"Altas", "Modificaciones", "Borrar", "Aceptar"}) EXPECT_FALSE(BotoActiu(f, boto)) << boto;
    for (const char* boto : {"Primero", "Previo", "Siguiente", "Ultimo", "Salida"}) EXPECT_TRUE(BotoActiu(f, boto)) << boto;
    for (int i : {0, 1, 4, 5}) EXPECT_TRUE(f.txtFields[static_cast<size_t>(i)]->isReadOnly()) << i;
    // A combo box has no read-only property of its own, so it is checked through ControlBloquejat
    // instead of isReadOnly.
    EXPECT_TRUE(ControlBloquejat(*f.comboFields[0]));
    f.Ultimo_Click();
    EXPECT_EQ(f.txtFields[0]->text(), "MARTA");
    EXPECT_EQ(f.comboFields[0]->currentText(), "Caixers");
}

// The profile the user chose while modifying, deleted meanwhile at another
// station (the sqlite3 shell, a process of its own): the window, active
// again, reads its list again and keeps showing the choice, and the save
// stores it, as it stores any profile; never the profile the user had before.
TEST_F(UsuarisWindowTest, AProfileChosenAndThenDeletedElsewhereIsStoredAsChosen) {
    // The separate sqlite3 process has to work on the very file this window is connected to.
    const QString path = t.temp.file(QStringLiteral("Orvalda.mdb"));
    frmDefUsuaris f(t.context);
    f.show();
    // A second window to switch to: f can only become active again after another one has been.
    QWidget altra;
    altra.show();
    QApplication::setActiveWindow(&f);
    vesA(f, "MARTA");
    f.Modificaciones_Click();
    triaPerfil(f, "Perfil antic");
    omple(f, "MARTA", "Marta Puig", "clau", "clau");
    // Both statements serve the test. Deleting CURT removes the profile just chosen, and inserting
    // NOU leaves a mark that can be found in the list once it has been read again; without it, an
    // unchanged list would pass.
    ASSERT_TRUE(test::sortidaShell("sqlite3", path, QString(), "DELETE FROM Perfils WHERE CodiPerfil = 'CURT'; "
                                                            "INSERT INTO Perfils VALUES ('NOU', 'Nous', 'LLLLLLLLLLL')"));
    QApplication::setActiveWindow(&altra);
    QApplication::setActiveWindow(&f);
    // Lets pending events be handled, so that the window has reacted to becoming active before its
    // list is examined.
    QApplication::processEvents();
    ASSERT_GE(f.comboFields[0]->findText("Nous"), 0) << "the list was read again";
    EXPECT_EQ(f.comboFields[0]->currentText(), "Perfil antic");
    f.Aceptar_Click();
    // The text after << is worked out only when the check fails, and then there is at least one
    // message, so front() has something to return.
    EXPECT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages().front().toStdString();
    // The code is stored although Perfils no longer has a row for it.
    EXPECT_EQ(valor("SELECT Perfil FROM Usuaris WHERE CodiUsuari = 'MARTA'").toString(), "CURT");
}
