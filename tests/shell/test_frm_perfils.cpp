/*
 * Drives the access profiles window through its click handlers and controls, then checks the
 * messages recorded in t.dialogs, the window's Estat and the rows read back with SQL. A profile's
 * rights are a string of eleven letters, one for each combo box, and the helpers at the top read
 * those letters, set one of them or move the window to a profile. A typical test moves to a
 * profile while browsing, enters an edit, changes controls and then accepts or leaves. Messages
 * pile up in t.dialogs until cleared, so a test with several steps either clears them or counts
 * the earlier ones too.
 */
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QToolButton>

#include "forms/bloquejar_controls.h"
#include "shell/frm_perfils.h"
#include "support/sqlite_cli.h"
#include "usuaris_fixture.h"

using namespace orvalda;
using orvalda::test::UsuarisTest;

namespace {

using PerfilsTest = UsuarisTest;

// Joins the boxes in index order, with "_" for a box that has nothing selected. A stored string of
// nine letters such as CURT's therefore reads "EEELLDDDD__", which keeps a missing letter apart
// from a stored D.
QString lletres(const frmPerfils& f) {
    QString s;
    for (const QComboBox* box : f.comboboxFields) s += box->currentIndex() < 0 ? QStringLiteral("_") : box->currentText();
    return s;
}

// Positions count from 1, as in the rights string, while the array counts from 0: position 9 sets
// comboboxFields[8]. Callers must pass 1 to 11. The boxes are not editable, so a text outside D, L
// and E would leave the selection as it was.
void posaLletra(frmPerfils& f, int posicio, const QString& lletra) {
    f.comboboxFields[static_cast<size_t>(posicio - 1)]->setCurrentText(lletra);
}

// Moves the window to the profile with that code.
void vesA(frmPerfils& f, const QString& codi) {
    // Starting from the first row makes the result independent of where the window stood.
    f.Primero_Click();
    // The limit of ten steps ends the loop when the code is not among the rows; the assertion
    // below then reports it. That assertion returns from this helper alone, and the calling test
    // runs on.
    for (int i = 0; i < 10 && f.txtFields[0]->text() != codi; ++i) f.Siguiente_Click();
    ASSERT_EQ(f.txtFields[0]->text(), codi);
}

}  // namespace

TEST_F(PerfilsTest, OpensOnTheFirstProfileWithItsLettersBoxesAndToolbar) {
    frmPerfils f(t.context);
    EXPECT_EQ(f.windowTitle(), "Perfils d'acces");
    EXPECT_EQ(f.txtFields[0]->text(), "ADMIN");
    EXPECT_TRUE(f.txtFields[0]->font().bold());
    // isVisibleTo asks about the field as if the window were shown, so the check does not depend
    // on the window being on screen.
    EXPECT_FALSE(f.txtFields[2]->isVisibleTo(&f));
    EXPECT_EQ(f.fraPrivilegis->title(), "Privilegis");
    EXPECT_EQ(lletres(f), "EEEEEEEEEEE");
    for (const QComboBox* box : f.comboboxFields) {
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(QStringList({box->itemText(0), box->itemText(1), box->itemText(2)}), QStringList({"D", "L", "E"}));
        EXPECT_FALSE(box->isEditable());
        // Boxes are locked while browsing; the test for a new profile finds the first one unlocked
        // after Altas_Click.
        EXPECT_TRUE(ControlBloquejat(*box));
    }
    EXPECT_EQ(f.AnuncTB->boto("Aceptar")->toolTip(), "Gravar");
    EXPECT_EQ(f.AnuncTB->boto("Ultimo")->toolTip(), "Darrerr");
    EXPECT_EQ(f.AnuncTB->boto("Llista"), nullptr);
    EXPECT_EQ(f.AnuncTB->boto("Cercar"), nullptr);

    // The boxes stand in three columns, each label beside its box, and the tab
    // order runs down each column in turn.
    auto* graella = qobject_cast<QGridLayout*>(f.fraPrivilegis->layout());
    // Each entry holds the position in the rights string, the caption, and the grid row and column
    // of the label; the box is expected one column further right. Position 11 stands at row 3,
    // column 0, under position 3, so place on screen and place in the string differ.
    const std::tuple<int, const char*, int, int> llocs[] = {
        {1, "Abonats:", 0, 0},    {2, "Cobraments:", 1, 0}, {3, "Facturació:", 2, 0}, {4, "Usuaris:", 1, 2},
        {5, "Perfils:", 2, 2},    {6, "Taules auxiliars:", 0, 2}, {7, "Llistes:", 3, 2}, {8, "Impressions:", 0, 4},
        {9, "Parametres:", 1, 4}, {10, "Informes:", 2, 4},   {11, "Assign. tíquets:", 3, 0}};
    for (const auto& [posicio, caption, fila, columna] : llocs) {
        const size_t i = static_cast<size_t>(posicio - 1);
        EXPECT_EQ(f.lblLabels[i]->text(), QString::fromUtf8(caption));
        int r, c, rs, cs;
        graella->getItemPosition(graella->indexOf(f.lblLabels[i]), &r, &c, &rs, &cs);
        EXPECT_EQ(std::pair(r, c), std::pair(fila, columna)) << caption;
        graella->getItemPosition(graella->indexOf(f.comboboxFields[i]), &r, &c, &rs, &cs);
        EXPECT_EQ(std::pair(r, c), std::pair(fila, columna + 1)) << caption;
    }
    QList<int> ordre;
    // The focus chain is circular, so the walk stops when it is back at the start or when eleven
    // boxes have been found. Widgets that are not rights boxes are passed over.
    for (QWidget* w = f.txtFields[1]->nextInFocusChain(); w != f.txtFields[1] && ordre.size() < 11; w = w->nextInFocusChain())
        for (size_t i = 0; i < f.comboboxFields.size(); ++i)
            if (w == f.comboboxFields[i]) ordre << static_cast<int>(i) + 1;
    // Down the first column come 1, 2, 3, 11, down the second 6, 4, 5, 7, and down the third 8, 9,
    // 10.
    EXPECT_EQ(ordre, QList<int>({1, 2, 3, 11, 6, 4, 5, 7, 8, 9, 10}));
    EXPECT_EQ(f.txtFields[0]->nextInFocusChain(), f.txtFields[1]);
}

TEST_F(PerfilsTest, BoxesShowTheStoredLettersAndEmptyWhereTheStringIsShort) {
    frmPerfils f(t.context);
    // Covers a full string, an empty one and one of nine letters; the window must open all of them
    // without inventing letters for the missing places.
    const std::pair<const char*, const char*> casos[] = {
        {"ADMIN", "EEEEEEEEEEE"}, {"BUIT", "___________"}, {"CAIXA", "LLDEEDDDDLE"}, {"CURT", "EEELLDDDD__"}};
    for (const auto& [codi, esperat] : casos) {
        vesA(f, codi);
        EXPECT_EQ(lletres(f), esperat) << codi;
    }
}

TEST_F(PerfilsTest, ANewProfileStartsWithNoAccessAndIsStoredInCapitals) {
    frmPerfils f(t.context);
    f.Altas_Click();
    EXPECT_EQ(f.Estat, estat::Afegint);
    EXPECT_EQ(lletres(f), "DDDDDDDDDDD");
    EXPECT_FALSE(ControlBloquejat(*f.comboboxFields[0]));
    f.txtFields[0]->setText("taquilla");
    f.Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(valor("SELECT Accessos FROM Perfils WHERE CodiPerfil = 'TAQUILLA'").toString(), "DDDDDDDDDDD");
    // The code is read back and compared here as text, so the check on capitals does not rest on
    // how the WHERE clause compares letters.
    EXPECT_EQ(valor("SELECT CodiPerfil FROM Perfils WHERE CodiPerfil = 'TAQUILLA'").toString(), "TAQUILLA");
    EXPECT_TRUE(valor("SELECT DescripcioPerfil FROM Perfils WHERE CodiPerfil = 'TAQUILLA'").isNull())
        << "a description may be empty";

    // Accepting without a code must leave the window adding, with the letters already chosen. E at
    // position 1 and L at position 11 survive the refusal and are stored as "EDDDDDDDDDL".
    f.Altas_Click();
    posaLletra(f, 1, "E");
    posaLletra(f, 11, "L");
    f.Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Ha de asignar un Código de Perfil"}));
    EXPECT_EQ(darrer().icon(), msg::Critical);
    EXPECT_EQ(f.Estat, estat::Afegint) << "the user corrects and accepts again";
    f.txtFields[0]->setText("Oficina");
    f.txtFields[1]->setText("Personal d'oficina");
    f.Aceptar_Click();
    EXPECT_EQ(valor("SELECT Accessos FROM Perfils WHERE CodiPerfil = 'OFICINA'").toString(), "EDDDDDDDDDL");
}

TEST_F(PerfilsTest, TheAdminProfileIsRefusedOnceForEveryBoxWithoutE) {
    frmPerfils f(t.context);
    // The window opens on ADMIN, so no move is needed before the edit.
    f.Modificaciones_Click();
    posaLletra(f, 2, "L");
    posaLletra(f, 9, "L");
    f.Aceptar_Click();
    // One message for each offending box, in position order: 2 is 'Cobraments:' and 9 is
    // 'Parametres:'.
    EXPECT_EQ(t.dialogs.messages(),
              std::vector<QString>({"El perfil ADMIN sólamente puede tener privilegios de Escritura\r\n"
                                    "Cambie la asignación de 'Cobraments:'",
                                    "El perfil ADMIN sólamente puede tener privilegios de Escritura\r\n"
                                    "Cambie la asignación de 'Parametres:'"}));
    for (const auto& call : t.dialogs.calls()) EXPECT_EQ(call.style, msg::OKOnly | msg::Critical);
    EXPECT_EQ(f.Estat, estat::Modificant);
    EXPECT_EQ(valor("SELECT Accessos FROM Perfils WHERE CodiPerfil = 'ADMIN'").toString(), "EEEEEEEEEEE");

    // A new profile typed as admin in small letters falls under the same rules.
    f.Salida_Click();
    t.dialogs.clear();
    f.Altas_Click();
    f.txtFields[0]->setText("admin");
    f.Aceptar_Click();
    EXPECT_EQ(f.txtFields[0]->text(), "ADMIN");
    // A new profile starts with D in all eleven boxes, so each one is refused and the last
    // message, at index 10, names position 11.
    EXPECT_EQ(t.dialogs.messages().size(), 11u);
    EXPECT_TRUE(t.dialogs.messages()[10].endsWith("'Assign. tíquets:'"));
}

TEST_F(PerfilsTest, AShortRightsStringIsCompletedWithNoAccessWhenAccepted) {
    frmPerfils f(t.context);
    vesA(f, "CURT");
    f.Modificaciones_Click();
    // Accepted untouched: the nine stored letters stay and the two empty boxes are written as D.
    f.Aceptar_Click();
    EXPECT_EQ(valor("SELECT Accessos FROM Perfils WHERE CodiPerfil = 'CURT'").toString(), "EEELLDDDDDD");
    vesA(f, "BUIT");
    f.Modificaciones_Click();
    // The other ten boxes are still empty. Were they skipped when the string is put together, the
    // L would land in position 1 instead of 3.
    posaLletra(f, 3, "L");
    f.Aceptar_Click();
    EXPECT_EQ(valor("SELECT Accessos FROM Perfils WHERE CodiPerfil = 'BUIT'").toString(), "DDLDDDDDDDD")
        << "every position keeps its place";
}

TEST_F(PerfilsTest, AProfileCodeChangesOnlyWhenNoUserDependsOnIt) {
    frmPerfils f(t.context);
    struct Cas {
        const char* codi;
        const char* nou;
        const char* missatge;  // "" when the change is accepted
    };
    // ADMIN is refused for its code and CAIXA for its users, while CURT has none. Its new code is
    // typed in small letters and must end up as ANTIC.
    const Cas casos[] = {
        {"ADMIN", "ADMINS", "No se puede cambiar el código del perfil ADMIN"},
        {"CAIXA", "CAIXERS", "No es pot canviar el codi del perfil perquè té usuaris associats"},
        {"CURT", "antic", ""},
    };
    for (const Cas& cas : casos) {
        t.dialogs.clear();
        vesA(f, cas.codi);
        f.Modificaciones_Click();
        f.txtFields[0]->setText(cas.nou);
        f.Aceptar_Click();
        if (*cas.missatge) {
            EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({QString::fromUtf8(cas.missatge)})) << cas.codi;
            EXPECT_EQ(f.Estat, estat::Modificant);
            // A refusal leaves the window modifying, so the edit has to be left before the next
            // case can move to another profile.
            f.Salida_Click();
        } else {
            EXPECT_TRUE(t.dialogs.messages().empty()) << cas.codi;
            EXPECT_EQ(f.Estat, estat::Navegant);
        }
    }
    EXPECT_EQ(valor("SELECT group_concat(CodiPerfil, ',') FROM (SELECT CodiPerfil FROM Perfils ORDER BY 1)").toString(),
              "ADMIN,ANTIC,BUIT,CAIXA");
    // A user whose profile code no longer existed would drop out of the join and lower the count.
    EXPECT_EQ(valor("SELECT count(*) FROM Usuaris u JOIN Perfils p ON p.CodiPerfil = u.Perfil").toLong(), 2)
        << "every user still has a profile";
}

TEST_F(PerfilsTest, DeleteRefusesAdminAndProfilesWithUsersAndConfirmsTheRest) {
    frmPerfils f(t.context);
    f.Borrar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"No se puede borrar el perfil ADMIN"}));
    EXPECT_EQ(darrer().style, msg::OKOnly | msg::Critical);

    t.dialogs.clear();
    vesA(f, "CAIXA");
    f.Borrar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"No es pot borrar el perfil perqué té usuaris associats"}));
    EXPECT_EQ(darrer().icon(), msg::Critical);

    t.dialogs.clear();
    vesA(f, "CURT");
    // The reply is set before the click, because the question is asked and answered while
    // Borrar_Click runs.
    t.dialogs.answerMessage(msg::No);
    f.Borrar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Està segur de voler esborrar aquest registre?"}));
    EXPECT_EQ(f.txtFields[0]->text(), "CURT");
    t.dialogs.answerMessage(msg::Yes);
    f.Borrar_Click();
    // One of the four profiles is gone, and the window shows the first row again.
    EXPECT_EQ(compta("Perfils"), 3);
    EXPECT_EQ(f.txtFields[0]->text(), "ADMIN");
    EXPECT_EQ(lletres(f), "EEEEEEEEEEE");
}

TEST_F(PerfilsTest, CancellingAModificationKeepsTheStoredLetters) {
    frmPerfils f(t.context);
    vesA(f, "CAIXA");
    f.Modificaciones_Click();
    posaLletra(f, 1, "E");
    f.txtFields[1]->setText("Altres");
    f.Salida_Click();
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(f.txtFields[0]->text(), "ADMIN") << "re-read from the first row";
    // Leaving the edit went back to the first row, so the test returns to CAIXA to see what is
    // stored there.
    vesA(f, "CAIXA");
    EXPECT_EQ(lletres(f), "LLDEEDDDDLE");
    EXPECT_EQ(f.txtFields[1]->text(), "Caixers");
}

TEST_F(PerfilsTest, AUserWithoutWriteAccessToProfilesOnlyBrowses) {
    // Position 5 is 'Perfils:'. It holds L and the others E, so the disabled buttons follow from
    // that letter alone.
    t.context.AccessosUsuari = "EEEELEEEEEE";
    frmPerfils f(t.context);
    for (const char* boto : {"Altas", "Modificaciones", "Borrar", "Aceptar"}) EXPECT_FALSE(BotoActiu(f, boto)) << boto;
    for (const char* boto : {"Primero", "Previo", "Siguiente", "Ultimo", "Salida"}) EXPECT_TRUE(BotoActiu(f, boto)) << boto;
    EXPECT_TRUE(f.txtFields[0]->isReadOnly());
    EXPECT_TRUE(ControlBloquejat(*f.comboboxFields[4]));
    f.Siguiente_Click();
    EXPECT_EQ(f.txtFields[0]->text(), "BUIT");
}

// Another station holds the data file while the profile check reads it: the
// engine's error is shown, the window browses the profile as it was read and,
// the file free again, the same change is stored.
TEST_F(PerfilsTest, TheCodeCheckUnderAFileLockedElsewhereShowsTheErrorAndTheWindowGoesOn) {
    frmPerfils f(t.context);
    t.shortBusyWait();
    vesA(f, "CURT");
    f.Modificaciones_Click();
    f.txtFields[0]->setText("CURTA");
    {
        // Taken after the move and the start of the edit, since the holder keeps others from
        // reading the file. It lasts until the end of this block, and the second attempt runs once
        // it is gone.
        test::ShellLockHolder altra(t.context.Connexio.dataFile(), test::ShellLockHolder::Lock::Exclusive);
        f.AnuncTB_ButtonClick("Aceptar");
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"5 La base de dades està bloquejada per una altra estació"});
        EXPECT_EQ(f.Estat, estat::Navegant);
        // The typed code is dropped, and the two missing letters still show as empty: a failed
        // save completes nothing.
        EXPECT_EQ(f.txtFields[0]->text(), "CURT");
        EXPECT_EQ(lletres(f), "EEELLDDDD__");
    }
    f.Modificaciones_Click();
    f.txtFields[0]->setText("CURTA");
    f.Aceptar_Click();
    // Still the one message from the locked attempt, so the second save raised none.
    EXPECT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_EQ(valor("SELECT count(*) FROM Perfils WHERE CodiPerfil = 'CURTA'").toLong(), 1);
}

// The users table gone under the window: both checks that read it show the
// engine's error, and the window stays on the profile, read again.
TEST_F(PerfilsTest, ChecksThatCannotReadTheUsersShowWhyAndTheWindowStaysOnTheProfile) {
    frmPerfils f(t.context);
    vesA(f, "CURT");
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    // The new description tells a row read again from one the window merely kept in memory.
    altra.execute("UPDATE Perfils SET DescripcioPerfil = 'Perfil revisat' WHERE CodiPerfil = 'CURT'");
    altra.execute("DROP TABLE Usuaris");

    f.Modificaciones_Click();
    f.txtFields[0]->setText("CURTA");
    f.AnuncTB_ButtonClick("Aceptar");
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"1 No existeix la taula Usuaris"});
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(f.txtFields[0]->text(), "CURT");
    EXPECT_EQ(f.txtFields[1]->text(), "Perfil revisat") << "the same row, read again";

    f.AnuncTB_ButtonClick("Borrar");
    // The first message was not cleared, so the second follows it. No confirmation is asked when
    // the check fails, and the four profiles remain.
    EXPECT_EQ(t.dialogs.messages(), (std::vector<QString>{"1 No existeix la taula Usuaris", "1 No existeix la taula Usuaris"}));
    EXPECT_EQ(f.txtFields[0]->text(), "CURT");
    EXPECT_EQ(compta("Perfils"), 4);
}

// Another station changed the profile's letters while this one edited its
// description: the refusal is shown, the description typed stays and the
// letters show the other station's; saving again keeps both.
TEST_F(PerfilsTest, ASaveRefusedForAProfileChangedElsewhereKeepsTheEditAndTheOtherStationsLetters) {
    // The rows are found by every column read where the table has no key.
    Connection& db = t.context.Connexio;
    // Rebuilt before the window opens, so that the window reads the table without a key. A change
    // to Accessos alone is then enough for the save to miss the row it had read.
    db.execute("DROP TABLE Perfils");
    db.execute("CREATE TABLE Perfils (CodiPerfil Text (20) COLLATE NOCASE, DescripcioPerfil Text (50) COLLATE NOCASE, "
               "Accessos Text (20) COLLATE NOCASE)");
    db.execute("INSERT INTO Perfils VALUES ('ADMIN', 'Administradors', 'EEEEEEEEEEE')");
    db.execute("INSERT INTO Perfils VALUES ('CAIXA', 'Caixers', 'LLDEEDDDDLE')");
    frmPerfils f(t.context);
    vesA(f, "CAIXA");
    f.Modificaciones_Click();
    f.txtFields[1]->setText("Caixers del matí");
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    // Differs from the letters the window read in position 11 alone, E against L.
    altra.execute("UPDATE Perfils SET Accessos = 'LLDEEDDDDLL' WHERE CodiPerfil = 'CAIXA'");

    f.Aceptar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith(QString::number(error_numbers::kRowChangedElsewhere) + " "));
    EXPECT_EQ(f.Estat, estat::Modificant);
    EXPECT_EQ(f.txtFields[1]->text(), "Caixers del matí");
    EXPECT_EQ(lletres(f), "LLDEEDDDDLL");

    // The refusal brought in the other station's values, so this second save finds the row and
    // stores the typed description beside the new letters.
    f.Aceptar_Click();
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(valor("SELECT DescripcioPerfil || ' ' || Accessos FROM Perfils WHERE CodiPerfil = 'CAIXA'").toString(),
              "Caixers del matí LLDEEDDDDLL");
}
