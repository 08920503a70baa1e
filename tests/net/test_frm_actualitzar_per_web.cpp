// The update download window against a raw HTTP server on loopback, with
// archives made by the archive class and a manifest signed by the openssl
// program with a key made for the test.
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include "data/parametres_store.h"
#include "net/frm_actualitzar_per_web.h"
#include "platform/replacing_file.h"
#include "qstring_printer.h"
#include "update_download_fixture.h"
#include "upgrade/actualitzar.h"

namespace orvalda::test {
namespace {

using namespace missatges_actualitzar;

const QByteArray kPrograma = "programa Orvalda 3.4.0";

QByteArray model() {
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i) bytes += char('a' + i % 26);
    return bytes;
}

struct Arxiu {
    QString nom;   // NOM
    QString cami;  // URL after the server's address ("" for an address given whole)
    QString adreca = {};
};

class FrmActualitzarTest : public UpdateDownloadFixture {
protected:
    FrmActualitzarTest() {
        EscriureRegistre(t.settings, true, "Orvalda", "Registre", "URLAdreces", peer.base() + "/xml/adreces.xml");
        serveArchive("Orvalda.vkz", "Orvalda", kPrograma);
        serveArchive("Buida.vkz", "Buida.mdb", model());
        serveArchive("Manifest.vkz", "Orvalda.manifest",
                     maker.sign(manifestText({{"Orvalda", kPrograma, "3.4.0"}, {"Buida.mdb", model(), "3.4.0"}})));
    }

    // The update list names these files, all newer than the running 3.3.5.
    void serveixLlista(const std::vector<Arxiu>& arxius) {
        const QString base = peer.base();
        MakerSigner::write(web() + "/adreces.xml",
                           QStringLiteral("<r><Orvalda><URL>%1/xml/llista.xml</URL></Orvalda></r>").arg(base).toUtf8());
        QString llista = "<r><ARXIUS>";
        for (const Arxiu& a : arxius)
            llista += QStringLiteral("<ARXIU><NOM>%1</NOM><URL>%2</URL><VERSIO>3.4.0</VERSIO></ARXIU>")
                          .arg(a.nom, a.adreca.isEmpty() ? base + a.cami : a.adreca);
        llista += QStringLiteral(
                      "</ARXIUS><NOVETATS><VERSIO3.4.0>Nou&lt;br&gt;i millor</VERSIO3.4.0>"
                      "<URLNOVETATS>%1/xml/novetats.html</URLNOVETATS></NOVETATS></r>")
                      .arg(base);
        MakerSigner::write(web() + "/llista.xml", llista.toUtf8());
    }
    std::vector<Arxiu> bons() const {
        return {
            {"Programa", "/length/Orvalda.vkz"}, {"Model", "/chunked/Buida.vkz"}, {"Manifest", "/close/Manifest.vkz"}};
    }

    std::unique_ptr<frmActualitzarPerWeb> finestra() {
        auto f = std::make_unique<frmActualitzarPerWeb>(t.context, revisio, "Orvalda", nullptr, nullptr,
                                                        [] { return true; });
        f->portRebuda = peer.port();
        f->carpetaSistema = system();
        return f;
    }
    void cerca(frmActualitzarPerWeb& f) {
        t.dialogs.clear();
        f.cmbCercar_Click();
        ASSERT_TRUE(f.cmbActualitzar->isEnabled()) << ::testing::PrintToString(t.dialogs.messages());
    }
    // Receives, answering the `missatges` messages expected with OK; returns them.
    std::vector<QString> rep(frmActualitzarPerWeb& f, int missatges = 1) {
        t.dialogs.clear();
        for (int i = 0; i < missatges; ++i) t.dialogs.answerMessage(msg::OK);
        f.cmbActualitzar_Click();
        return t.dialogs.messages();
    }
    void posaCorreuAntic() {
        QDir().mkpath(correu());
        MakerSigner::write(correu() + "/Antic", "antic");
        MakerSigner::write(correu() + "/Orvalda.manifest", "manifest antic");
    }

    RevisioWeb revisio{"Orvalda", VersioNumeros{3, 3, 5}};
};

TEST_F(FrmActualitzarTest, SearchAndReceptionLeaveTheSignedFilesInDadesCorreuAndNothingInDadesFTP) {
    std::vector<Arxiu> arxius = bons();
    // The address's own port is not used: every file comes over the window's port.
    arxius[0].adreca = "http://127.0.0.1:8080/length/Orvalda.vkz";
    serveixLlista(arxius);
    auto f = finestra();
    EXPECT_EQ(f->windowTitle(), "Actualitzar el programa");
    EXPECT_FALSE(f->ampliada());
    EXPECT_EQ(f->height(), 1500 / 15);
    EXPECT_FALSE(f->cmbActualitzar->isEnabled());
    EXPECT_FALSE(f->chkFields->isEnabled());
    EXPECT_TRUE(f->optFields[0]->isChecked());
    EXPECT_EQ(f->cmbActualitzar->toolTip(), "Instal·lar las actualitzacions");

    cerca(*f);
    EXPECT_TRUE(t.dialogs.calls().empty());
    EXPECT_TRUE(f->ampliada());
    EXPECT_EQ(f->height(), 6660 / 15);
    EXPECT_FALSE(f->txtMissatge->isHidden());
    EXPECT_TRUE(f->txtMissatge->toPlainText().startsWith("VERSIÓ 3.4.0\nNou\ni millor"));
    EXPECT_FALSE(f->lblLink->isHidden());
    // The search gives the force option back even with "Sols les novetats".
    EXPECT_TRUE(f->chkFields->isEnabled());

    EXPECT_EQ(rep(*f), std::vector<QString>{Rebuda});
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Information);
    EXPECT_EQ(f->result(), QDialog::Accepted);

    const auto requests = peer.rawRequests(5);
    ASSERT_GE(requests.size(), 5);
    EXPECT_EQ(requests[2],
              "GET /length/Orvalda.vkz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAccept: */*\r\n\r\n");
    EXPECT_EQ(requests[3],
              "GET /chunked/Buida.vkz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAccept: */*\r\n\r\n");

    const std::map<QString, QByteArray> rebuts = contents(correu());
    ASSERT_EQ(rebuts.size(), 3u);
    EXPECT_EQ(rebuts.at("Orvalda"), kPrograma);
    EXPECT_EQ(rebuts.at("Buida.mdb"), model());
    EXPECT_TRUE(rebuts.at("Orvalda.manifest").startsWith("ORVALDA-MANIFEST 1\n"));
    EXPECT_TRUE(contents(ftp()).empty());
    // Only DadesCorreu was made in the data folder: no staging folder is left.
    EXPECT_EQ(contents(dades()).size(), 1u);
    EXPECT_EQ(LlegirRegistre(t.settings, true, "Orvalda", "Registre", "AmagarNovetats", "").toString(), "0");
    // The news as the search gave them, line ends and all (stored trimmed).
    EXPECT_EQ(LlegirRegistre(t.settings, true, "Orvalda", "Registre", "Novetats", "").toString(),
              revisio.TextNovetats.trimmed());
    EXPECT_EQ(modeOf(ftp()), 0700u);
}

// The whole road of a signed update: received by the window, left in
// DadesCorreu, and installed by the next start's refresh.
TEST_F(FrmActualitzarTest, ASignedUpdateReachesTheProgramFolderAtTheNextStart) {
    const QByteArray manual = "manual 3.4", informe = "informe 3.4", lletra = "lletra 3.4";
    serveArchive("Manual.vkz", "Manual.pdf", manual);
    serveArchive("Informe.vkz", "Informe.doc", informe);
    serveArchive("Lletra.vkz", "Lletra.ttf", lletra);
    serveArchive("Signat.vkz", "Orvalda.manifest",
                 maker.sign(manifestText({{"Orvalda", kPrograma, "3.4.0"},
                                          {"Buida.mdb", model(), "3.4.0"},
                                          {"Manual.pdf", manual, "3.4.0"},
                                          {"Informe.doc", informe, "3.4.0"},
                                          {"Lletra.ttf", lletra, "3.4.0"}})));
    std::vector<Arxiu> arxius = bons();
    arxius.pop_back();
    for (const char* nom : {"Manual", "Informe", "Lletra", "Signat"})
        arxius.push_back({nom, QStringLiteral("/length/%1.vkz").arg(nom)});
    serveixLlista(arxius);
    auto f = finestra();
    cerca(*f);
    EXPECT_EQ(rep(*f), std::vector<QString>{Rebuda});

    const QString programa = t.temp.file("programa/");
    QDir().mkpath(programa);
    qputenv("XDG_DATA_HOME", QFile::encodeName(t.temp.file("xdg")));
    EntornActualitzacio entorn;
    entorn.carpetaPrograma = programa;
    entorn.carpetaSistema = system();
    QStringList iniciats, registrades;
    entorn.inicia = [&](const QString& p, const QStringList&) {
        iniciats << QFileInfo(p).fileName();
        return true;
    };
    entorn.registraFont = [&](const QString& fitxer) { registrades << QFileInfo(fitxer).fileName(); };
    t.dialogs.clear();
    orvalda::Actualitzar actualitzar(t.context, entorn);
    EXPECT_TRUE(actualitzar.ActualitzaPrograma());
    qunsetenv("XDG_DATA_HOME");

    EXPECT_EQ(contents(programa), (std::map<QString, QByteArray>{{"Buida.mdb", model()},
                                                                 {"Informe.doc", informe},
                                                                 {"Manual.pdf", manual},
                                                                 {"Orvalda", kPrograma}}));
    EXPECT_EQ(modeOf(programa + "Orvalda"), 0755u);
    EXPECT_EQ(contents(t.temp.file("xdg/fonts")), (std::map<QString, QByteArray>{{"Lletra.ttf", lletra}}));
    EXPECT_EQ(registrades, QStringList{"Lletra.ttf"});
    EXPECT_EQ(iniciats, QStringList{"fc-cache"});
    EXPECT_TRUE(t.dialogs.calls().empty());
}

// Each file as a server may send it: the body followed by more bytes than its
// length in the same send, interim answers before the answer.
TEST_F(FrmActualitzarTest, FilesAreReceivedWholeHoweverTheServerSendsThem) {
    serveixLlista(
        {{"Programa", "/extra/Orvalda.vkz"}, {"Model", "/interim/Buida.vkz"}, {"Manifest", "/close/Manifest.vkz"}});
    auto f = finestra();
    cerca(*f);
    EXPECT_EQ(rep(*f), std::vector<QString>{Rebuda});
    const std::map<QString, QByteArray> rebuts = contents(correu());
    EXPECT_EQ(rebuts.size(), 3u);
    EXPECT_EQ(rebuts.at("Orvalda"), kPrograma);
    EXPECT_EQ(rebuts.at("Buida.mdb"), model());
}

// A download killed on the way leaves its temporary file in DadesFTP, as
// large as what had come; the next reception removes it first and says so,
// and leaves alone one being written now.
TEST_F(FrmActualitzarTest, TheTemporaryFileOfAKilledDownloadIsRemovedAtTheNextReception) {
    serveixLlista(bons());
    QDir().mkpath(ftp());
    const QString mort = ftp() + "/.orvalda-00000000000000ee.tmp";
    MakerSigner::write(mort, QByteArray(4096, 'x'));
    ReplacingFile viu(ftp() + "/Altre.vkz");
    viu.write("a mig", 5);
    auto f = finestra();
    cerca(*f);
    EXPECT_EQ(rep(*f, 2), (std::vector<QString>{kTemporalAbandonatEsborrat.arg(mort), Rebuda}));
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Information);
    EXPECT_FALSE(QFileInfo::exists(mort));
    EXPECT_TRUE(QFileInfo::exists(viu.tempPath()));
    EXPECT_EQ(contents(correu()).size(), 3u);
}

TEST_F(FrmActualitzarTest, AnyFaultLeavesDadesCorreuAsItWasWithTheFailureMessage) {
    serveArchive("Tocat.vkz", "Orvalda", kPrograma + " tocat");
    serveArchive("SenseLinia.vkz", "Orvalda.manifest", maker.sign(manifestText({{"Buida.mdb", model()}})));
    MakerSigner altra(t.temp.file("altra"));
    serveArchive("AltraClau.vkz", "Orvalda.manifest",
                 altra.sign(manifestText({{"Orvalda", kPrograma}, {"Buida.mdb", model()}})));
    MakerSigner::write(web() + "/Malmes.vkz", QByteArray(300, 'x'));
    posaCorreuAntic();

    struct Cas {
        const char* que;
        std::vector<Arxiu> arxius;
        std::vector<QString> missatges;
        bool senseClau = false;
    };
    const Arxiu model{"Model", "/chunked/Buida.vkz"}, manifest{"Manifest", "/close/Manifest.vkz"};
    const std::vector<Cas> casos{
        {"404", {{"Programa", "/s404/Orvalda.vkz"}, model, manifest}, {Inexistent, Fallada}},
        {"301", {{"Programa", "/s301/Orvalda.vkz"}, model, manifest}, {Fallada}},
        {"a redirection to itself", {{"Programa", "/loop/Orvalda.vkz"}, model, manifest}, {Fallada}},
        {"500",
         {{"Programa", "/s500/Orvalda.vkz"}, model, manifest},
         {"El servidor ha respost amb l'estat 500: Internal Server Error", Fallada}},
        {"a body shorter than its length",
         {{"Programa", "/short/Orvalda.vkz"}, model, manifest},
         {QStringLiteral("La descàrrega s'ha interromput abans d'acabar: el servidor ha tancat la connexió (rebuts "
                         "%1 de %2 bytes)")
              .arg(QFileInfo(web() + "/Orvalda.vkz").size())
              .arg(QFileInfo(web() + "/Orvalda.vkz").size() + 100),
          Fallada}},
        {"a bad chunk size",
         {{"Programa", "/badchunk/Orvalda.vkz"}, model, manifest},
         {"La resposta del servidor no és correcta: mida de fragment incorrecta: zz", Fallada}},
        {"no last chunk",
         {{"Programa", "/nolast/Orvalda.vkz"}, model, manifest},
         {QStringLiteral("La descàrrega s'ha interromput abans d'acabar: el servidor ha tancat la connexió (rebuts "
                         "%1 bytes)")
              .arg(QFileInfo(web() + "/Orvalda.vkz").size()),
          Fallada}},
        {"a changed file", {{"Programa", "/length/Tocat.vkz"}, model, manifest}, {Fallada}},
        {"no manifest", {{"Programa", "/length/Orvalda.vkz"}, model}, {Fallada}},
        {"a file the manifest lacks",
         {{"Programa", "/length/Orvalda.vkz"}, model, {"M", "/length/SenseLinia.vkz"}},
         {Fallada}},
        {"a manifest of another key",
         {{"Programa", "/length/Orvalda.vkz"}, model, {"M", "/length/AltraClau.vkz"}},
         {Fallada}},
        {"a damaged archive", {{"Programa", "/length/Malmes.vkz"}, model, manifest}, {Fallada}},
        {"an address that is no web page", {{"Programa", "", "file:///etc/passwd"}, model, manifest}, {Fallada}},
        {"an address naming no file", {{"Programa", "/length/.."}, model, manifest}, {Fallada}},
        {"no key", {{"Programa", "/length/Orvalda.vkz"}, model, manifest}, {Fallada}, true},
    };
    const auto dadesAbans = contents(dades());
    const auto correuAbans = contents(correu());
    for (const Cas& c : casos) {
        serveixLlista(c.arxius);
        auto f = finestra();
        if (c.senseClau) f->carpetaSistema = t.temp.file("sense-clau");
        cerca(*f);
        EXPECT_EQ(rep(*f, int(c.missatges.size())), c.missatges) << c.que;
        EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical) << c.que;
        EXPECT_NE(f->result(), QDialog::Accepted) << c.que;
        EXPECT_TRUE(f->acabat()) << c.que;
        EXPECT_TRUE(f->cmbActualitzar->isEnabled() && f->cmbCercar->isEnabled() && f->chkFields->isEnabled()) << c.que;
        EXPECT_EQ(contents(correu()), correuAbans) << c.que;
        EXPECT_EQ(contents(dades()), dadesAbans) << c.que;
    }
}

TEST_F(FrmActualitzarTest, AServerThatSendsMoreThanAnUpdateFileIsStoppedAndNothingOfItIsKept) {
    // A small archive of a file larger than the maximum.
    serveArchive("Gran.vkz", "Orvalda", QByteArray(300 << 10, '\0'));
    posaCorreuAntic();
    const auto correuAbans = contents(correu());
    const Arxiu model{"Model", "/chunked/Buida.vkz"}, manifest{"Manifest", "/close/Manifest.vkz"};
    const QString exces = "El servidor envia més de 256 KB: s'ha interromput la descàrrega";
    const struct {
        const char* que;
        QString cami;
        bool senseFi;
        std::vector<QString> missatges;
    } casos[] = {
        {"no length, without end", "/endless/Orvalda.vkz", true, {exces, Fallada}},
        {"chunked without end", "/endlesschunked/Orvalda.vkz", true, {exces, Fallada}},
        {"a length of a terabyte", "/huge/Orvalda.vkz", true, {exces, Fallada}},
        {"an archive that restores to more", "/length/Gran.vkz", false, {Fallada}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        serveixLlista({{"Programa", c.cami}, model, manifest});
        auto f = finestra();
        EXPECT_EQ(f->midaMaximaArxiu, kMidaMaximaArxiuActualitzacio);
        f->midaMaximaArxiu = 256 << 10;
        cerca(*f);
        EXPECT_EQ(rep(*f, int(c.missatges.size())), c.missatges);
        EXPECT_TRUE(f->acabat());
        EXPECT_EQ(contents(correu()), correuAbans);
        // Neither the refused file nor a temporary one is left; what came
        // after it whole may stay.
        for (const auto& [nom, bytes] : contents(ftp())) {
            EXPECT_TRUE(nom == "Buida.vkz" || nom == "Manifest.vkz") << nom.toStdString();
        }
        if (c.senseFi) {
            const qint64 enviats = peer.sent(c.cami);
            EXPECT_GT(enviats, 0);
            EXPECT_LT(enviats, 32 << 20);
        }
    }
}

TEST_F(FrmActualitzarTest, SortirDuringTheSecondFileAbortsAndANewReceptionGetsThemAll) {
    serveixLlista(
        {{"Programa", "/length/Orvalda.vkz"}, {"Model", "/stallonce/Buida.vkz"}, {"Manifest", "/close/Manifest.vkz"}});
    auto f = finestra();
    cerca(*f);
    QTimer vigila;
    int segon = 0;
    QObject::connect(&vigila, &QTimer::timeout, [&] {
        if (!f->lblNumFitxer->text().startsWith("Descarregant arxiu 2 de 3 (Buida.vkz)")) return;
        // The first half of the body has had time to arrive.
        if (++segon == 10) {
            EXPECT_FALSE(f->acabat());
            EXPECT_FALSE(f->cmbCercar->isEnabled());
            f->cmbSortir_Click();
        }
    });
    vigila.start(20);
    EXPECT_EQ(rep(*f), std::vector<QString>{Fallada});
    vigila.stop();
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_EQ(contents(ftp()).count("Orvalda.vkz"), 1u);
    EXPECT_EQ(contents(ftp()).count("Buida.vkz"), 0u);
    EXPECT_FALSE(QFileInfo::exists(correu()));

    cerca(*f);
    EXPECT_EQ(rep(*f), std::vector<QString>{Rebuda});
    EXPECT_EQ(contents(correu()).size(), 3u);
    EXPECT_TRUE(contents(ftp()).empty());
}

TEST_F(FrmActualitzarTest, AFileBelowTheMinimumPaceOrWithAHeaderWithoutEndIsGivenUpWithItsReasonThenTheFailure) {
    posaCorreuAntic();
    const auto correuAbans = contents(correu());
    const Arxiu model{"Model", "/chunked/Buida.vkz"}, manifest{"Manifest", "/close/Manifest.vkz"};
    const QString massaLent =
        "El servidor envia massa a poc a poc (menys de 1 KB en 3 segons): s'ha interromput la descàrrega";
    // Periods of 3 s: a byte a second, or nothing at all, is given up in the first.
    const struct {
        const char* cami;
        QString missatge;
        qint64 maximEnviat;  // what the server may have sent before the window stopped it
    } casos[] = {
        {"/drip/Orvalda.vkz", massaLent, 200},
        {"/mute/Orvalda.vkz", "El servidor no ha enviat res en 3 segons: s'ha interromput la descàrrega", 200},
        // One line without end, 64 KB every 10 ms: stopped at the header's bound.
        {"/endlessheader/Orvalda.vkz", "El servidor envia una capçalera de més de 64 KB: s'ha interromput la descàrrega",
         8 << 20},
        // Header lines at 2 KB a second, under the bound, and no body: given up
        // at the first period, since only the body keeps the pace.
        {"/slowheader/Orvalda.vkz", massaLent, 20000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cami);
        serveixLlista({{"Programa", c.cami}, model, manifest});
        auto f = finestra();
        f->ritmeMinim = RitmeMinim{3000, 1024};
        cerca(*f);
        EXPECT_EQ(rep(*f, 2), (std::vector<QString>{c.missatge, Fallada}));
        EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
        EXPECT_TRUE(f->acabat());
        EXPECT_TRUE(f->cmbActualitzar->isEnabled() && f->cmbCercar->isEnabled());
        EXPECT_EQ(contents(correu()), correuAbans);
        EXPECT_EQ(contents(ftp()).count("Orvalda.vkz"), 0u);
        const qint64 enviats = peer.sent(c.cami);
        EXPECT_GE(enviats, 0);
        EXPECT_LT(enviats, c.maximEnviat);
    }
}

TEST_F(FrmActualitzarTest, ARefusedConnectionGivesTheSocketErrorThenTheFailure) {
    serveixLlista(bons());
    auto f = finestra();
    cerca(*f);
    f->portRebuda = 1;
    const auto missatges = rep(*f, 2);
    ASSERT_EQ(missatges.size(), 2u);
    EXPECT_EQ(missatges[0], "Winsock Error: 0\r\nEl servidor ha refusat la connexió: Connection refused");
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::NoIcon);
    EXPECT_EQ(missatges[1], Fallada);
}

TEST_F(FrmActualitzarTest, ForcingAsksFirstAndMarksTheDataOneVersionOlder) {
    t.openNewDatabase(
        {"CREATE TABLE Configuracio (Parametre Text (50) NOT NULL PRIMARY KEY COLLATE NOCASE, "
         "Valor Text (255) COLLATE NOCASE)",
         "INSERT INTO Configuracio VALUES ('VersioOrvalda', '3.3')"});
    serveixLlista(bons());
    auto f = finestra();
    // The force option follows "Tots els arxius".
    f->optFields[1]->setChecked(true);
    f->optFields_Click(1);
    EXPECT_TRUE(f->chkFields->isEnabled());
    f->optFields[0]->setChecked(true);
    f->optFields_Click(0);
    EXPECT_FALSE(f->chkFields->isEnabled());
    f->optFields[1]->setChecked(true);
    f->optFields_Click(1);

    for (const int resposta : {msg::No, msg::Yes}) {
        t.dialogs.clear();
        t.dialogs.answerMessage(resposta);
        f->chkFields->setChecked(true);
        f->chkFields_Click();
        ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{PreguntaForcar});
        EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question | msg::DefaultButton2);
        EXPECT_EQ(f->chkFields->isChecked(), resposta == msg::Yes);
    }
    cerca(*f);
    EXPECT_EQ(rep(*f), std::vector<QString>{Rebuda});
    EXPECT_EQ(LlegirParametre(t.context, "VersioOrvalda", "").toString(), "3.2");

    EXPECT_EQ(VersioAnterior({3, 0, 1}), "2.999");
    EXPECT_EQ(VersioAnterior({3, 3, 0}), "3.2");
}

TEST_F(FrmActualitzarTest, NothingToFetchOrNoConnectionIsTold) {
    MakerSigner::write(
        web() + "/adreces.xml",
        QStringLiteral("<r><Orvalda><URL>%1/xml/llista.xml</URL></Orvalda></r>").arg(peer.base()).toUtf8());
    MakerSigner::write(web() + "/llista.xml", "<r><ARXIUS/></r>");
    auto f = finestra();
    t.dialogs.answerMessage(msg::OK);
    f->cmbCercar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{SensePendents});
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::NoIcon);
    EXPECT_FALSE(f->cmbActualitzar->isEnabled());
    EXPECT_FALSE(f->ampliada());

    t.dialogs.clear();
    t.dialogs.answerMessage(msg::OK);
    frmActualitzarPerWeb senseXarxa(t.context, revisio, "Orvalda", nullptr, nullptr, [] { return false; });
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{SenseConnexio});
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
}

TEST_F(FrmActualitzarTest, ProgressFollowsTheLengthAndAFailedSearchKeepsTheEarlierFiles) {
    // One file and no manifest: the reception fails after the download, and
    // the bar shows how far that download came.
    for (const auto& [cami, percentatge] :
         std::vector<std::pair<QString, int>>{{"/length/Orvalda.vkz", 100}, {"/close/Orvalda.vkz", 0}}) {
        serveixLlista({{"Programa", cami}});
        auto f = finestra();
        cerca(*f);
        EXPECT_EQ(rep(*f), std::vector<QString>{Fallada}) << cami.toStdString();
        EXPECT_EQ(f->pb2->value(), percentatge) << cami.toStdString();
        EXPECT_EQ(f->pb1->value(), 1) << cami.toStdString();
    }

    // The window looks at the files the search left, not at its result.
    serveixLlista(bons());
    auto f = finestra();
    cerca(*f);
    EscriureRegistre(t.settings, true, "Orvalda", "Registre", "URLAdreces", "http://127.0.0.1:1/adreces.xml");
    t.dialogs.clear();
    t.dialogs.answerMessage(msg::OK);
    f->cmbCercar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Error en la comunicació"});
    EXPECT_TRUE(f->cmbActualitzar->isEnabled());
    EXPECT_TRUE(f->txtMissatge->toPlainText().isEmpty());
    EXPECT_EQ(rep(*f), std::vector<QString>{Rebuda});
    EXPECT_EQ(contents(correu()).size(), 3u);
}

TEST_F(FrmActualitzarTest, FilesComeOverPort80WhenNothingElseIsSaid) {
    RawHttpPeer peer80(web(), "127.0.0.38", 80);
    if (!peer80.started()) GTEST_SKIP() << "cannot listen on 127.0.0.38:80 (needs the right to bind port 80)";
    EscriureRegistre(t.settings, true, "Orvalda", "Registre", "URLAdreces", "http://127.0.0.38/xml/adreces.xml");
    MakerSigner::write(web() + "/adreces.xml", "<r><Orvalda><URL>http://127.0.0.38/xml/llista.xml</URL></Orvalda></r>");
    MakerSigner::write(
        web() + "/llista.xml",
        "<r><ARXIUS><ARXIU><NOM>P</NOM><URL>http://127.0.0.38:8080/lowerchunked/Orvalda.vkz</URL>"
        "<VERSIO>3.4.0</VERSIO></ARXIU><ARXIU><NOM>M</NOM><URL>http://127.0.0.38/length/Buida.vkz</URL>"
        "</ARXIU><ARXIU><NOM>S</NOM><URL>http://127.0.0.38/length/Manifest.vkz</URL></ARXIU></ARXIUS></r>");
    frmActualitzarPerWeb f(t.context, revisio, "Orvalda", nullptr, nullptr, [] { return true; });
    f.carpetaSistema = system();
    cerca(f);
    EXPECT_EQ(rep(f), std::vector<QString>{Rebuda});
    EXPECT_EQ(contents(correu()).at("Orvalda"), kPrograma);
    EXPECT_EQ(peer80.rawRequests(3)[2],
              "GET /lowerchunked/Orvalda.vkz HTTP/1.1\r\nHost: 127.0.0.38\r\nConnection: close\r\nAccept: */*\r\n\r\n");
}

}  // namespace
}  // namespace orvalda::test
