// The backup window as a user drives it: what it shows at load, the file
// choices, a backup and a restore on real data files (plain and keyed), bad
// archives written by the independent peer, and another station holding the
// file. Every message is answered by the scripted dialog port and checked
// word for word.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

#include "archive/archive_result.h"
#include "data/lock_file.h"
#include "net/copia_seguretat.h"
#include "net/frm_backup.h"
#include "platform/replacing_file.h"
#include "platform/user_paths.h"
#include "support/station_process.h"
#include "backup_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// The warning expected when another station already has the data file open. It is compared word
// for word, so any change of the text in the window must be made here too.
const QString kConnexions = QStringLiteral("Si us plau, revisi l'estat de les connexions");

// Builds a new window on the test's shared context. The window reads the clock and `RutaBackup`
// while it is constructed, so set both before the call. Passing false shows the mail button.
std::unique_ptr<frmBackup> obre(TestContext& t, bool amagarButoMail = true) {
    return std::make_unique<frmBackup>(t.context, amagarButoMail);
}

// Reads a label by its index. In these tests 2, 3 and 5 hold the name, folder and date of the
// backup to make, and 8, 9 and 11 the name, folder and creation date of the archive chosen for a
// restore.
QString text(const frmBackup& f, int index) { return f.lblFields[index]->text(); }

}  // namespace

TEST_F(BackupTest, OpensOnTodaysNameAndDateWithTheBackupFolder) {
    prepara();
    // The slash is added because the window shows its folders with one at the end.
    const QString home = user_paths::homeFolder() + "/";
    const QString sense = copies.chopped(1);  // an existing folder typed without its "/"
    // `carpeta` is what the window shows and `rutaDespres` what the context holds afterwards. They
    // differ when the folder is missing or unset: the window falls back to the home folder but
    // leaves the setting as it was. The name is CS, then day, month and two-digit year, so 31
    // December 2026 gives CS311226.VKZ.
    struct Case {
        QDate avui;
        QString ruta, nom, data, carpeta, rutaDespres;
    } cases[] = {
        {QDate(2026, 12, 31), sense, "CS311226.VKZ", "31/12/2026", copies, copies},
        {QDate(2027, 3, 5), copies, "CS050327.VKZ", "05/03/2027", copies, copies},
        {QDate(2027, 3, 5), t.temp.file("no-hi-es"), "CS050327.VKZ", "05/03/2027", home, t.temp.file("no-hi-es")},
        {QDate(2027, 3, 5), "", "CS050327.VKZ", "05/03/2027", home, ""},  // the "/cs" start reads no folder
    };
    for (const Case& c : cases) {
        t.clock.set(QDateTime(c.avui, QTime(9, 30)));
        t.context.RutaBackup = c.ruta;
        // The window is destroyed at the end of each pass, which lets the next one take sole use
        // of the data file again.
        auto f = obre(t);
        EXPECT_EQ(text(*f, 2), c.nom);
        EXPECT_EQ(text(*f, 5), c.data);
        EXPECT_EQ(text(*f, 3), c.carpeta) << c.ruta.toStdString();
        EXPECT_EQ(t.context.RutaBackup, c.rutaDespres);
        EXPECT_TRUE(f->usExclusiu());
    }
    // Falling back to the home folder is silent: none of the four openings shows a message.
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(BackupTest, ShowsItsTextsLevelsAndOneActionButtonPerTab) {
    prepara();
    auto f = obre(t, false);
    EXPECT_EQ(f->windowTitle(), "Còpies de seguretat");
    EXPECT_EQ(f->SSTab1->tabText(0), "Copiar");
    EXPECT_EQ(f->SSTab1->tabText(1), "Restaurar");
    EXPECT_EQ(f->SSTab1->currentIndex(), 0);
    // The labels whose text is fixed, by index. The labels left out show values, which other tests
    // check.
    const std::pair<int, QString> fixos[] = {
        {0, "Arxiu"}, {1, "Destí"}, {4, "Data"}, {12, "Compressió"},
        {14, "Nivell de Compressió. 0 = cap, 1 = ràpid però poca compressió, 9 = lent pero màxima compressió, -1 = "
             "nivell de compressió per defecte."},
        {6, "Arxiu"}, {7, "Origen"}, {10, "Creació"},
    };
    for (const auto& [index, expected] : fixos) EXPECT_EQ(text(*f, index), expected) << index;
    EXPECT_EQ(f->Gravar->toolTip(), "Generar còpia");
    EXPECT_EQ(f->Recuperar->toolTip(), "Recuperar còpia");
    EXPECT_EQ(f->EnviarMail->toolTip(), "Enviar còpia per mail a Quimbra");
    EXPECT_EQ(f->Sortir->toolTip(), "Sortir");
    for (QPushButton* b : {f->Gravar, f->Recuperar, f->EnviarMail, f->Sortir}) EXPECT_TRUE(b->text().isEmpty());

    // The order matters as well as the content, since the list is compared whole. The window
    // starts on 9, not on the -1 that heads the list.
    QStringList nivells;
    for (int i = 0; i < f->Nivell->count(); ++i) nivells << f->Nivell->itemText(i);
    EXPECT_EQ(nivells, QStringList({"-1", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(f->Nivell->currentText(), "9");

    // Gravar and Recuperar take turns in one place; the others stay.
    for (int tab : {0, 1, 0}) {
        // The window is never shown here, so `isVisible` would be false for every button.
        // `isHidden` tells whether a button itself was hidden. The way back to tab 0 checks that
        // the swap can be undone.
        f->SSTab1->setCurrentIndex(tab);
        EXPECT_EQ(f->Gravar->isHidden(), tab == 1);
        EXPECT_EQ(f->Recuperar->isHidden(), tab == 0);
        EXPECT_FALSE(f->EnviarMail->isHidden());
        EXPECT_FALSE(f->Sortir->isHidden());
    }
    // Both callers hide the mail button.
    EXPECT_TRUE(obre(t, true)->EnviarMail->isHidden());
}

// One full round for each password: back up, let the peer check the archive, change the data file,
// restore, and find the first content again. The second password holds quotes, a space and a
// semicolon, characters that have a meaning of their own in a connection string.
TEST_F(BackupTest, BacksUpAndRestoresPlainAndKeyedFiles) {
    for (const QString password : {"", "Clau 'secreta';"}) {
        SCOPED_TRACE(password.toStdString());
        prepara(password);
        // Kept for the end of the round: the restored data file must have the permissions it had
        // before.
        const QFile::Permissions mode = QFile::permissions(dades);
        {
            // The block destroys this window before the data file is changed below and a second
            // window is opened on it.
            auto f = obre(t);
            f->Nivell->setCurrentText("1");
            f->Gravar_Click();
            EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{frmBackup::kCopiaFeta});
            EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Information);
            EXPECT_EQ(f->result(), QDialog::Accepted);
            EXPECT_EQ(f->resultat(), 0);
        }
        // By the naming pattern this is the archive of 17 December 2026.
        const QString arxiu = copies + "CS171226.VKZ";
        EXPECT_EQ(t.context.RutaBackup, copies);
        // The peer reads the archive back into the very bytes of the data file.
        ASSERT_EQ(vkzPeer({"read", arxiu, t.temp.file("llegit.mdb")}), 0);
        EXPECT_EQ(readFile(t.temp.file("llegit.mdb")), readFile(dades));

        // Without this change a restore that did nothing would pass too. The mark goes from
        // "abans" to "despres", and only the archive can bring "abans" back.
        canviaMarca("despres");
        // What a restore that was killed left beside the data file.
        const QString temporal = carpetaDades + "/.orvalda-00000000000000ee.tmp";
        // Both leftovers must be gone after the restore and named in a single message, one to a
        // line, ahead of the success message.
        for (const QString& resta : {FitxerRecuperacio(dades), temporal}) {
            QFile f(resta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("a mig");
        }
        // Drops the messages of the backup, so the list compared below starts with the opening of
        // the second window.
        t.dialogs.clear();
        {
            auto f = obre(t);
            // Answers are queued before the call that uses them. Index 1 is the choice of an
            // archive to restore, index 0 that of a backup's destination.
            t.dialogs.answerFile(arxiu);
            f->cmdSeleccio_Click(1);
            EXPECT_EQ(text(*f, 8), "CS171226.VKZ");
            EXPECT_EQ(text(*f, 9), copies);
            EXPECT_FALSE(text(*f, 11).isEmpty());
            f->SSTab1->setCurrentIndex(1);
            f->Recuperar_Click();
            EXPECT_EQ(t.dialogs.messages(),
                      std::vector<QString>({kRestaRecuperacioEsborrada.arg(FitxerRecuperacio(dades)) + "\n" +
                                                kTemporalAbandonatEsborrat.arg(temporal),
                                            frmBackup::kCopiaRecuperada}));
            EXPECT_EQ(f->result(), QDialog::Accepted);
        }
        EXPECT_EQ(marca(dades), "abans");
        // A separate reader opens the restored file with the same password, so the check does not
        // rest on the program's own connection code.
        EXPECT_EQ(consultaSqlcipher(dades, contrasenya, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(QFile::permissions(dades), mode);
        // The exact list proves that the two planted leftovers are gone and that the restore left
        // no file of its own.
        EXPECT_EQ(entriesOf(carpetaDades), QStringList({"Orvalda.mdb", "Orvalda.mdb.lock"}));
        t.dialogs.clear();
    }
}

TEST_F(BackupTest, FileChoicesAreShownExactlyAsChosen) {
    prepara();
    auto f = obre(t);
    const QString diari = t.temp.file("Diari/");
    QDir().mkpath(diari);

    // The mixed case of the extension would show up any change the window made to the chosen name.
    t.dialogs.answerFile(diari + "dilluns.Vkz");
    f->cmdSeleccio_Click(0);
    const DialogCall& desa = t.dialogs.calls().back();
    EXPECT_EQ(desa.kind, DialogCall::SaveFile);
    EXPECT_EQ(desa.folder, copies + "CS171226.VKZ");  // where backups go, with today's name
    EXPECT_EQ(desa.filter, "Arxius VKZ (*.vkz *.VKZ);;Tots els arxius (*)");
    EXPECT_EQ(text(*f, 2), "dilluns.Vkz");
    EXPECT_EQ(text(*f, 3), diari);

    t.dialogs.answerFile("");  // cancelled
    f->cmdSeleccio_Click(0);
    // A cancelled dialog keeps the earlier choice rather than going back to the proposed name.
    EXPECT_EQ(text(*f, 2), "dilluns.Vkz");
    EXPECT_EQ(text(*f, 3), diari);

    f->Gravar_Click();
    EXPECT_TRUE(QFileInfo(diari + "dilluns.Vkz").isFile());
    // This holds only on a file system that tells upper from lower case, as the two names would
    // otherwise be the same file.
    EXPECT_FALSE(QFileInfo::exists(diari + "DILLUNS.VKZ"));
    // A backup that succeeds makes its folder the remembered one. A refused backup leaves the
    // setting alone, as the next test checks.
    EXPECT_EQ(t.context.RutaBackup, diari);

    // A name typed in the open dialog that is no file changes nothing.
    auto g = obre(t);
    // Clearing after the window is opened leaves only what the file choice itself says.
    t.dialogs.clear();
    t.dialogs.answerFile(diari + "no-hi-es.vkz");
    g->cmdSeleccio_Click(1);
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{frmBackup::kArxiuNoExistent});
    EXPECT_EQ(text(*g, 8), "");
}

TEST_F(BackupTest, ABackupIsRefusedWithoutANameAFolderOrOnTheDataFile) {
    prepara();
    const QByteArray original = readFile(dades);
    struct Case {
        QString nom, carpeta, missatge;
    } cases[] = {
        {"  ", copies, frmBackup::kNomNoValid},
        {"CS.VKZ", t.temp.file("no-hi-es/"), frmBackup::kDirectoriNoValid},
        {"CS.VKZ", "", frmBackup::kDirectoriNoValid},
        {"Orvalda.mdb", carpetaDades + "/", frmBackup::kDestiEsLaBase},
        {"Orvalda.mdb", carpetaDades + "/./", frmBackup::kDestiEsLaBase},  // the same file by another path
    };
    for (const Case& c : cases) {
        auto f = obre(t);
        t.dialogs.clear();
        // The labels are set directly, without the file dialog, because `Gravar_Click` takes its
        // destination from them.
        f->lblFields[2]->setText(c.nom);
        f->lblFields[3]->setText(c.carpeta);
        f->Gravar_Click();
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{c.missatge}) << c.nom.toStdString();
        EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
        EXPECT_NE(f->result(), QDialog::Accepted);
        EXPECT_EQ(t.context.RutaBackup, copies);
    }
    // Checked after all the rows, two of which name the data file itself as the destination.
    EXPECT_EQ(readFile(dades), original);

    // An archive of that name already there is replaced without a question.
    writeFile(copies + "CS171226.VKZ", "una còpia antiga");
    auto f = obre(t);
    t.dialogs.clear();
    // The old file is not an archive at all, so the peer can read this one back only if the new
    // backup fully took its place.
    f->Gravar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{frmBackup::kCopiaFeta});
    ASSERT_EQ(vkzPeer({"read", copies + "CS171226.VKZ", t.temp.file("llegit.mdb")}), 0);
    EXPECT_EQ(readFile(t.temp.file("llegit.mdb")), original);
}

// Each archive fails at a different point, and the message tells which. After every refusal the
// data file must be the same byte for byte, with nothing left beside it.
TEST_F(BackupTest, ABadArchiveLeavesTheDataFileUntouched) {
    prepara("Clau");
    const QString fonts = t.temp.file("fonts/");
    QDir().mkpath(fonts);
    writeFile(t.temp.file("fonts/text.txt"), "Això no és una base de dades.\r\n");
    creaFitxerDades(fonts + "altra.mdb", "Una altra", "altra");
    creaFitxerDades(fonts + "plana.mdb", "", "plana");
    creaFitxerDades(fonts + "truncada.mdb", "Clau", "truncada");
    // Half of a file with the right password still opens, so this one gets past the password and
    // is reported as damaged (`kMalmesa`), not as unopenable.
    QFile::resize(fonts + "truncada.mdb", QFileInfo(fonts + "truncada.mdb").size() / 2);
    Connection::createFile(fonts + "aliena.mdb", "Clau");  // the right password, another program's file
    {
        // The block ends the connection before the file is archived. The only table made here is
        // `Notes`, so the right password alone is not enough for a restore.
        Connection c;
        c.open(FormaCadenaConnexio(fonts + "aliena.mdb", "Clau"));
        c.execute("CREATE TABLE Notes (Text Text (50))");
    }
    // The level and the last argument are the same for all five, so only their content sets these
    // archives apart.
    for (const char* font : {"text.txt", "altra.mdb", "plana.mdb", "truncada.mdb", "aliena.mdb"})
        ASSERT_EQ(vkzPeer({"write", copies + font + QString(".VKZ"), fonts + font, "6", "Orvalda.mdb"}), 0) << font;
    // An archive cut short, and an empty one.
    ASSERT_TRUE(QFile::copy(copies + "plana.mdb.VKZ", copies + "tallat.VKZ"));
    // The start of the archive stays intact, so the fault appears only while it is being unpacked,
    // as a data error.
    QFile::resize(copies + "tallat.VKZ", QFileInfo(copies + "tallat.VKZ").size() - 100);
    writeFile(copies + "buit.VKZ", "");
    // A bare data file, not an archive. The upper-case extension checks that it is still
    // recognised and gets its own message.
    ASSERT_TRUE(QFile::copy(dades, copies + "Orvalda.MDB"));

    const QString fallada = archive_result::MissatgeFallada("descomprimir", archive_result::DataError);
    struct Case {
        QString arxiu;
        std::vector<QString> missatges;
    } cases[] = {
        {"text.txt.VKZ", {frmBackup::kNoObre}},
        {"altra.mdb.VKZ", {frmBackup::kNoObre}},
        {"plana.mdb.VKZ", {frmBackup::kNoObre}},
        {"aliena.mdb.VKZ", {frmBackup::kNoObre}},
        {"truncada.mdb.VKZ", {frmBackup::kMalmesa}},
        {"tallat.VKZ", {fallada}},
        // The class's own warning; it removes the empty archive.
        {"buit.VKZ", {"Atenció: arxiu de 0 bytes. Ha sigut esborrat per seguretat."}},
        {"Orvalda.MDB", {frmBackup::kEsUnaBase}},
    };
    const QByteArray original = readFile(dades);
    // One window serves all the rows, so each row also proves that the refusal before it left the
    // window usable.
    auto f = obre(t);
    f->SSTab1->setCurrentIndex(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arxiu.toStdString());
        t.dialogs.clear();
        t.dialogs.answerFile(copies + c.arxiu);
        f->cmdSeleccio_Click(1);
        ASSERT_EQ(text(*f, 8), c.arxiu);
        f->Recuperar_Click();
        EXPECT_EQ(t.dialogs.messages(), c.missatges);
        for (const DialogCall& call : t.dialogs.calls()) {
            // The calls also include the file dialog, so the icon is checked on messages alone.
            if (call.kind == DialogCall::Message) {
                EXPECT_EQ(call.icon(), msg::Critical);
            }
        }
        EXPECT_EQ(readFile(dades), original);
        EXPECT_EQ(entriesOf(carpetaDades), QStringList({"Orvalda.mdb", "Orvalda.mdb.lock"}));
        // A failed restore clears the chosen archive. The user has to choose again, which the last
        // lines of the test confirm.
        for (int index : {8, 9, 11}) EXPECT_EQ(text(*f, index), "") << index;
        EXPECT_NE(f->result(), QDialog::Accepted);
        EXPECT_TRUE(f->Recuperar->isEnabled());
    }
    EXPECT_FALSE(QFileInfo::exists(copies + "buit.VKZ"));
    EXPECT_EQ(marca(dades), "abans");

    // With nothing chosen any more, a second try asks for an archive.
    t.dialogs.clear();
    f->Recuperar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{frmBackup::kArxiuNoExistent});
}

TEST_F(BackupTest, WithAnotherStationConnectedOnlyExitAndTheFileChoicesWork) {
    prepara("Clau");
    const QByteArray original = readFile(dades);
    // A separate process holds the file, as another station would.
    StationProcess altra(STATION_DRIVER_PATH);
    ASSERT_EQ(altra.command("open " + t.context.CadenaConnexio), "ok");

    auto f = obre(t, false);
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{kConnexions});
    EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
    EXPECT_FALSE(f->usExclusiu());
    for (QPushButton* b : {f->Gravar, f->Recuperar, f->EnviarMail}) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QPushButton* b : {f->cmdSeleccio[0], f->cmdSeleccio[1], f->Sortir}) EXPECT_TRUE(b->isEnabled());

    // Choosing a file needs no access to the data file, so it works without sole use.
    t.dialogs.answerFile(copies + "dimarts.vkz");
    f->cmdSeleccio_Click(0);
    EXPECT_EQ(text(*f, 2), "dimarts.vkz");
    f->Gravar_Click();  // disabled: even a direct call does nothing
    EXPECT_FALSE(QFileInfo::exists(copies + "dimarts.vkz"));
    f->Sortir_Click();
    EXPECT_EQ(f->result(), QDialog::Rejected);
    EXPECT_EQ(readFile(dades), original);
}

TEST_F(BackupTest, TheWindowHoldsTheFileAloneUntilItCloses) {
    prepara();
    auto f = obre(t);
    ASSERT_TRUE(f->usExclusiu());
    StationProcess altra(STATION_DRIVER_PATH);
    EXPECT_TRUE(altra.command("open " + t.context.CadenaConnexio).startsWith("error"));
    // The window object still exists after this call, so it is the closing that frees the file,
    // not the destructor. The other station's second attempt then succeeds.
    f->Sortir_Click();
    EXPECT_FALSE(f->usExclusiu());
    EXPECT_EQ(altra.command("open " + t.context.CadenaConnexio), "ok");
}
