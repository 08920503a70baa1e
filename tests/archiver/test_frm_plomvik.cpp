// Plomvik's window under the offscreen platform, over real files in a
// temporary folder, with every message and file dialog scripted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <unistd.h>

#include "archive/crypto_api_and_compression.h"
#include "archiver/frm_plomvik.h"
#include "forms/icona_programa.h"
#include "platform/clock.h"
#include "support/home_folder.h"
#include "support/scripted_dialog_port.h"
#include "support/temp_folder.h"

using namespace orvalda;
using orvalda::plomvik::frmPlomvik;
using orvalda::test::DialogCall;
using orvalda::test::HomeFolder;
using orvalda::test::ScriptedDialogPort;
using orvalda::test::TempFolder;

namespace {

const QString kSuccessCompress = QString::fromUtf8("Compressió realitzada amb èxit");
const QString kSuccessRestore = QString::fromUtf8("Descompressió realitzada amb èxit");

// A failed open marks the test as failed but returns only from this helper. The file is closed,
// and so flushed, when f goes out of scope, before the window reads it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // The marker keeps a file that is not there apart from an empty one, so a comparison with
    // expected content fails visibly in both cases.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// One window with what it depends on. Each test makes its own, so no fields, messages or files
// carry over from another test.
struct Plomvik {
    TempFolder dir;
    ScriptedDialogPort dialogs;
    // A fixed clock, so the date label can be checked exactly: 17 May 2026 must show as
    // 17/05/2026.
    SettableClock clock{QDateTime(QDate(2026, 5, 17), QTime(9, 30))};
    // Declared last because it is built from dialogs and clock: members are made in order and
    // destroyed in reverse, so both outlive the window. The numbers 3 and 14 end up in the title
    // as v3.14.
    frmPlomvik window{dialogs, clock, 3, 14};

    QString file(const QString& name) const { return dir.file(name); }
    // Boxes 0 and 1 are the source and archive of the compress tab, 2 and 3 the archive and
    // destination of the restore tab. Setting all four lets a test see that work on one tab leaves
    // the other alone.
    void fill(const QString& t0, const QString& t1, const QString& t2, const QString& t3) {
        window.txtFields[0]->setText(t0);
        window.txtFields[1]->setText(t1);
        window.txtFields[2]->setText(t2);
        window.txtFields[3]->setText(t3);
    }
    // The texts are returned untrimmed, so a window that tidied the user's spaces would show up as
    // a change.
    QStringList fields() const {
        QStringList texts;
        for (auto* box : window.txtFields) texts << box->text();
        return texts;
    }
    // The one message the click showed: text and critical or information icon.
    void expectOnlyMessage(const QString& text, int icon) {
        // The size check is fatal because the lines below index the first call. When it fails, the
        // calls are not cleared either, and the next use reports them again.
        ASSERT_EQ(dialogs.calls().size(), 1u) << text.toStdString();
        EXPECT_EQ(dialogs.calls()[0].kind, DialogCall::Message);
        EXPECT_EQ(dialogs.calls()[0].text, text);
        EXPECT_EQ(dialogs.calls()[0].style, msg::OKOnly | icon);
        EXPECT_EQ(dialogs.calls()[0].title, QString());  // the program's title
        // Clearing here lets a loop expect exactly one message in each round.
        dialogs.clear();
    }
};

}  // namespace

TEST(frmPlomvik, LoadsWithItsCaptionsDateAndLevel) {
    Plomvik p;
    frmPlomvik& w = p.window;
    EXPECT_EQ(w.windowTitle(), "Plomvik v3.14");
    // The programs' own picture in the title bar and the task bar, not the desktop's blank one.
    ASSERT_FALSE(w.windowIcon().isNull());
    // QIcon has no comparison of its own, so both icons are drawn at 32 pixels and their images
    // compared.
    EXPECT_EQ(w.windowIcon().pixmap(32).toImage(), IconaPrograma().pixmap(32).toImage());
    EXPECT_EQ(w.SSTab1->tabText(0), QString::fromUtf8("Compressió"));
    EXPECT_EQ(w.SSTab1->tabText(1), QString::fromUtf8("Descompressió"));
    const std::pair<int, const char*> labels[] = {
        {4, "Data"}, {13, "Origen"}, {1, "Destí"}, {12, "Compressió"}, {7, "Origen"}, {10, "Creació"}, {0, "Destí"},
        {14, "Nivell de Compressió.  0 = cap, 1 = ràpid però poca compressió, 9 = lent pero màxima compressió, "
             "-1 = nivell de compressió per defecte."}};
    // The indexes are those of the window's label array, which do not follow the order on screen.
    // A label that moves to another index breaks this table.
    for (auto [index, text] : labels) EXPECT_EQ(w.lblFields[index]->text(), QString::fromUtf8(text)) << index;
    EXPECT_EQ(w.lblFields[5]->text(), "17/05/2026");
    EXPECT_EQ(w.lblFields[11]->text(), "");
    for (auto* box : w.txtFields) EXPECT_EQ(box->text(), "");
    for (auto* button : w.cmdSeleccio) EXPECT_EQ(button->text(), "...");

    QStringList levels;
    for (int i = 0; i < w.Nivell->count(); ++i) levels << w.Nivell->itemText(i);
    // The order counts as well as the content: -1, the default level, comes before 0 to 9.
    EXPECT_EQ(levels, QString("-1 0 1 2 3 4 5 6 7 8 9").split(' '));
    EXPECT_EQ(w.Nivell->currentText(), "9");
    EXPECT_FALSE(w.Nivell->isEditable());

    EXPECT_EQ(w.Gravar->toolTip(), "Comprimir arxiu");
    EXPECT_EQ(w.Recuperar->toolTip(), "Descomprimir arxiu");
    EXPECT_EQ(w.Sortir->toolTip(), "Tancar Plomvik");
    // Being the default button is what makes Enter close the window, as EscapeAndEnterClose tests.
    EXPECT_TRUE(w.Sortir->isDefault());

    // isVisible is false for children of a window that is not shown, so the button checks below
    // need this first.
    w.show();
    EXPECT_EQ(w.minimumSize(), w.maximumSize());  // a fixed dialog
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w.Gravar->isVisible());
    EXPECT_FALSE(w.Recuperar->isVisible());
    // Each tab has its own action button, so changing the tab must swap which of the two can be
    // seen.
    w.SSTab1->setCurrentIndex(1);
    EXPECT_FALSE(w.Gravar->isVisible());
    EXPECT_TRUE(w.Recuperar->isVisible());
    w.SSTab1->setCurrentIndex(0);
    EXPECT_TRUE(w.Gravar->isVisible());
    EXPECT_FALSE(w.Recuperar->isVisible());
    // Loading, showing and changing tabs must not bring up a message or a file dialog.
    EXPECT_TRUE(p.dialogs.calls().empty());
}

// The first check that fails gives the one message, and the rest are not reached. With both boxes
// empty, only the source is complained about.
TEST(frmPlomvik, CompressChecksInOrder) {
    Plomvik p;
    writeFile(p.file("font.txt"), "dades de prova");
    writeFile(p.file(".ocult"), "amagat");
    QDir(p.dir.path()).mkdir("carpeta");
    struct Case {
        QString source, archive, message;
    };
    const QString font = p.file("font.txt");
    // The third row has spaces around the name, and the message must quote it without them. A
    // folder and a hidden file both exist, yet are refused in the same words as a name that does
    // not.
    const Case cases[] = {
        {"", "", "Per comprimir, ha de seleccionar primer un arxiu existent."},
        {"   ", p.file("a.vkz"), "Per comprimir, ha de seleccionar primer un arxiu existent."},
        {" " + p.file("cap.txt") + " ", p.file("a.vkz"), "El fitxer " + p.file("cap.txt") + QString::fromUtf8(" no és vàlid")},
        {p.file("carpeta"), p.file("a.vkz"), "El fitxer " + p.file("carpeta") + QString::fromUtf8(" no és vàlid")},
        {p.file(".ocult"), p.file("a.vkz"), "El fitxer " + p.file(".ocult") + QString::fromUtf8(" no és vàlid")},
        {font, "  ", QString::fromUtf8("Ha de seleccionar un nom d'arxiu de destinació vàlid")},
    };
    for (const Case& c : cases) {
        // The x and y stand in the restore tab's boxes, to show that a refused compression leaves
        // those alone too.
        p.fill(c.source, c.archive, "x", "y");
        const QStringList before = p.fields();
        p.window.Gravar_Click();
        p.expectOnlyMessage(c.message, msg::Critical);
        EXPECT_EQ(p.fields(), before);
    }
    EXPECT_FALSE(QFile::exists(p.file("a.vkz")));
}

TEST(frmPlomvik, CompressRefusesEveryNameOfTheSourceItself) {
    Plomvik p;
    writeFile(p.file("font.txt"), "no s'ha de perdre");
    // A symbolic link leads back to the source when its path is resolved. A hard link does not:
    // its path is its own, and only the identity of the file on disk gives it away.
    ASSERT_EQ(::symlink(QFile::encodeName(p.file("font.txt")).constData(),
                        QFile::encodeName(p.file("enllac.vkz")).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(p.file("font.txt")).constData(),
                     QFile::encodeName(p.file("dur.vkz")).constData()), 0);
    // Relative names are the home folder's, wherever Plomvik was started.
    const HomeFolder home(p.dir.path());
    // The root folder holds no font.txt of ours, so a relative name looked up from the current
    // folder would not be recognised as the source.
    QDir::setCurrent(QDir::rootPath());
    const QString aliases[] = {p.file("font.txt"), "  " + p.file("font.txt") + "  ", "./font.txt", "font.txt", "~/font.txt",
                               p.dir.path() + "/../" + QFileInfo(p.dir.path()).fileName() + "/font.txt",
                               p.file("enllac.vkz"), p.file("dur.vkz")};
    for (const QString& alias : aliases) {
        p.fill(p.file("font.txt"), alias, "", "");
        p.window.Gravar_Click();
        p.expectOnlyMessage(QString::fromUtf8("El fitxer de destí no pot ser el mateix que el d'origen"), msg::Critical);
        // Had one alias slipped through, the archive would have overwritten the source, so its
        // content is read again after each click.
        EXPECT_EQ(readFile(p.file("font.txt")), "no s'ha de perdre") << alias.toStdString();
    }
    // A different letter case is a different file here.
    p.fill(p.file("font.txt"), p.file("FONT.TXT"), "", "");
    // This counts on a file system that tells letter cases apart. On one that does not, the two
    // names would be the same file.
    p.window.Gravar_Click();
    p.expectOnlyMessage(kSuccessCompress, msg::Information);
    EXPECT_EQ(readFile(p.file("font.txt")), "no s'ha de perdre");
}

TEST(frmPlomvik, CompressWritesAtTheChosenLevelAndReplacesAnArchive) {
    Plomvik p;
    QByteArray content;
    // Only 37 different records repeat through the content, which leaves the compressor plenty to
    // shorten.
    for (int i = 0; i < 2000; ++i) content += "Soci " + QByteArray::number(i % 37) + "; ";
    writeFile(p.file("font.txt"), content);
    writeFile(p.file("a.vkz"), "arxiu anterior");
    // The reference object has a dialog port of its own, so nothing it might show is counted among
    // the window's messages.
    ScriptedDialogPort quiet;
    clsCryptoAPIandCompression reference(quiet);
    for (const char* level : {"-1", "0", "9"}) {
        p.fill(" " + p.file("font.txt"), p.file("a.vkz") + " ", "", "");
        // The list is not editable, so this picks the entry with that exact text.
        p.window.Nivell->setCurrentText(level);
        p.window.Gravar_Click();
        p.expectOnlyMessage(kSuccessCompress, msg::Information);
        EXPECT_EQ(p.window.resultat(), 0);
        // The names are trimmed for use, but the boxes keep the spaces as typed, and a successful
        // compression does not clear them.
        EXPECT_EQ(p.fields(), QStringList({" " + p.file("font.txt"), p.file("a.vkz") + " ", "", ""}));
        // The class called directly at the same level gives the expected bytes. An equal archive
        // shows that the window passed on the chosen level, and that nothing of the earlier,
        // possibly longer, archive was left behind.
        ASSERT_EQ(reference.CompressFile(p.file("font.txt"), p.file("ref.vkz"), QString(level).toShort()), 0);
        EXPECT_EQ(readFile(p.file("a.vkz")), readFile(p.file("ref.vkz"))) << level;
    }
}

TEST(frmPlomvik, CompressReportsFailures) {
    Plomvik p;
    writeFile(p.file("buit.txt"), "");
    writeFile(p.file("a.vkz"), "arxiu anterior");
    writeFile(p.file("font.txt"), "dades");

    // A 0-byte source: the class's warning only, no success, the archive kept.
    p.fill(p.file("buit.txt"), p.file("a.vkz"), "", "");
    p.window.Gravar_Click();
    p.expectOnlyMessage(QString::fromUtf8("Atenció: arxiu de 0 bytes."), msg::Critical);
    EXPECT_EQ(readFile(p.file("a.vkz")), "arxiu anterior");

    // A file-system failure: its number and description.
    p.fill(p.file("font.txt"), p.file("no/existeix.vkz"), "", "");
    p.window.Gravar_Click();
    // Only the start of this text is fixed, so expectOnlyMessage, which wants the whole of it,
    // cannot be used. The folder "no" was never made, which is why the archive cannot be written.
    ASSERT_EQ(p.dialogs.calls().size(), 1u);
    EXPECT_TRUE(p.dialogs.calls()[0].text.startsWith("76 ")) << p.dialogs.calls()[0].text.toStdString();
    EXPECT_EQ(p.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    p.dialogs.clear();

    // A status from zlib: reported with its code.
    p.fill(p.file("font.txt"), p.file("b.vkz"), "", "");
    // The entry has to be added first: selecting a text that is missing from a list that is not
    // editable changes nothing, and level 9 would stay chosen. The -2 in the message is zlib's
    // Z_STREAM_ERROR, its answer to a level out of range.
    p.window.Nivell->addItem("12");  // a level zlib refuses (the list never offers it)
    p.window.Nivell->setCurrentText("12");
    p.window.Gravar_Click();
    p.expectOnlyMessage(QString::fromUtf8("No s'ha pogut comprimir l'arxiu (codi -2). El nivell de compressió o els "
                                          "paràmetres no són vàlids."),
                        msg::Critical);
    // A refused level must not leave an empty or partial archive behind.
    EXPECT_FALSE(QFile::exists(p.file("b.vkz")));
}

TEST(frmPlomvik, RestoreChecksInOrder) {
    Plomvik p;
    // The content is no archive at all, which does not matter here: the cases stop at the names,
    // before the data is unpacked.
    writeFile(p.file("a.vkz"), "qualsevol");
    struct Case {
        QString archive, destination, message;
    };
    // The archive is checked before the destination, and a blank name before one that does not
    // exist. A destination that is neither an existing folder nor an existing file, such as
    // nou.txt, gets the message about the folder.
    const Case cases[] = {
        {" ", p.dir.path() + "/", "Ha de seleccionar un nom d'arxiu existent"},
        {p.file("cap.vkz"), p.dir.path() + "/", "El fitxer " + p.file("cap.vkz") + QString::fromUtf8(" no és vàlid")},
        {p.file("a.vkz"), "  ", QString::fromUtf8("Ha de seleccionar un nom d'arxiu o ruta de destinació")},
        {p.file("a.vkz"), p.file("nou.txt"), "Ha de seleccionar un directori vàlid"},
        {p.file("a.vkz"), p.file("cap/"), "Ha de seleccionar un directori vàlid"},
    };
    for (const Case& c : cases) {
        p.fill("x", "y", c.archive, c.destination);
        // The creation label is emptied by a successful restore, so a made-up text here shows that
        // a refusal leaves it alone.
        p.window.lblFields[11]->setText("data");
        p.window.Recuperar_Click();
        p.expectOnlyMessage(c.message, msg::Critical);
        EXPECT_EQ(p.fields(), QStringList({"x", "y", c.archive, c.destination}));
        EXPECT_EQ(p.window.lblFields[11]->text(), "data");
    }
}

TEST(frmPlomvik, RestoreIntoAFolderThenClearsTheTab) {
    Plomvik p;
    writeFile(p.file(QString::fromUtf8("Dades còpia.mdb")), "base de dades");
    ScriptedDialogPort quiet;
    clsCryptoAPIandCompression arxiu(quiet);
    // The archive is called c.vkz, yet restoring it into a folder must bring back "Dades
    // còpia.mdb": the original name travels inside the archive, accents included.
    ASSERT_EQ(arxiu.CompressFile(p.file(QString::fromUtf8("Dades còpia.mdb")), p.file("c.vkz"), 9), 0);
    QDir(p.dir.path()).mkdir("desti");
    // A folder may end in a slash or a backslash, and the spaces added around both names must be
    // ignored.
    for (const QString& folder : {p.file("desti/"), p.file("desti") + "\\"}) {
        // Removing the result of the round before keeps the second round from passing on the first
        // one's file. In the first round there is nothing to remove, which does no harm.
        QFile::remove(p.file(QString::fromUtf8("desti/Dades còpia.mdb")));
        p.fill("a", "b", " " + p.file("c.vkz"), folder + " ");
        p.window.lblFields[11]->setText("data");
        p.window.Recuperar_Click();
        p.expectOnlyMessage(kSuccessRestore, msg::Information);
        EXPECT_EQ(readFile(p.file(QString::fromUtf8("desti/Dades còpia.mdb"))), "base de dades");
        // Only the restore tab is cleared after a success. The compress tab keeps its a and b.
        EXPECT_EQ(p.fields(), QStringList({"a", "b", "", ""}));
        EXPECT_EQ(p.window.lblFields[11]->text(), "");
    }
    // An existing file as the destination is replaced.
    writeFile(p.file("existent.mdb"), "vell");
    // Here the name stored in the archive is not used: the content goes into the file that was
    // named.
    p.fill("", "", p.file("c.vkz"), p.file("existent.mdb"));
    p.window.Recuperar_Click();
    p.expectOnlyMessage(kSuccessRestore, msg::Information);
    EXPECT_EQ(readFile(p.file("existent.mdb")), "base de dades");
}

TEST(frmPlomvik, RestoreReportsFailuresAndKeepsTheFields) {
    Plomvik p;
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The restore of this damaged archive ends in -3, zlib's Z_DATA_ERROR.
    writeFile(p.file("dolent.vkz"), QByteArray("\x01\x00\x01\x00\x00\x00\x08\x00\x05\x00\x00\x00\x09\x00\x00\x00"
                                               "\x00\x00hello", 23));
    writeFile(p.file("Dades.mdb"), "dades bones");
    writeFile(p.file("buit.vkz"), "");
    QDir(p.dir.path()).mkdir("carpeta");

    p.fill("", "", p.file("dolent.vkz"), p.file("Dades.mdb"));
    p.window.Recuperar_Click();
    p.expectOnlyMessage(QString::fromUtf8("No s'ha pogut descomprimir l'arxiu (codi -3). L'arxiu està malmès o no és "
                                          "un arxiu comprimit vàlid."),
                        msg::Critical);
    EXPECT_EQ(p.fields(), QStringList({"", "", p.file("dolent.vkz"), p.file("Dades.mdb")}));
    // The destination existed before, so a failed restore must not have emptied or half written
    // it.
    EXPECT_EQ(readFile(p.file("Dades.mdb")), "dades bones");

    // A 0-byte archive: the class's warning and deletion, nothing more.
    p.fill("", "", p.file("buit.vkz"), p.file("Dades.mdb"));
    p.window.Recuperar_Click();
    p.expectOnlyMessage(QString::fromUtf8("Atenció: arxiu de 0 bytes. Ha sigut esborrat per seguretat."), msg::Critical);
    EXPECT_FALSE(QFile::exists(p.file("buit.vkz")));
    EXPECT_EQ(readFile(p.file("Dades.mdb")), "dades bones");
    // The archive is gone, but its name stays in the box, because the boxes are cleared only after
    // a success.
    EXPECT_EQ(p.window.txtFields[2]->text(), p.file("buit.vkz"));
}

TEST(frmPlomvik, RestoresIntoAFolderWithOrWithoutItsClosingSlash) {
    Plomvik p;
    writeFile(p.file("Dades.mdb"), "dades bones");
    ScriptedDialogPort quiet;
    clsCryptoAPIandCompression arxiu(quiet);
    ASSERT_EQ(arxiu.CompressFile(p.file("Dades.mdb"), p.file("bo.vkz"), 9), 0);
    QDir(p.dir.path()).mkdir("out");
    // Relative names are the home folder's, not the folder Plomvik started in.
    const HomeFolder home(p.dir.path());
    QDir::setCurrent(QDir::rootPath());
    // Six spellings of one folder: relative with and without a slash, with a doubled slash,
    // through the home sign, and in full. The archive name is relative too, so both boxes are
    // looked up from the home folder.
    for (const QString& destination : QStringList{"out", "out/", "./out//", "~/out", p.file("out"), p.file("out") + "/"}) {
        // Without this, the file restored in an earlier round would satisfy the checks of a later
        // one.
        QFile::remove(p.file("out/Dades.mdb"));
        p.fill("", "", "bo.vkz", destination);
        p.window.Recuperar_Click();
        p.expectOnlyMessage(kSuccessRestore, msg::Information);
        EXPECT_EQ(readFile(p.file("out/Dades.mdb")), "dades bones") << destination.toStdString();
        // Exactly one file, under its original name, so the content went neither to a wrongly
        // joined name nor beside a leftover.
        EXPECT_EQ(QDir(p.file("out")).entryList(QDir::Files), QStringList({"Dades.mdb"})) << destination.toStdString();
    }
    // A folder that is not there keeps its own message.
    p.fill("", "", "bo.vkz", "cap");
    p.window.Recuperar_Click();
    p.expectOnlyMessage("Ha de seleccionar un directori vàlid", msg::Critical);
}

TEST(frmPlomvik, FileButtonsOfferTheirDialogs) {
    Plomvik p;
    writeFile(p.file("a.vkz"), "x");
    struct Case {
        int index;
        DialogCall::Kind kind;
        QString filter;
        QString offered;  // the name offered to the dialog
    };
    const QString vkz = "Arxius VKZ (*.vkz);;Tots els arxius (*)";
    const QString all = "Tots els arxius (*)";
    // Boxes 0 and 3, which hold ordinary files, offer their trimmed text to the dialog. The two
    // archive boxes offer nothing, even though they hold the same text. Compressing opens its
    // source and saves its archive, and restoring does the same with its own pair.
    const Case cases[] = {
        {0, DialogCall::OpenFile, all, "/tmp/font.txt"},
        {1, DialogCall::SaveFile, vkz, ""},
        {2, DialogCall::OpenFile, vkz, ""},
        {3, DialogCall::SaveFile, all, "/tmp/font.txt"},
    };
    for (const Case& c : cases) {
        p.window.txtFields[c.index]->setText("  /tmp/font.txt ");
        p.window.lblFields[11]->setText("abans");
        // Cancelled: the box and the creation label stay.
        p.dialogs.answerFile("");
        // A real click, so the link from each button to the box of the same index is tested as
        // well.
        p.window.cmdSeleccio[c.index]->click();
        ASSERT_EQ(p.dialogs.calls().size(), 1u);
        EXPECT_EQ(p.dialogs.calls()[0].kind, c.kind) << c.index;
        EXPECT_EQ(p.dialogs.calls()[0].filter, c.filter) << c.index;
        EXPECT_EQ(p.dialogs.calls()[0].folder, c.offered) << c.index;
        EXPECT_EQ(p.window.txtFields[c.index]->text(), "  /tmp/font.txt ");
        EXPECT_EQ(p.window.lblFields[11]->text(), "abans");
        p.dialogs.clear();
        // Chosen: the full path goes into the box; the archive's creation time shows.
        p.dialogs.answerFile(p.file("a.vkz"));
        p.window.cmdSeleccio[c.index]->click();
        EXPECT_EQ(p.window.txtFields[c.index]->text(), p.file("a.vkz"));
        // Only the button for the archive to restore fills the creation label. The other three
        // must leave it as it was.
        if (c.index == 2) {
            const QFileInfo info(p.file("a.vkz"));
            // Some file systems do not record a creation time, and the time of the last change
            // stands in for it.
            const QDateTime made = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
            // Only the time at the end is compared, which leaves the form of the date before it
            // open.
            EXPECT_TRUE(p.window.lblFields[11]->text().endsWith(made.time().toString("HH:mm:ss")))
                << p.window.lblFields[11]->text().toStdString();
        } else {
            EXPECT_EQ(p.window.lblFields[11]->text(), "abans");
        }
        p.dialogs.clear();
    }
}

TEST(frmPlomvik, FocusSelectsTheTrimmedLength) {
    Plomvik p;
    p.window.txtFields[1]->setText("  abc  ");
    p.window.txtFields_GotFocus(1);
    EXPECT_EQ(p.window.txtFields[1]->selectionStart(), 0);
    // The length is that of the trimmed text but the selection starts at the untrimmed beginning.
    // "  abc  " trims to 3 characters, so the first 3 are selected: two spaces and the a.
    EXPECT_EQ(p.window.txtFields[1]->selectedText(), "  a");
}

TEST(frmPlomvik, EscapeAndEnterClose) {
    {
        Plomvik p;
        p.window.show();
        // Key presses and focus need a window that is really on screen, so the test waits for that
        // before sending them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
        QTest::keyClick(&p.window, Qt::Key_Escape);
        EXPECT_FALSE(p.window.isVisible());
    }
    {
        Plomvik p;
        p.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
        p.window.txtFields[0]->setFocus();
        // The box does not use up Enter, so it reaches the dialog, which presses its default
        // button, Sortir.
        QTest::keyClick(p.window.txtFields[0], Qt::Key_Return);
        EXPECT_FALSE(p.window.isVisible());
    }
    {
        // Another button with the focus takes Enter for itself.
        Plomvik p;
        p.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
        p.window.Gravar->setFocus();
        // In a dialog the push button with the focus acts as the default one, so Enter compresses
        // instead of closing. With the boxes empty that ends in the message about the source,
        // which proves which button was pressed.
        QTest::keyClick(p.window.Gravar, Qt::Key_Return);
        EXPECT_TRUE(p.window.isVisible());
        p.expectOnlyMessage("Per comprimir, ha de seleccionar primer un arxiu existent.", msg::Critical);
    }
    {
        Plomvik p;
        p.window.show();
        p.window.Sortir->click();
        EXPECT_FALSE(p.window.isVisible());
    }
}
