// This computer's mail settings read from a real data file made from the
// built Buida.mdb: the password in its protected form and as rows written
// before held it, Null columns, and the computer name bound as a value.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "net/configuracio_correu.h"
#include "mail_window_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// Gives each test one way to read the settings and one to empty their table. Both open their own
// connection to the same data file, so a row has to be written before llegeix is called.
class MailSettings : public MailWindowTest {
protected:
    std::optional<ConfiguracioCorreu> llegeix(const QString& ordinador = NomOrdinador()) {
        t.context.Connexio.open(t.context.CadenaConnexio);
        auto configuracio = LlegeixConfiguracioCorreu(t.context.Connexio, t.settings, ordinador);
        // An expectation and not an assertion: if a statement were left open, the test would fail
        // but the connection would still be closed for the next read.
        EXPECT_TRUE(t.context.Connexio.activeStatements().empty());
        t.context.Connexio.close();
        return configuracio;
    }
    void buida() {
        Connection c;
        c.open(t.context.CadenaConnexio);
        c.execute("DELETE FROM CorreuConfiguracio");
    }
};

}  // namespace

TEST_F(MailSettings, ThePasswordIsUnprotectedOrTakenAsStored) {
    // Protected by another user: that user's key is not this one's.
    SettingsStore altreUsuari(t.temp.file("altre-usuari"), t.temp.file("machine"));
    // The second store has a user file of its own, so t.settings cannot undo this protection. The
    // reader then hands the stored text back unchanged, which is why the expected value is the
    // protected text itself.
    const QString dunAltre = CodificaContrasenya(altreUsuari, kSmtpPassword);
    struct Case {
        const char* name;
        Value desada;
        QString llegida;
    } cases[] = {
        {"protected here", Value(CodificaContrasenya(t.settings, kSmtpPassword)), kSmtpPassword},
        {"in clear, as rows written before", Value(QStringLiteral("clara i llarga")), "clara i llarga"},
        {"protected by another user", Value(dunAltre), dunAltre},
        {"Null", Value(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the row read is the one just added and not that of the case
        // before.
        buida();
        afegeixFila({.ContrasenyaSMTP = c.desada});
        const auto configuracio = llegeix();
        ASSERT_TRUE(configuracio);
        EXPECT_EQ(configuracio->ContrasenyaSMTP, c.llegida);
        EXPECT_EQ(configuracio->UsuariSMTP, kSmtpUser);
    }
}

// Null, False and 0 in the login column all mean no login; True and 1 mean login.
TEST_F(MailSettings, NullTextsAreEmptyAndNoLoginMeansNoCredentials) {
    struct Case {
        Value autentificar;
        bool login;
    } cases[] = {{Value(), false}, {Value(false), false}, {Value(0), false}, {Value(true), true}, {Value(1), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autentificar.toString().toStdString());
        buida();
        afegeixFila({.ServidorSMTP = Value(), .AdrecaCorreu = Value(), .NomMostrar = Value(),
                     .AutentificarSMTP = c.autentificar});
        const auto configuracio = llegeix();
        ASSERT_TRUE(configuracio);
        EXPECT_EQ(configuracio->ServidorSMTP, "");
        EXPECT_EQ(configuracio->AdrecaCorreu, "");
        EXPECT_EQ(configuracio->NomMostrar, "");
        EXPECT_EQ(configuracio->AutentificarSMTP, c.login);
        // The row still holds the fixture's user and password in every case. Without login the
        // reader leaves them out, so a caller gets empty texts and not unused credentials.
        EXPECT_EQ(configuracio->UsuariSMTP, c.login ? kSmtpUser : "");
        EXPECT_EQ(configuracio->ContrasenyaSMTP, c.login ? kSmtpPassword : "");
    }
}

TEST_F(MailSettings, TheComputerNameIsAValueNotSql) {
    afegeixFila({.Ordinador = QStringLiteral("CAIXA'1"), .ServidorSMTP = QStringLiteral("smtp.caixa1.test")});
    afegeixFila({.Ordinador = QStringLiteral("CAIXA2"), .ServidorSMTP = QStringLiteral("smtp.caixa2.test")});
    EXPECT_EQ(llegeix("CAIXA'1")->ServidorSMTP, "smtp.caixa1.test");
    EXPECT_EQ(llegeix("caixa2")->ServidorSMTP, "smtp.caixa2.test") << "names compare as the engine's text does";
    // Pasted into the statement this text would make the condition true for every row. Bound as a
    // value it is just a name that no computer has, so there is no result, and the same goes for
    // the empty name.
    EXPECT_FALSE(llegeix("' Or '1'='1"));
    EXPECT_FALSE(llegeix(""));
}
