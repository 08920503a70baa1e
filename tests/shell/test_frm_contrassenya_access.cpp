/*
 * Drives the window that sets, changes or removes the data file's password. Each test starts from
 * an Estacio, types into the three fields, presses the button and then compares the places where
 * the password matters: the file, the C2 setting, the context's parameters and connection string,
 * and the shared connection. After a success they must agree on the new password; after a refusal
 * or a failure the old one must still work. Outside command-line tools also open the file, so
 * those checks do not rest on the program's own connection code.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QTest>

#include "data/connection_string.h"
#include "platform/password_storage.h"
#include "shell/frm_contrassenya_access.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

constexpr int kAntiga = frmContrassenyAccess::kAntiga, kNova = frmContrassenyAccess::kNova,
              kConfirmacio = frmContrassenyAccess::kConfirmacio;
const QString kCompte = QStringLiteral("SELECT count(*) FROM Socis");

// SQLCipher encrypts with fresh random values each time it writes, so equal bytes mean the file
// was not rewritten, not even with the same password.
QByteArray bytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A station connected to its data file with the given password, as start-up leaves it.
struct Estacio {
    // The file and the context agree on the password from the start, but C2 is not written, so a
    // test can tell whether the window stored it. The two rows are what socis counts.
    explicit Estacio(const QString& contrasenya) {
        cami = t.openNewDatabase({"CREATE TABLE Socis (CodiSoci Long PRIMARY KEY, Nom Text (50))",
                                  "INSERT INTO Socis VALUES (1, 'Anna'), (2, 'Pere')"},
                                 contrasenya);
        t.context.Parametres.CamiDades = cami;
        t.context.Parametres.ContrasenyaDades = contrasenya;
        t.context.CamiBaseDades = cami;
    }
    void escriu(frmContrassenyAccess& w, const QString& antiga, const QString& nova, const QString& confirmacio) {
        w.txtFields[kAntiga]->setText(antiga);
        w.txtFields[kNova]->setText(nova);
        w.txtFields[kConfirmacio]->setText(confirmacio);
    }
    // The default "<cap>" tells a setting that was never written from one stored as empty text,
    // which is what removing the password leaves.
    QString c2() { return t.settings.userValue("Orvalda", "Dades", "C2", "<cap>"); }
    // The shared connection is open on the file and reads it.
    long socis() { return t.context.Connexio.scalar(kCompte).toLong(); }

    TestContext t;
    QString cami;
};

}  // namespace

TEST(ContrassenyaAccess, TheWindowAsTheUserSeesIt) {
    Estacio e("");
    frmContrassenyAccess w(e.t.context);
    EXPECT_EQ(w.windowTitle(), "Contrassenya Access");
    EXPECT_EQ(w.frameAccess->title(), "Establir contrassenya d'Access");
    EXPECT_EQ(w.Label1->text(), "Antiga:");
    EXPECT_EQ(w.Label6->text(), "Nova:");
    EXPECT_EQ(w.Label7->text(), "Confirmació:");
    EXPECT_EQ(w.cmbContrassenya->text(), "Establir");
    for (int i : {kAntiga, kNova, kConfirmacio}) EXPECT_EQ(w.txtFields[static_cast<size_t>(i)]->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.txtFields[kAntiga]->nextInFocusChain(), w.txtFields[kNova]);
    EXPECT_EQ(w.txtFields[kNova]->nextInFocusChain(), w.txtFields[kConfirmacio]);
}

// Tab from the confirmation reaches "Establir", and Return there presses it
// as a click does.
TEST(ContrassenyaAccess, ReturnOnTheFocusedButtonPressesIt) {
    Estacio e("Vella");
    frmContrassenyAccess w(e.t.context);
    w.show();
    // QApplication::focusWidget gives null while no window of the program is active, and the check
    // after Tab would then fail.
    QApplication::setActiveWindow(&w);
    // The new passwords differ in their capital, so a press shows a message that can be recognised
    // and the file is not touched.
    e.escriu(w, "Vella", "Nova", "nova");
    w.txtFields[kConfirmacio]->setFocus();
    QTest::keyClick(w.txtFields[kConfirmacio], Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.cmbContrassenya);
    QTest::keyClick(w.cmbContrassenya, Qt::Key_Return);
    EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{"Contrassenyes noves diferents"});
}

TEST(ContrassenyaAccess, InputThatIsRefusedChangesNothing) {
    // Both comparisons respect case: "vella" is not "Vella". With the three fields empty and no
    // password set, the answer is that old and new are equal, not the question about removing it.
    struct Case {
        QString desada, antiga, nova, confirmacio, message;
    } cases[] = {
        {"Vella", "Vella", "Nova", "nova", "Contrassenyes noves diferents"},
        {"Vella", "vella", "Nova", "Nova", "Contrassenya incorrecta"},
        {"Vella", "", "Nova", "Nova", "Contrassenya incorrecta"},
        {"Vella", "Vella", "Vella", "Vella", "La contrassenyaa nova i l'antigua són iguals"},
        {"", "", "", "", "La contrassenyaa nova i l'antigua són iguals"},
        {"", "", " Nova", " Nova", "La contrassenya no pot començar ni acabar amb espais"},
        {"Vella", "Vella", "Nova ", "Nova ", "La contrassenya no pot començar ni acabar amb espais"},
    };
    for (const auto& c : cases) {
        Estacio e(c.desada);
        const QByteArray original = bytes(e.cami);
        const QString cadena = e.t.context.CadenaConnexio;
        frmContrassenyAccess w(e.t.context);
        e.escriu(w, c.antiga, c.nova, c.confirmacio);
        w.cmbContrassenya_Click();
        // Comparing the whole list also proves that no second message followed.
        EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{c.message});
        EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
        EXPECT_EQ(w.txtFields[kNova]->text(), c.nova) << "the typed texts stay";
        EXPECT_EQ(bytes(e.cami), original);
        EXPECT_EQ(e.t.context.CadenaConnexio, cadena);
        EXPECT_EQ(e.c2(), "<cap>");
        // Reading the two rows shows that the shared connection is still usable after the refusal.
        EXPECT_EQ(e.socis(), 2);
    }
}

TEST(ContrassenyaAccess, SetsAndChangesThePasswordAndReconnects) {
    // The first case encrypts a plain file. The second has a blank inside, which is allowed, as
    // only blanks at the ends are refused. The third holds quotes and a semicolon, the characters
    // with a meaning in SQL and in connection strings.
    struct Case {
        QString vella, nova;
    } cases[] = {{"", "Nova1"}, {"Vella", "Nova 2"}, {"Vella", "d'\"aquí;x"}};
    for (const auto& c : cases) {
        Estacio e(c.vella);
        frmContrassenyAccess w(e.t.context);
        e.escriu(w, c.vella, c.nova, c.nova);
        w.cmbContrassenya_Click();
        EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{"Contraseña cambiada"});
        EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::OKOnly | msg::Information);
        // The engine's own shell opens the file with the new password and not with the old one.
        EXPECT_EQ(consultaSqlcipher(e.cami, c.nova, kCompte), "2") << c.nova.toStdString();
        // No value means the tool could not read the file. In the first case the old password is
        // empty, so this also shows that the file is no longer plain.
        EXPECT_EQ(consultaSqlcipher(e.cami, c.vella, kCompte), std::nullopt);
        // C2 holds an encoded form: decoding it gives the new password, and the next check makes
        // sure the password is not stored as typed.
        EXPECT_EQ(DescodificaContrasenya(e.t.settings, e.c2()), c.nova);
        EXPECT_NE(e.c2(), c.nova);
        EXPECT_EQ(e.t.context.Parametres.ContrasenyaDades, c.nova);
        EXPECT_EQ(e.t.context.CadenaConnexio, FormaCadenaConnexio(e.cami, c.nova));
        // Parsing the string back matters for the third case, where an unquoted semicolon would
        // cut the password short.
        EXPECT_EQ(ConnectionString::parse(e.t.context.CadenaConnexio).password, c.nova);
        EXPECT_EQ(e.socis(), 2) << "reconnected at once";
        for (int i : {kAntiga, kNova, kConfirmacio}) EXPECT_TRUE(w.txtFields[static_cast<size_t>(i)]->text().isEmpty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(ContrassenyaAccess, RemovingThePassword) {
    // Three blanks count as no password and lead to the same question; they are not refused for
    // starting with a blank.
    for (const QString& nova : {QString(), QStringLiteral("   ")}) {
        Estacio e("Vella");
        frmContrassenyAccess w(e.t.context);
        e.escriu(w, "Vella", nova, nova);
        // Set before the click, because the question is asked and answered while
        // cmbContrassenya_Click runs.
        e.t.dialogs.answerMessage(msg::Yes);
        w.cmbContrassenya_Click();
        EXPECT_EQ(e.t.dialogs.messages(),
                  (std::vector<QString>{"¿Segur que vol treure la contrassenya d'acces a la base de dades?",
                                        "Contraseña cambiada"}));
        // The second button, No, is the default, so a Return pressed without reading keeps the
        // password.
        EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::YesNo | msg::Question | msg::DefaultButton2);
        EXPECT_EQ(consultaSqlite3(e.cami, kCompte), "2") << "a plain SQLite file now";
        // Empty text, not "<cap>": the setting was written, to say that there is no password.
        EXPECT_EQ(e.c2(), "");
        EXPECT_EQ(e.t.context.Parametres.ContrasenyaDades, nova) << "held as typed for the rest of the run";
        EXPECT_EQ(e.t.context.CadenaConnexio, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + e.cami);
        EXPECT_EQ(e.socis(), 2);
    }
}

TEST(ContrassenyaAccess, ARemovalNotConfirmedChangesNothing) {
    Estacio e("Vella");
    const QByteArray original = bytes(e.cami);
    frmContrassenyAccess w(e.t.context);
    e.escriu(w, "Vella", "", "");
    e.t.dialogs.answerMessage(msg::No);
    w.cmbContrassenya_Click();
    // Just the question: with No, no message about a change follows.
    EXPECT_EQ(e.t.dialogs.messages().size(), 1u);
    EXPECT_EQ(bytes(e.cami), original);
    EXPECT_EQ(e.c2(), "<cap>");
    EXPECT_EQ(e.socis(), 2);
}

TEST(ContrassenyaAccess, AFileInUseElsewhereIsLeftAlone) {
    Estacio e("Vella");
    const QByteArray original = bytes(e.cami);
    Connection altra;  // another station
    // Opened with the valid password and left idle; being open is enough for the change to be
    // refused.
    altra.open(e.t.context.CadenaConnexio);
    frmContrassenyAccess w(e.t.context);
    e.escriu(w, "Vella", "Nova", "Nova");
    w.cmbContrassenya_Click();
    EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{"Si us plau, revisi l'estat de les connexions"});
    EXPECT_EQ(bytes(e.cami), original);
    EXPECT_EQ(e.c2(), "<cap>");
    EXPECT_EQ(e.t.context.Parametres.ContrasenyaDades, "Vella");
    EXPECT_EQ(e.socis(), 2) << "the shared connection is open again";
}

TEST(ContrassenyaAccess, AFailureMidwayLeavesTheOldFileAndTheOldC2Working) {
    Estacio e("Vella");
    const QString c2Vell = CodificaContrasenya(e.t.settings, "Vella");
    // Stored by hand, since Estacio leaves C2 unset; the test can then show that the failure keeps
    // this very text.
    e.t.settings.setUserValue("Orvalda", "Dades", "C2", c2Vell);
    const QString cadena = e.t.context.CadenaConnexio;
    const QByteArray original = bytes(e.cami);
    // The new file cannot be made beside the data file.
    ASSERT_TRUE(QDir().mkpath(e.t.temp.file(".Orvalda.mdb.compactant/ocupat")));
    // The folder made above bears the working file's name and is not empty, so it can neither be
    // deleted like a leftover file nor opened as a database.
    frmContrassenyAccess w(e.t.context);
    e.escriu(w, "Vella", "Nova", "Nova");
    w.cmbContrassenya_Click();
    ASSERT_EQ(e.t.dialogs.messages().size(), 1u);
    // The engine's own number (SQLITE_CANTOPEN), its text in Catalan.
    EXPECT_TRUE(e.t.dialogs.messages()[0].startsWith("14 No es pot obrir el fitxer de dades"))
        << e.t.dialogs.messages()[0].toStdString();
    EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    EXPECT_EQ(bytes(e.cami), original);
    EXPECT_EQ(consultaSqlcipher(e.cami, "Vella", kCompte), "2");
    EXPECT_EQ(e.c2(), c2Vell);
    EXPECT_EQ(DescodificaContrasenya(e.t.settings, e.c2()), "Vella");
    EXPECT_EQ(e.t.context.Parametres.ContrasenyaDades, "Vella");
    EXPECT_EQ(e.t.context.CadenaConnexio, cadena);
    EXPECT_EQ(e.socis(), 2);
    EXPECT_EQ(w.txtFields[kNova]->text(), "Nova");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ContrassenyaAccess, APasswordThatCannotBeStoredPutsTheOldOneBack) {
    Estacio e("Vella");
    // This user's key exists, but the settings file cannot be written.
    const QString c2Vell = CodificaContrasenya(e.t.settings, "Vella");
    // A folder stands where the settings file belongs, so writing C2 fails even though the
    // password can be encoded.
    ASSERT_TRUE(QDir().mkpath(e.t.settings.userFolder() + "/Orvalda.ini"));
    frmContrassenyAccess w(e.t.context);
    e.escriu(w, "Vella", "Nova", "Nova");
    w.cmbContrassenya_Click();
    ASSERT_EQ(e.t.dialogs.messages().size(), 1u);
    EXPECT_EQ(e.t.dialogs.messages()[0],
              QString::number(error_numbers::kUnspecified) +
                  " No se ha podido guardar la contraseña en la configuración de este ordenador; la base de datos "
                  "conserva la contraseña anterior.");
    // The bytes are not compared here, unlike in the other failures: a file given its old password
    // back may be encrypted anew and differ. What counts is that the old password opens it and the
    // new one does not.
    EXPECT_EQ(consultaSqlcipher(e.cami, "Vella", kCompte), "2");
    EXPECT_EQ(consultaSqlcipher(e.cami, "Nova", kCompte), std::nullopt);
    EXPECT_EQ(e.t.context.Parametres.ContrasenyaDades, "Vella");
    EXPECT_EQ(e.socis(), 2);
}
