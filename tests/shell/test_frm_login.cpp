/*
 * Checks who gets in through the login window and what a login leaves behind. Each test types into
 * the two boxes, calls the click handler directly and looks at three results: the result of the
 * dialog, the user and rights held in t.context, and the messages recorded in t.dialogs. The rule
 * behind most checks is that an accepted login replaces both user and rights, while a refused,
 * cancelled or failed one leaves them as they were. The fixture fills a new database with users
 * who each stand for one way in or one reason for refusal.
 */
#include <gtest/gtest.h>

#include "platform/password_storage.h"
#include "shell/frm_login.h"
#include "shell/versio.h"
#include "shell_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

class LoginTest : public ::testing::Test {
protected:
    // The tables and profiles must exist before the users are added over the open connection. Each
    // user covers one path: CAIXER has a real password, NUL a Null one, ORFE a profile without a
    // row, SENSEPERFIL no profile, LLIURE a profile with Null rights, and O'BRIEN a quote in the
    // code. ADMIN, used below with an empty password, is not added here and has to come from
    // taulesShell.
    void SetUp() override {
        QStringList setup = taulesShell();
        setup << "INSERT INTO Perfils VALUES ('CAIXA', 'Caixers', 'DLLDDDDDEDE')"
              << "INSERT INTO Perfils VALUES ('BUIT', 'Sense drets', NULL)";
        t.openNewDatabase(setup);
        // Few iterations keep the test quick; the count travels with each value.
        afegeix("CAIXER", ResumContrasenya("secret", 1000), "CAIXA");
        afegeix("NUL", kNull, "CAIXA");
        afegeix("ORFE", "", "NO EXISTEIX");
        afegeix("SENSEPERFIL", "", kNull);
        afegeix("LLIURE", "", "BUIT");
        afegeix("O'BRIEN", "", "CAIXA");
    }
    // Values are bound to the placeholders, so the quote in O'BRIEN needs no escaping and kNull
    // arrives as a database Null instead of an empty text.
    void afegeix(const QString& codi, const Value& password, const Value& perfil) {
        t.context.Connexio.execute("INSERT INTO Usuaris (CodiUsuari, PasswordUsuari, Perfil) VALUES (?, ?, ?)",
                                   {codi, password, perfil});
    }
    const Value kNull;
    TestContext t;
};

}  // namespace

TEST_F(LoginTest, TheWindowAsTheUserSeesIt) {
    frmLogin login(t.context);
    EXPECT_EQ(login.windowTitle(), "Control de acceso");
    EXPECT_EQ(login.lblLabels[0]->text(), "Nom d'usuari:");
    EXPECT_EQ(login.lblLabels[1]->text(), "Contrasenya:");
    EXPECT_EQ(login.cmdOK->text(), "Aceptar");
    EXPECT_EQ(login.cmdCancel->text(), "Cancelar");
    // In a dialog the default button is the one Enter presses, so the user can log in without
    // leaving the keyboard.
    EXPECT_TRUE(login.cmdOK->isDefault());
    EXPECT_EQ(login.lblVersion->text(), "Versió " + VersioCompleta());
    EXPECT_TRUE(VersioCompleta().startsWith(VersioPrograma() + "."));
    EXPECT_EQ(login.lblCompanyProduct->text(), "Orvalda");
    // The system the station runs, never a Windows it does not.
    EXPECT_EQ(login.lblPlatform->text(), QSysInfo::prettyProductName());
    EXPECT_FALSE(login.lblPlatform->text().contains("Windows"));
    EXPECT_EQ(login.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(login.txtUserName->text().isEmpty());
    EXPECT_FALSE(login.pPC->pixmap().isNull());
    EXPECT_EQ(login.txtUserName->nextInFocusChain(), login.txtPassword);
}

TEST_F(LoginTest, WhoLogsIn) {
    // What is typed and what must follow. Codes are matched without regard to case or outer
    // blanks, passwords lose their outer blanks but keep their case: " secret " gets in and
    // "Secret" does not. The entries with quotes, -- and % must be taken as plain text and match
    // no user.
    struct Case {
        QString codi, contrasenya;
        QString usuari, accessos;  // usuari "" for a refused login
    } cases[] = {
        {"ADMIN", "", "ADMIN", "EEEEEEEEEEE"},
        {"admin", "", "ADMIN", "EEEEEEEEEEE"},   // the code as stored, not as typed
        {"  admin  ", "   ", "ADMIN", "EEEEEEEEEEE"},
        {"caixer", "secret", "CAIXER", "DLLDDDDDEDE"},
        {" CAIXER ", " secret ", "CAIXER", "DLLDDDDDEDE"},
        {"LLIURE", "", "LLIURE", ""},            // a Null rights string
        {"o'brien", "", "O'BRIEN", "DLLDDDDDEDE"},
        {"CAIXER", "Secret", "", ""},
        {"CAIXER", "", "", ""},
        {"ADMIN", "x", "", ""},
        {"NINGU", "", "", ""},
        {"", "", "", ""},
        {"NUL", "", "", ""},                     // a Null stored password matches nothing
        {"ORFE", "", "", ""},                    // a profile that does not exist
        {"SENSEPERFIL", "", "", ""},
        {"x' OR '1'='1", "", "", ""},
        {"ADMIN' --", "", "", ""},
        {"ADM%", "", "", ""},
    };
    for (const auto& c : cases) {
        t.dialogs.clear();
        // Old values are put in place before each case. They show that a refusal touches nothing
        // and that a success replaces both, even when the new rights are empty, as for LLIURE.
        t.context.UsuariActual = "ANTERIOR";
        t.context.AccessosUsuari = "LLLLLLLLLLL";
        // A new window for each case, so that an Accepted result cannot carry over from the one
        // before.
        frmLogin login(t.context);
        login.txtUserName->setText(c.codi);
        login.txtPassword->setText(c.contrasenya);
        login.cmdOK_Click();
        const std::string what = (c.codi + "/" + c.contrasenya).toStdString();
        if (!c.usuari.isEmpty()) {
            EXPECT_EQ(login.result(), QDialog::Accepted) << what;
            EXPECT_EQ(t.context.UsuariActual, c.usuari) << what;
            EXPECT_EQ(t.context.AccessosUsuari, c.accessos) << what;
            EXPECT_TRUE(t.dialogs.calls().empty()) << what;
        } else {
            EXPECT_NE(login.result(), QDialog::Accepted) << what;
            EXPECT_EQ(t.context.UsuariActual, "ANTERIOR") << what;
            EXPECT_EQ(t.context.AccessosUsuari, "LLLLLLLLLLL") << what;
            ASSERT_EQ(t.dialogs.calls().size(), 1u) << what;
            EXPECT_EQ(t.dialogs.calls()[0].text, "Usuario/Password Incorrecto!") << what;
            EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical) << what;
            EXPECT_EQ(t.dialogs.calls()[0].buttons(), msg::OKOnly) << what;
            EXPECT_TRUE(login.txtUserName->text().isEmpty()) << what;
            EXPECT_TRUE(login.txtPassword->text().isEmpty()) << what;
        }
    }
}

TEST_F(LoginTest, WrongAttemptsDoNotLockTheWindow) {
    frmLogin login(t.context);
    // Three refusals in the same window, each with its own message, and the fourth attempt with
    // the right password still gets in.
    for (int i = 0; i < 3; ++i) {
        login.txtUserName->setText("CAIXER");
        login.txtPassword->setText("wrong");
        login.cmdOK_Click();
    }
    EXPECT_EQ(t.dialogs.messages().size(), 3u);
    login.txtUserName->setText("CAIXER");
    login.txtPassword->setText("secret");
    login.cmdOK_Click();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(t.context.UsuariActual, "CAIXER");
}

TEST_F(LoginTest, CancelChangesNothing) {
    t.context.UsuariActual = "CAIXER";
    t.context.AccessosUsuari = "DLLDDDDDEDE";
    frmLogin login(t.context);
    // A code that would be accepted with an empty password is typed before cancelling, so
    // unchanged values show that Cancel does not log in.
    login.txtUserName->setText("ADMIN");
    login.cmdCancel_Click();
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_EQ(t.context.UsuariActual, "CAIXER");
    EXPECT_EQ(t.context.AccessosUsuari, "DLLDDDDDEDE");
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(LoginTest, ADatabaseErrorLogsNobodyIn) {
    // ADMIN with an empty password normally gets in, so without this table the refusal can only
    // come from the database error. The user must see that error rather than the message for a
    // wrong password.
    t.context.Connexio.execute("DROP TABLE Perfils");
    t.context.UsuariActual = "ANTERIOR";
    frmLogin login(t.context);
    login.txtUserName->setText("ADMIN");
    login.cmdOK_Click();
    EXPECT_NE(login.result(), QDialog::Accepted);
    EXPECT_EQ(t.context.UsuariActual, "ANTERIOR");
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(t.dialogs.calls()[0].text.contains("No existeix la taula Perfils")) << t.dialogs.calls()[0].text.toStdString();
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
}
