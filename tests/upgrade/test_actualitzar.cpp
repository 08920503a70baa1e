// The program-side refresh on real folders: dates and cases of names, signed
// program files and model databases, the hand-over to Tresvin, the print
// program's start, archives restored from the independent writer, fonts seen
// by fontconfig, and failures that are reported while the start goes on.
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "refresc_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// Whole seconds only: the fraction in st_mtim is dropped, so the result compares equal to the
// fixture dates. A file that cannot be read by stat gives an invalid date, which makes a
// comparison with a real date fail instead of passing by chance.
QDateTime Modificat(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
}

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type, so
// the result can be compared with a plain octal such as 0755. A missing file gives 0.
unsigned Mode(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// Writes an archive of `source` with the independent writer.
void ArxiuDelPeer(const QString& arxiu, const QString& source) {
    // The ASSERT macros return from the function they stand in, so this helper has to return void,
    // and a failure here ends the helper but not the test that called it.
    QProcess peer;
    peer.start(QStandardPaths::findExecutable("python3"),
               {QStringLiteral(ORVALDA_SOURCE_DIR "/tests/peers/vkz_peer.py"), "write", arxiu, source, "6"});
    // False both on a timeout and when python3 could not be started, so the exit code below is
    // read only from a run that ended.
    ASSERT_TRUE(peer.waitForFinished(60000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
}

}  // namespace

// The received file is correctly signed in every case, which leaves the dates and the spelling of
// the name to decide. Dates run kAhir, kAvui, kDema from old to new, and the received copy has
// kAvui: an installed copy from kAhir is replaced, one from kAvui or kDema stays.
TEST(RefrescPrograma, AFileIsInstalledOnlyWhenAbsentOrNewerKeepingItsDate) {
    struct Cas {
        const char* que;
        std::optional<QDateTime> instal_lat;  // nothing: absent from the program folder
        QString nomInstal_lat = "Manual.pdf";
        bool copiat;
    } casos[] = {
        {"absent, whatever its date", std::nullopt, "Manual.pdf", true},
        {"same date", kAvui, "Manual.pdf", false},
        {"installed copy newer", kDema, "Manual.pdf", false},
        {"received copy newer", kAhir, "Manual.pdf", true},
        {"installed under another case, replaced under its own name", kAhir, "MANUAL.PDF", true},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.que);
        // A new station for each case, so that no installed file or recorded dialog carries over
        // from the case before.
        Estacio e;
        Estacio::escriu(e.correu + "manual.PDF", "nou", kAvui);
        e.signa(e.correu, {{"manual.PDF", "nou"}});
        if (c.instal_lat) Estacio::escriu(e.programa + c.nomInstal_lat, "vell", *c.instal_lat);
        EXPECT_TRUE(e.refresca());
        const QString instal_lat = e.programa + c.nomInstal_lat;
        // An installed copy keeps its own spelling: with MANUAL.PDF in place, the bytes of the
        // received manual.PDF are expected in MANUAL.PDF. With nothing installed, the received
        // spelling is the one created.
        const QString esperat = c.instal_lat ? instal_lat : e.programa + "manual.PDF";
        EXPECT_EQ(Estacio::llegeix(esperat), c.copiat ? "nou" : "vell");
        if (c.copiat) {
            // The copy has to carry the date of its source, since the next start compares dates
            // again. Stamped with the moment of copying, it could look newer than a later
            // delivery.
            EXPECT_EQ(Modificat(esperat), kAvui);
        }
        // One file in all: on a file system that tells cases apart, a second file under the
        // received spelling would otherwise go unnoticed.
        EXPECT_EQ(QDir(e.programa).entryList(QDir::Files).size(), 1) << QDir(e.programa).entryList().join(",").toStdString();
        EXPECT_TRUE(e.t.dialogs.calls().empty());
    }
}

// The received folder is handled first and the data folder is then compared with what that step
// installed. In the first refresh the data picture is from kAhir and the one just installed from
// kAvui, so "rebut" stays, while the two files with no installed counterpart are copied.
TEST(RefrescPrograma, ReceivedFilesComeFirstThenTheDataFolderOnlyWhenNewerStill) {
    Estacio e;
    Estacio::escriu(e.correu + "Planol.bmp", "rebut", kAvui);
    e.signa(e.correu, {{"Planol.bmp", "rebut"}});
    // The data folder's own pictures and documents need no signature.
    Estacio::escriu(e.dades + "PLANOL.BMP", "dades", kAhir);
    Estacio::escriu(e.dades + "Tarifes.xls", "tarifes", kAhir);
    Estacio::escriu(e.dades + "Carta.DOC", "carta", kAhir);
    EXPECT_TRUE(e.refresca());
    EXPECT_EQ(Estacio::llegeix(e.programa + "Planol.bmp"), "rebut");
    EXPECT_EQ(Estacio::llegeix(e.programa + "Tarifes.xls"), "tarifes");
    EXPECT_EQ(Estacio::llegeix(e.programa + "Carta.DOC"), "carta");
    // Received and data folders stay as they were.
    EXPECT_TRUE(QFile::exists(e.correu + "Planol.bmp"));

    // With kDema the data copy is newer than the installed kAvui one and replaces it, again under
    // the installed spelling: PLANOL.BMP is written into Planol.bmp. The received copy now has the
    // same date as the installed one and takes no part.
    Estacio::escriu(e.dades + "PLANOL.BMP", "dades", kDema);
    EXPECT_TRUE(e.refresca());
    EXPECT_EQ(Estacio::llegeix(e.programa + "Planol.bmp"), "dades");
}

TEST(RefrescPrograma, ADataFolderThatIsTheProgramFolderOrNoFolderGivesNothing) {
    Estacio e;
    Estacio::escriu(e.programa + "Vell.doc", "x", kAhir);
    // The program folder named through a link: one folder on disk.
    ASSERT_TRUE(QFile::link(e.programa, e.t.temp.file("enllac")));
    // The link and the program folder are different strings for one directory, so comparing the
    // paths as text would not show that they are the same.
    e.t.context.DirectoriDades = e.t.temp.file("enllac") + "/";
    // With the data folder pointing at the program folder, the received folder is expected beneath
    // it, so the update is placed there and must still be installed.
    QDir().mkpath(e.programa + "DadesCorreu");
    Estacio::escriu(e.programa + "DadesCorreu/Nou.doc", "rebut", kAvui);
    e.signa(e.programa + "DadesCorreu", {{"Nou.doc", "rebut"}});
    EXPECT_TRUE(e.refresca());
    // Only the received file: the data folder's own files are the installed ones.
    EXPECT_EQ(QDir(e.programa).entryList(QDir::Files).join(","), "Nou.doc,Vell.doc");

    // A data file without a folder: nothing is read from the working directory.
    Estacio f;
    f.t.context.DirectoriDades = "";
    const QString previ = QDir::currentPath();
    // An empty folder joined to a file name gives a relative path. Standing in a folder that does
    // hold a document makes such a lookup visible: Aqui.doc would turn up in the program folder.
    QDir::setCurrent(f.dades);
    Estacio::escriu(f.dades + "Aqui.doc", "x", kAvui);
    EXPECT_TRUE(f.refresca());
    // The working directory belongs to the whole process, so it is put back before the checks.
    // Otherwise later tests would run from a folder of this station.
    QDir::setCurrent(previ);
    EXPECT_TRUE(QDir(f.programa).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(f.t.dialogs.calls().empty());
}

TEST(RefrescPrograma, ProgramFilesAndModelsInstallOnlyWhenTheSignedManifestListsThem) {
    // The lambdas in the table hold these two by reference, so they have to be declared before it
    // and live as long as it does.
    const QByteArray plomvik = "#!/bin/sh\necho plomvik\n", model = "model nou";
    struct Cas {
        const char* que;
        std::function<void(Estacio&)> prepara;
        bool instal_lat;
    } casos[] = {
        {"signed", [&](Estacio& e) { e.signa(e.correu, {{"Plomvik", plomvik}, {"Model.mdb", model}}); }, true},
        {"tampered after signing",
         [&](Estacio& e) {
             // The files on disk keep their bytes and the manifest is made for different ones. The
             // signature itself is therefore good, and it is the comparison of contents that has
             // to refuse them.
             e.signa(e.correu, {{"Plomvik", plomvik + "#"}, {"Model.mdb", model + "!"}});
         },
         false},
        {"not listed", [&](Estacio& e) { e.signa(e.correu, {{"Ferrundo", plomvik}}); }, false},
        {"no manifest", [](Estacio&) {}, false},
        {"manifest without its signature",
         [&](Estacio& e) {
             // Written directly, without passing through the signer: the text lists the right
             // files and bytes, but nothing vouches for it.
             MakerSigner::write(e.correu + signed_files::kManifestName,
                                manifestText({{"Plomvik", plomvik}, {"Model.mdb", model}}));
         },
         false},
        {"signed with another key",
         [&](Estacio& e) {
             // A second signer with a key of its own. The manifest is complete and properly
             // signed, yet not by the key whose public half the station has installed.
             MakerSigner altre(e.t.temp.file("altra"));
             MakerSigner::write(e.correu + signed_files::kManifestName,
                                altre.sign(manifestText({{"Plomvik", plomvik}, {"Model.mdb", model}})));
         },
         false},
        {"no key installed",
         [&](Estacio& e) {
             // Signing comes first and the public key is removed afterwards, so the manifest is
             // the same as in the "signed" case and only the means to check it is gone.
             e.signa(e.correu, {{"Plomvik", plomvik}, {"Model.mdb", model}});
             QFile::remove(e.signer.publicPath());
         },
         false},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.que);
        Estacio e;
        Estacio::escriu(e.correu + "Plomvik", plomvik, kAvui);
        Estacio::escriu(e.correu + "Model.mdb", model, kAvui);
        // One of the two files is already installed in an older copy and the other is absent, so
        // each case covers both a replacement and a first installation.
        Estacio::escriu(e.programa + "Model.mdb", "model vell", kAhir);
        c.prepara(e);
        EXPECT_TRUE(e.refresca());
        EXPECT_EQ(Estacio::llegeix(e.programa + "Plomvik"), c.instal_lat ? plomvik : "<absent>");
        EXPECT_EQ(Estacio::llegeix(e.programa + "Model.mdb"), c.instal_lat ? model : "model vell");
        if (c.instal_lat) {
            // A program has to be executable once installed, and writable by its owner alone.
            EXPECT_EQ(Mode(e.programa + "Plomvik"), 0755u);
            EXPECT_EQ(Modificat(e.programa + "Plomvik"), kAvui);
        }
        // Nothing half-written is left behind, and the received files stay.
        EXPECT_EQ(QDir(e.programa).entryList(QDir::Files | QDir::Hidden).size(), c.instal_lat ? 2 : 1);
        EXPECT_TRUE(QFile::exists(e.correu + "Plomvik"));
        EXPECT_TRUE(e.t.dialogs.calls().empty());
    }
}

TEST(RefrescPrograma, ANewerSignedProgramFileIsHandedToTresvinAndTheProgramEnds) {
    const QByteArray nou = "programa nou";
    Estacio e;
    Estacio::escriu(e.programa + "Orvalda", "programa vell", kAhir);
    Estacio::escriu(e.programa + "Tresvin", "tresvin", kAhir);
    Estacio::escriu(e.correu + "Orvalda", nou, kAvui);
    // Signed and absent from the program folder, so it would be installed if the refresh went on.
    // Its absence at the end shows that the refresh stops at the hand-over.
    Estacio::escriu(e.correu + "Manual.pdf", "manual", kAvui);
    e.signa(e.correu, {{"Orvalda", nou}, {"Manual.pdf", "manual"}});

    // False tells the caller to end the program, which Tresvin waits for. The tests where the
    // start goes on expect true.
    EXPECT_FALSE(e.refresca());
    ASSERT_EQ(e.inicis.size(), 1u);
    EXPECT_EQ(e.inicis[0].programa, e.programa + "Tresvin");
    // The waiting process, the folders, the name, then the program's own
    // arguments one by one, as they came.
    EXPECT_EQ(e.inicis[0].arguments, (QStringList{QString::number(QCoreApplication::applicationPid()), e.programa,
                                                  e.correu, "Orvalda", "/cs",
                                                  "/home/u/Dades de prova/Orvalda.mdb"}));
    // Nothing after the hand-over: the manual waits for the next start.
    EXPECT_FALSE(QFile::exists(e.programa + "Manual.pdf"));
    // The running program does not overwrite its own file; the old one is still there when the
    // hand-over has been made.
    EXPECT_EQ(Estacio::llegeix(e.programa + "Orvalda"), "programa vell");
}

// Each case takes away one condition of the hand-over and leaves the others as they are in the
// test above. The result must be the same for all: the old program file stays, the call returns
// true, and the files after it are still installed.
TEST(RefrescPrograma, WithoutAHandOverTheProgramFileStaysAndTheStartGoesOn) {
    const QByteArray nou = "programa nou";
    struct Cas {
        const char* que;
        bool tresvin;
        bool signat;
        bool iniciaBe;
        bool relleuFallit;
    } casos[] = {
        {"no Tresvin in the program folder", false, true, true, false},
        {"the received program is not signed", true, false, true, false},
        {"Tresvin cannot be started", true, true, false, false},
        {"Tresvin failed in the run before", true, true, true, true},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.que);
        Estacio e;
        Estacio::escriu(e.programa + "Orvalda", "programa vell", kAhir);
        if (c.tresvin) Estacio::escriu(e.programa + "Tresvin", "tresvin", kAhir);
        Estacio::escriu(e.correu + "Orvalda", nou, kAvui);
        Estacio::escriu(e.correu + "Manual.pdf", "manual", kAvui);
        // For the unsigned case the manifest does list Orvalda, but with other bytes, so the
        // received program does not match. The manual is listed correctly in every case and can be
        // installed.
        e.signa(e.correu, {{"Orvalda", c.signat ? nou : QByteArray("un altre")}, {"Manual.pdf", "manual"}});
        e.iniciaBe = c.iniciaBe;
        // The environment is taken out and changed by hand here, because the failed hand-over is a
        // field of it, and Actualitzar is then run directly instead of through refresca.
        EntornActualitzacio entorn = e.entorn();
        entorn.relleuFallit = c.relleuFallit;
        Actualitzar a(e.t.context, entorn);
        EXPECT_TRUE(a.ActualitzaPrograma());
        EXPECT_EQ(Estacio::llegeix(e.programa + "Orvalda"), "programa vell");
        // Proof that the refresh went on past the program file, where a successful hand-over would
        // have left the manual out.
        EXPECT_EQ(Estacio::llegeix(e.programa + "Manual.pdf"), "manual");
    }
}

TEST(RefrescPrograma, ThePrintProgramStartsOncePerChangeOfItsDate) {
    Estacio e;
    const QByteArray impressio = "impressio";
    Estacio::escriu(e.programa + "Impressio", impressio, kAhir);
    // Reports whether the print program was started without arguments since the last call, and
    // empties the record while doing so. A second call with no refresh in between gives false, so
    // call it once after each refresh.
    auto iniciat = [&] {
        const bool si = std::any_of(e.inicis.begin(), e.inicis.end(), [&](const Inici& i) {
            return i.programa == e.programa + "Impressio" && i.arguments.isEmpty();
        });
        e.inicis.clear();
        return si;
    };
    // The date of the print program as last stored, written as day/month/year with the time. It is
    // what a start compares with the date of the file on disk.
    auto desada = [&] {
        return e.t.settings.registryValue(SettingsStore::Root::LocalMachine,
                                          "Software\\Quimbra\\Orvalda\\Dades", kDataImpressioEXE).toString();
    };
    // Nothing is stored yet, so the first refresh starts the program and stores the date of kAhir.
    // The second finds the same date and starts nothing.
    EXPECT_TRUE(e.refresca());
    EXPECT_TRUE(iniciat());
    EXPECT_EQ(desada(), "16/12/2026 09:00:00");
    EXPECT_TRUE(e.refresca());
    EXPECT_FALSE(iniciat());

    // A newer signed one from the data folder is installed and started at the same start.
    Estacio::escriu(e.dades + "Impressio", impressio + "2", kAvui);
    // Unlike the pictures and documents of the data folder, a program there needs a signed
    // manifest, which is placed in that same folder.
    e.signa(e.dades, {{"Impressio", impressio + "2"}});
    EXPECT_TRUE(e.refresca());
    // Installing has to come before the date check. In the other order the file from kAvui would
    // be seen, and started, one start later.
    EXPECT_TRUE(iniciat());
    EXPECT_EQ(desada(), "17/12/2026 09:00:00");

    // One that cannot start is reported, and its date is not stored.
    Estacio::escriu(e.programa + "Impressio", impressio + "2", kDema);
    e.iniciaBe = false;
    // The answer is queued before the refresh, because the message is shown while the refresh
    // runs.
    e.t.dialogs.answerMessage(msg::OK);
    EXPECT_TRUE(e.refresca());
    // Still the date of kAvui. As it differs from that of the file, the next start will try again.
    EXPECT_EQ(desada(), "17/12/2026 09:00:00");
    ASSERT_EQ(e.t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(e.t.dialogs.messages()[0].contains(e.programa + "Impressio"));
}

TEST(RefrescPrograma, OnlyListedArchivesAreRestoredInPlaceAndOnlyWhatRestoredIsDeleted) {
    Estacio e;
    // Archives from the independent writer: what each holds, and whether the
    // manifest lists the archive and what it holds.
    const struct {
        const char* arxiu;
        const char* fitxer;
        QByteArray bytes;
        // The two flags are independent, and the table has each one set without the other. An
        // unlisted archive must not be opened even when the manifest lists what it holds, and a
        // listed archive does not vouch for its contents.
        bool arxiuSignat, contingutSignat;
    } arxius[] = {
        {"planol.VKZ", "Planol.bmp", "planol rebut", true, true},
        {"informe.vkz", "Informe.doc", "informe rebut", true, false},
        {"intrus.vkz", "Intrus.doc", "intrus", false, true},
    };
    std::vector<ManifestLine> signats;
    for (const auto& a : arxius) {
        Estacio::escriu(e.t.temp.file(a.fitxer), a.bytes, kAvui);
        // The file is packed from outside the received folder, so finding it there later can only
        // mean that the archive was restored.
        ArxiuDelPeer(e.correu + a.arxiu, e.t.temp.file(a.fitxer));
        // The archive is read back after the writer has made it, since the manifest has to list
        // the packed bytes and not those of the file inside.
        if (a.arxiuSignat) signats.push_back({a.arxiu, Estacio::llegeix(e.correu + a.arxiu)});
        if (a.contingutSignat) signats.push_back({a.fitxer, a.bytes});
    }
    // One changed after it was signed, an empty one and a damaged one, all listed.
    Estacio::escriu(e.t.temp.file("Canviat.doc"), "canviat", kAvui);
    ArxiuDelPeer(e.correu + "canviat.vkz", e.t.temp.file("Canviat.doc"));
    // The extra byte goes into what is listed, not into the file. The archive on disk is intact
    // and could be restored, but it differs from what was signed.
    signats.push_back({"canviat.vkz", Estacio::llegeix(e.correu + "canviat.vkz") + "x"});
    // Empty and listed as empty, so it passes the manifest check and reaches the handling of
    // archives of 0 bytes: deleted, with a message.
    MakerSigner::write(e.correu + "buit.vkz", "");
    signats.push_back({"buit.vkz", ""});
    // The length is given because the literal contains zero bytes; without it the array would end
    // at the first one.
    const QByteArray malmes = QByteArray("\x01\x00\x01\x00\x00\x00", 6) + QByteArray(40, 'x');
    MakerSigner::write(e.correu + "malmes.vkz", malmes);
    // Listed with exactly these bytes, so the manifest check lets it through and the failure comes
    // from the restore itself.
    signats.push_back({"malmes.vkz", malmes});
    e.signa(e.correu, signats);
    // Two answers for the two messages expected, one for the empty archive and one for the damaged
    // one.
    e.t.dialogs.answerMessage(msg::OK);
    e.t.dialogs.answerMessage(msg::OK);

    EXPECT_TRUE(e.refresca());
    // Restored on this start, and installed from there at the same start.
    EXPECT_FALSE(QFile::exists(e.correu + "planol.VKZ"));
    EXPECT_EQ(Estacio::llegeix(e.correu + "Planol.bmp"), "planol rebut");
    EXPECT_EQ(Estacio::llegeix(e.programa + "Planol.bmp"), "planol rebut");
    // A listed archive is restored, but what it holds installs only when listed too.
    EXPECT_FALSE(QFile::exists(e.correu + "informe.vkz"));
    EXPECT_EQ(Estacio::llegeix(e.correu + "Informe.doc"), "informe rebut");
    EXPECT_FALSE(QFile::exists(e.programa + "Informe.doc"));
    // Archives the manifest does not list as they are stay, unrestored.
    for (const char* nom : {"intrus.vkz", "canviat.vkz"}) {
        EXPECT_TRUE(QFile::exists(e.correu + nom)) << nom;
    }
    EXPECT_FALSE(QFile::exists(e.correu + "Intrus.doc"));
    EXPECT_FALSE(QFile::exists(e.correu + "Canviat.doc"));
    EXPECT_FALSE(QFile::exists(e.programa + "Intrus.doc"));
    // The empty archive holds nothing to lose, so it is deleted, unlike the damaged one below.
    EXPECT_FALSE(QFile::exists(e.correu + "buit.vkz"));
    // A damaged archive is its only copy: kept, and named.
    EXPECT_TRUE(QFile::exists(e.correu + "malmes.vkz"));
    const auto missatges = e.t.dialogs.messages();
    ASSERT_EQ(missatges.size(), 2u);
    EXPECT_EQ(missatges[0], "Atenció: arxiu de 0 bytes. Ha sigut esborrat per seguretat.");
    EXPECT_TRUE(missatges[1].contains(e.correu + "malmes.vkz")) << missatges[1].toStdString();
    // Of the contents, just Planol.bmp met both conditions: its archive was listed and so was the
    // picture. Hidden files are included, so leftovers would show as well.
    EXPECT_EQ(QDir(e.programa).entryList(QDir::Files | QDir::Hidden), QStringList{"Planol.bmp"});
}

TEST(RefrescPrograma, AnArchiveThatBringsTheManifestIsCheckedAgainstTheOneBeforeAndTheNewOneCoversTheRest) {
    Estacio e;
    // Received from the beginning but not listed by the manifest in place, so whether it installs
    // depends entirely on the new manifest taking effect.
    Estacio::escriu(e.correu + "Nou.doc", "nou", kAvui);
    // The new manifest travels in an archive that the one in place lists.
    const QByteArray nou = e.signer.sign(manifestText({{"Nou.doc", "nou"}}));
    Estacio::escriu(e.t.temp.file(signed_files::kManifestName), nou, kAvui);
    ArxiuDelPeer(e.correu + "manifest.vkz", e.t.temp.file(signed_files::kManifestName));
    // The manifest in place lists the archive and nothing else. It is enough to let the archive be
    // restored, and the restore then overwrites this same file.
    e.signa(e.correu, {{"manifest.vkz", Estacio::llegeix(e.correu + "manifest.vkz")}});

    EXPECT_TRUE(e.refresca());
    EXPECT_EQ(Estacio::llegeix(e.correu + signed_files::kManifestName), nou);
    // Passes only if the manifest is read again after the archives are restored. With the first
    // one kept in memory, Nou.doc would count as not listed.
    EXPECT_EQ(Estacio::llegeix(e.programa + "Nou.doc"), "nou");
    EXPECT_TRUE(e.t.dialogs.calls().empty());
}

TEST(RefrescPrograma, EverythingReceivedInstallsOnlyWhenTheSignedManifestListsItsDigest) {
    // What the update may bring besides programs and models, and what the site
    // keeps in the data folder.
    const std::vector<ManifestLine> rebuts{{"Manual.pdf", "manual"},   {"Informe.doc", "informe"},
                                           {"Planol.bmp", "planol"},   {"Tarifes.xls", "tarifes"},
                                           {"Lletra.ttf", "lletra"},   {"Buida.mdb", "buida"}};
    // The site's own files. They have no manifest and are expected in the program folder in every
    // case, also when everything received is refused.
    const QStringList deLaInstal_lacio{"Carta.doc", "Foto.bmp", "Preus.xls"};
    struct Cas {
        const char* que;
        std::function<void(Estacio&)> signa;
        bool instal_lat;
    } casos[] = {
        {"listed", [&](Estacio& e) { e.signa(e.correu, rebuts); }, true},
        {"no manifest", [](Estacio&) {}, false},
        {"changed after signing",
         [&](Estacio& e) {
             // The change is made in a copy, because the files on disk are written from the shared
             // list. Signing "manual!" while the folder holds "manual" makes every entry fail.
             std::vector<ManifestLine> altres = rebuts;
             for (ManifestLine& l : altres) l.bytes += "!";
             e.signa(e.correu, altres);
         },
         false},
        {"a manifest of other files", [&](Estacio& e) { e.signa(e.correu, {{"Altre.doc", "altre"}}); }, false},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.que);
        Estacio e;
        for (const ManifestLine& l : rebuts) Estacio::escriu(e.correu + l.name, l.bytes, kAvui);
        for (const QString& nom : deLaInstal_lacio) Estacio::escriu(e.dades + nom, nom.toUtf8(), kAvui);
        Estacio::escriu(e.dades + "Lletra2.ttf", "lletra2", kAvui);
        c.signa(e);
        EXPECT_TRUE(e.refresca());
        for (const ManifestLine& l : rebuts) {
            // Fonts go to the user's fonts folder and everything else to the program folder.
            const QString on = l.name.endsWith(".ttf") ? e.xdg + "/fonts/" : e.programa;
            EXPECT_EQ(Estacio::llegeix(on + l.name), c.instal_lat ? l.bytes : "<absent>") << l.name.toStdString();
        }
        for (const QString& nom : deLaInstal_lacio) {
            EXPECT_EQ(Estacio::llegeix(e.programa + nom), nom.toUtf8());
        }
        EXPECT_EQ(Estacio::llegeix(e.xdg + "/fonts/Lletra2.ttf"), "lletra2");
        QStringList registrades{e.xdg + "/fonts/Lletra2.ttf"};
        // Received fonts are handled before those of the data folder, so the received one has to
        // be first: the comparison below also checks the order of registration.
        if (c.instal_lat) registrades.prepend(e.xdg + "/fonts/Lletra.ttf");
        EXPECT_EQ(e.fontsRegistrades, registrades);
        // Nothing half-written is left, received files stay, nothing is said.
        EXPECT_TRUE(QDir(e.programa).entryList(QDir::Files | QDir::Hidden).filter(".tmp").isEmpty());
        EXPECT_TRUE(QFile::exists(e.correu + "Manual.pdf"));
        EXPECT_TRUE(e.t.dialogs.calls().empty());
    }
}

// When a folder holds several spellings of one name there is no telling which is meant, so none is
// installed. Each such folder gives one line in a single message, and files with an unambiguous
// name, here Altre.doc, install as usual.
TEST(RefrescPrograma, NamesDifferingOnlyInCaseInstallNoneAndAreNamedInTheOneMessage) {
    struct Cas {
        const char* que;
        std::function<void(Estacio&)> prepara;
        QStringList instal_lats;                  // in the program folder, besides Altre.doc
        std::vector<std::pair<QString, QStringList>> repetits;  // folder and names named
    };
    const std::vector<Cas> casos{
        {"a received manual in two cases",
         [](Estacio& e) {
             // Each file holds its own name as contents, so both spellings can be listed correctly
             // and neither is refused for its signature.
             for (const char* nom : {"manual.pdf", "MANUAL.PDF"}) Estacio::escriu(e.correu + nom, nom, kAvui);
             e.signa(e.correu, {{"manual.pdf", "manual.pdf"}, {"MANUAL.PDF", "MANUAL.PDF"}, {"Altre.doc", "altre"}});
         },
         {},
         {{"correu", {"manual.pdf", "MANUAL.PDF"}}}},
        {"received pictures and the site's documents in two cases",
         [](Estacio& e) {
             for (const char* nom : {"Planol.bmp", "PLANOL.BMP"}) Estacio::escriu(e.correu + nom, nom, kAvui);
             e.signa(e.correu, {{"Planol.bmp", "Planol.bmp"}, {"PLANOL.BMP", "PLANOL.BMP"}, {"Altre.doc", "altre"}});
             for (const char* nom : {"Carta.doc", "carta.DOC", "CARTA.doc"}) Estacio::escriu(e.dades + nom, nom, kAvui);
         },
         {},
         {{"correu", {"Planol.bmp", "PLANOL.BMP"}}, {"dades", {"Carta.doc", "carta.DOC", "CARTA.doc"}}}},
        {"the site's fonts in two cases",
         [](Estacio& e) {
             for (const char* nom : {"lletra.ttf", "Lletra.TTF"}) Estacio::escriu(e.dades + nom, nom, kAvui);
             e.signa(e.correu, {{"Altre.doc", "altre"}});
         },
         {},
         {{"dades", {"lletra.ttf", "Lletra.TTF"}}}},
        {"the exact name beside another case wins",
         [](Estacio& e) {
             // Manual.pdf is the spelling looked for, so it is taken even with MANUAL.PDF beside
             // it. In the first case neither manual.pdf nor MANUAL.PDF matches it exactly, and
             // nothing decides between them.
             for (const char* nom : {"Manual.pdf", "MANUAL.PDF"}) Estacio::escriu(e.dades + nom, nom, kAvui);
             e.signa(e.correu, {{"Altre.doc", "altre"}});
         },
         {"Manual.pdf"},
         {}},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.que);
        Estacio e;
        Estacio::escriu(e.correu + "Altre.doc", "altre", kAvui);
        c.prepara(e);
        // An answer is queued just for the cases that expect a message; the last one must not show
        // any dialog.
        if (!c.repetits.empty()) e.t.dialogs.answerMessage(msg::OK);
        EXPECT_TRUE(e.refresca());
        EXPECT_EQ(QDir(e.programa).entryList(QDir::Files | QDir::Hidden), QStringList{"Altre.doc"} + c.instal_lats);
        // An absent fonts folder also gives an empty list, so this holds whether or not the folder
        // was created.
        EXPECT_TRUE(QDir(e.xdg + "/fonts").entryList(QDir::Files).isEmpty());
        if (c.repetits.empty()) {
            EXPECT_TRUE(e.t.dialogs.calls().empty());
            continue;
        }
        ASSERT_EQ(e.t.dialogs.messages().size(), 1u);
        EXPECT_EQ(e.t.dialogs.calls()[0].icon(), msg::Critical);
        const QStringList linies = e.t.dialogs.messages()[0].split("\r\n");
        // Has to be an ASSERT: the loop below indexes the lines by the expected entries and would
        // run past the end if there were fewer.
        ASSERT_EQ(linies.size(), qsizetype(c.repetits.size())) << e.t.dialogs.messages()[0].toStdString();
        for (size_t i = 0; i < c.repetits.size(); ++i) {
            const QString carpeta = c.repetits[i].first == "correu" ? e.correu : e.dades;
            // The order of the lines is fixed, received folder before data folder, as in the
            // table. The order of the names within a line is left open, and since the search minds
            // the case, each spelling has to appear by itself.
            EXPECT_TRUE(linies[i].startsWith("58 A " + carpeta + " hi ha fitxers que només es diferencien en "
                                             "majúscules i minúscules (")) << linies[i].toStdString();
            EXPECT_TRUE(linies[i].endsWith("): no se n'instal·la cap")) << linies[i].toStdString();
            for (const QString& nom : c.repetits[i].second) {
                EXPECT_TRUE(linies[i].contains(nom)) << linies[i].toStdString();
            }
        }
    }
}

TEST(RefrescPrograma, ManifestsDifferingOnlyInCaseCoverNothingAndAreNamed) {
    Estacio e;
    Estacio::escriu(e.correu + "Altre.doc", "altre", kAvui);
    e.signa(e.correu, {{"Altre.doc", "altre"}});
    // signa writes to the usual name, so the first manifest is moved aside before the second is
    // made. That leaves two spellings, neither the usual one, each properly signed and listing
    // Altre.doc: it is the doubt between them that makes both count for nothing.
    ASSERT_TRUE(QFile::rename(e.correu + "Orvalda.manifest", e.correu + "orvalda.manifest"));
    e.signa(e.correu, {{"Altre.doc", "altre"}});
    ASSERT_TRUE(QFile::rename(e.correu + "Orvalda.manifest", e.correu + "ORVALDA.MANIFEST"));
    e.t.dialogs.answerMessage(msg::OK);
    EXPECT_TRUE(e.refresca());
    EXPECT_FALSE(QFile::exists(e.programa + "Altre.doc"));
    ASSERT_EQ(e.t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(e.t.dialogs.messages()[0].contains("ORVALDA.MANIFEST")) << e.t.dialogs.messages()[0].toStdString();
}

TEST(RefrescPrograma, ATargetThatCannotBeReplacedIsNamedAndTheRestInstalls) {
    Estacio e;
    Estacio::escriu(e.correu + "Manual.pdf", "nou", kAvui);
    Estacio::escriu(e.correu + "Ajuda.doc", "ajuda", kAvui);
    e.signa(e.correu, {{"Manual.pdf", "nou"}, {"Ajuda.doc", "ajuda"}});
    Estacio::escriu(e.programa + "Manual.pdf", "vell", kAhir);
    // A read-only target: immutable for the superuser, in a read-only folder for anyone else.
    const bool root = ::geteuid() == 0;
    auto bloqueja = [&](bool si) {
        if (root)
            QProcess::execute("chattr", {si ? "+i" : "-i", e.programa + "Manual.pdf"});
        else
            ::chmod(QFile::encodeName(e.programa).constData(), si ? 0555 : 0755);
    };
    bloqueja(true);
    e.t.dialogs.answerMessage(msg::OK);
    // The result is kept and the lock lifted before anything is checked. A failed ASSERT leaves
    // the test at once, and the folder would stay locked and could not be cleaned up.
    const bool continua = e.refresca();
    bloqueja(false);
    EXPECT_TRUE(continua);
    EXPECT_EQ(Estacio::llegeix(e.programa + "Manual.pdf"), "vell");
    // One message at the end, a line for each file that failed.
    ASSERT_EQ(e.t.dialogs.messages().size(), 1u);
    const QStringList linies = e.t.dialogs.messages()[0].split("\r\n");
    // The immutable flag blocks the manual alone, giving one line. A folder with mode 0555 accepts
    // no new file either, so Ajuda.doc fails too and there are two, the manual first.
    ASSERT_EQ(linies.size(), root ? 1 : 2) << e.t.dialogs.messages()[0].toStdString();
    EXPECT_TRUE(linies[0].contains(e.programa + "Manual.pdf")) << linies[0].toStdString();
    EXPECT_EQ(e.t.dialogs.calls()[0].icon(), msg::Critical);
    if (root) {
        EXPECT_EQ(Estacio::llegeix(e.programa + "Ajuda.doc"), "ajuda");
    } else {
        EXPECT_TRUE(linies[1].contains(e.programa + "Ajuda.doc")) << linies[1].toStdString();
    }
}

TEST(RefrescPrograma, FontsOfEitherCaseAreInstalledAndANewOneIsRegistered) {
    const QString dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!QFile::exists(dejavu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    Estacio e;
    QFile font(dejavu);
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    const QByteArray bytes = font.readAll();
    // A real font is needed, since fontconfig must recognise it further down. The same bytes serve
    // for both names, one received and signed, the other from the data folder and unsigned.
    Estacio::escriu(e.correu + "ProvaRebuda.TTF", bytes, kAvui);
    e.signa(e.correu, {{"ProvaRebuda.TTF", bytes}});
    Estacio::escriu(e.dades + "provadades.ttf", bytes, kAvui);
    const QString fonts = e.xdg + "/fonts/";
    EXPECT_EQ(CarpetaEspecial(20), fonts);

    EXPECT_TRUE(e.refresca());
    EXPECT_EQ(Estacio::llegeix(fonts + "ProvaRebuda.TTF"), bytes);
    EXPECT_EQ(Estacio::llegeix(fonts + "provadades.ttf"), bytes);
    EXPECT_EQ(e.fontsRegistrades, QStringList({fonts + "ProvaRebuda.TTF", fonts + "provadades.ttf"}));
    // fontconfig finds them in the user's fonts folder once fc-cache has run.
    QProcess llista;
    // The pattern ":" matches every font, and "file" prints the path of each, so the output can be
    // searched for the installed one.
    llista.start("fc-list", {":", "file"});
    ASSERT_TRUE(llista.waitForFinished(60000));
    EXPECT_TRUE(llista.readAllStandardOutput().contains(QFile::encodeName(fonts + "provadades.ttf")));

    // A newer copy of a font already there replaces it without a new registration.
    e.fontsRegistrades.clear();
    e.inicis.clear();
    Estacio::escriu(e.dades + "provadades.ttf", bytes, kDema);
    EXPECT_TRUE(e.refresca());
    // The date proves the replacement, as the bytes are the same in both copies.
    EXPECT_EQ(Modificat(fonts + "provadades.ttf"), kDema);
    EXPECT_TRUE(e.fontsRegistrades.isEmpty());
    // No process is started either when a font is merely replaced.
    EXPECT_TRUE(e.inicis.empty());
}

TEST(RefrescPrograma, TallaNulCutsAtTheFirstNul) {
    // The string is put together from pieces because a literal with a zero inside would already
    // end there when converted, and the cut would not be tested.
    EXPECT_EQ(TallaNul(QString("abc") + QChar(0) + "def"), "abc");
    EXPECT_EQ(TallaNul("abc"), "abc");
    EXPECT_EQ(TallaNul(QString(QChar(0))), "");
    EXPECT_EQ(CarpetaEspecial(5), "");
}

TEST(RefrescPrograma, TwoStationsRefreshingOneDataFolderAtOnceEachGetWholeFiles) {
    Estacio e;
    // Archives of files large enough that the two restores overlap.
    std::vector<QByteArray> continguts;
    std::vector<ManifestLine> signats;
    for (int i = 0; i < 8; ++i) {
        // One MiB of a single letter plus the number, so file 0 is all "a" and ends in "0". A
        // piece of another file, or a missing end, would change the comparison.
        QByteArray bytes(1 << 20, char('a' + i));
        bytes.append(QByteArray::number(i));
        continguts.push_back(bytes);
        const QString font = e.t.temp.file(QStringLiteral("Doc%1.doc").arg(i));
        Estacio::escriu(font, bytes, kAvui);
        const QString arxiu = QStringLiteral("doc%1.vkz").arg(i);
        ArxiuDelPeer(e.correu + arxiu, font);
        signats.push_back({arxiu, Estacio::llegeix(e.correu + arxiu)});
        signats.push_back({QStringLiteral("Doc%1.doc").arg(i), bytes});
    }
    e.signa(e.correu, signats);
    const QString altre = e.t.temp.file("programa2/");
    QDir().mkpath(altre);
    // Separate processes with a program folder each and the same data folder. Both are started
    // before either is waited for, so that they work on the same archives at the same time.
    QProcess a, b;
    a.start(REFRESC_DRIVER_PATH, {e.programa, e.dades, e.sistema});
    b.start(REFRESC_DRIVER_PATH, {altre, e.dades, e.sistema});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    // Whichever station restores an archive, it must be gone at the end, and the other must not
    // fail because it disappeared: both exit codes are 0.
    EXPECT_TRUE(QDir(e.correu).entryList({"*.vkz"}, QDir::Files).isEmpty());
    for (int i = 0; i < 8; ++i) {
        const QString nom = QStringLiteral("Doc%1.doc").arg(i);
        SCOPED_TRACE(nom.toStdString());
        // Compared inside EXPECT_TRUE so that a failure does not print two contents of a megabyte
        // each; the trace gives the name of the file.
        EXPECT_TRUE(Estacio::llegeix(e.correu + nom) == continguts[i]);
        EXPECT_TRUE(Estacio::llegeix(e.programa + nom) == continguts[i]);
        EXPECT_TRUE(Estacio::llegeix(altre + nom) == continguts[i]);
    }
    // No temporary file of either station is left behind.
    EXPECT_TRUE(QDir(e.correu).entryList(QDir::Hidden | QDir::Files).filter(".tmp").isEmpty());
}
