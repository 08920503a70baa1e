// The remote-support launcher against the raw HTTP server on loopback: a
// signed test program is started, anything else is refused and told; a
// server that drips, falls silent, sends a header without end, redirects to
// itself or closes early is given up with its reason, and the user can stop
// the download.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <optional>

#include "net/cls_assistencia_remota.h"
#include "net/descarrega_web.h"
#include "qstring_printer.h"
#include "update_download_fixture.h"

namespace orvalda::test {
namespace {

using namespace missatges_assistencia;

class AssistenciaRemotaTest : public UpdateDownloadFixture {
protected:
    AssistenciaRemotaTest() {
        EscriureRegistre(t.settings, true, "Orvalda", "Registre", "URLAssistencia", peer.base() + "/xml/adreca.xml");
    }
    QString marca() const { return t.temp.file("started"); }
    // A program that leaves a mark when it runs.
    QByteArray programa() const { return QStringLiteral("#!/bin/sh\necho \"$0\" > '%1'\n").arg(marca()).toUtf8(); }
    void adrecaDelPrograma(const QString& cami) {
        MakerSigner::write(web() + "/adreca.xml",
                           QStringLiteral("<r><URL>%1%2</URL></r>").arg(peer.base(), cami).toUtf8());
    }
    // Runs the launcher, answering the question with `resposta` and the
    // `esperats` messages expected after it with OK; returns those messages.
    std::vector<QString> connecta(size_t esperats = 0, int resposta = msg::Yes, bool enLinia = true) {
        t.dialogs.clear();
        t.dialogs.answerMessage(resposta);
        for (size_t i = 0; i < esperats; ++i) t.dialogs.answerMessage(msg::OK);
        clsAssistenciaRemota assistencia(t.context, "Orvalda");
        assistencia.carpetaSistema = system();
        assistencia.connectat = [enLinia] { return enLinia; };
        if (ritme) assistencia.ritmeMinim = *ritme;
        assistencia.msFinsAlProgres = 0;
        assistencia.ConnectarAmbQuimbra();
        std::vector<QString> missatges = t.dialogs.messages();
        EXPECT_EQ(missatges.at(0), Pregunta);
        EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question | msg::DefaultButton2);
        missatges.erase(missatges.begin());
        return missatges;
    }
    bool marcat() const {
        QDeadlineTimer limit(5000);
        while (!QFile::exists(marca()) && !limit.hasExpired()) QThread::msleep(20);
        return QFile::exists(marca());
    }
    QString programaDesat() const { return ftp() + "/SC-Quimbra"; }

    // The minimum pace of the download, when a test sets its own.
    std::optional<RitmeMinim> ritme;
};

// The progress window of the download while it shows.
QProgressDialog* dialegProgres() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("dlgProgres") && w->isVisible()) return qobject_cast<QProgressDialog*>(w);
    return nullptr;
}

TEST_F(AssistenciaRemotaTest, ASignedProgramIsWrittenForThisUserAloneAndStarted) {
    // An older copy, made unrunnable, is replaced.
    QDir().mkpath(ftp());
    MakerSigner::write(programaDesat(), "antic");
    QFile::setPermissions(programaDesat(), QFile::ReadOwner);
    MakerSigner::write(web() + "/sc.bin", maker.sign(programa()));
    adrecaDelPrograma("/msdos/sc.bin");

    EXPECT_TRUE(connecta().empty());
    ASSERT_TRUE(marcat());
    QFile desat(programaDesat());
    ASSERT_TRUE(desat.open(QIODevice::ReadOnly));
    EXPECT_EQ(desat.readAll(), programa());  // the program alone, without its signature
    EXPECT_EQ(modeOf(programaDesat()), 0700u);
}

TEST_F(AssistenciaRemotaTest, AnythingButASignedRunnableProgramIsNeitherKeptNorStarted) {
    MakerSigner altra(t.temp.file("altra"));
    MakerSigner::write(web() + "/sc.bin", maker.sign(programa()));
    MakerSigner::write(web() + "/unsigned.bin", programa());
    MakerSigner::write(web() + "/altra.bin", altra.sign(programa()));
    QByteArray tocat = maker.sign(programa());
    tocat[5] = 'X';
    MakerSigner::write(web() + "/tocat.bin", tocat);
    MakerSigner::write(web() + "/windows.bin", maker.sign("MZ\x90\0 a Windows program"));
    MakerSigner::write(web() + "/senseurl.xml", "<r><ALTRA>x</ALTRA></r>");
    MakerSigner::write(web() + "/local.xml", "<r><URL>file:///bin/sh</URL></r>");

    struct Cas {
        const char* que;
        QString cami;                    // the program's address after the server's
        std::vector<QString> missatges;  // after the question
        bool senseClau = false;
    };
    const std::vector<Cas> casos{
        {"an unsigned program", "/msdos/unsigned.bin", {NoVerificat}},
        {"another key's program", "/msdos/altra.bin", {NoVerificat}},
        {"a changed byte", "/msdos/tocat.bin", {NoVerificat}},
        {"no key on this computer", "/msdos/sc.bin", {SenseClau}, true},
        {"a program that cannot run here", "/msdos/windows.bin", {NoExecutable}},
        {"another Content-Type", "/octet/sc.bin", {TextTipusIncorrecte("application/octet-stream")}},
        {"a Content-Type with a parameter",
         "/msdoscharset/sc.bin",
         {TextTipusIncorrecte("application/x-msdos-program; charset=binary")}},
        {"a server's page in its place", "/page/sc.bin", {TextTipusIncorrecte("text/html")}},
        {"a 404", "/s404/sc.bin", {"El servidor ha respost amb l'estat 404: Not Found"}},
        {"a 500", "/s500/sc.bin", {"El servidor ha respost amb l'estat 500: Internal Server Error"}},
    };
    for (const Cas& c : casos) {
        adrecaDelPrograma(c.cami);
        if (c.senseClau) QFile::rename(maker.publicPath(), maker.publicPath() + ".fora");
        EXPECT_EQ(connecta(c.missatges.size()), c.missatges) << c.que;
        if (c.senseClau) QFile::rename(maker.publicPath() + ".fora", maker.publicPath());
        EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical) << c.que;
        EXPECT_FALSE(QFile::exists(programaDesat())) << c.que;
    }
    EXPECT_EQ(TextTipusIncorrecte(""),
              "El servidor no ha enviat el programa de connexió remota (tipus de contingut: cap): no s'ha desat ni "
              "iniciat.");
    EXPECT_FALSE(QFile::exists(marca()));

    // Before any download: declined, off line, no address, an address that is
    // no web page, a document that does not come.
    const int abans = peer.rawRequests().size();
    EXPECT_TRUE(connecta(0, msg::No).empty());
    EXPECT_EQ(connecta(1, msg::Yes, false), std::vector<QString>{missatges_assistencia::SenseConnexio});
    EXPECT_EQ(peer.rawRequests().size(), abans);
    for (const char* document : {"/xml/senseurl.xml", "/xml/local.xml"}) {
        EscriureRegistre(t.settings, true, "Orvalda", "Registre", "URLAssistencia", peer.base() + document);
        EXPECT_EQ(connecta(1), std::vector<QString>{SenseAdreca}) << document;
    }
    EscriureRegistre(t.settings, true, "Orvalda", "Registre", "URLAssistencia", peer.base() + "/s404/adreca.xml");
    EXPECT_EQ(connecta(1), std::vector<QString>{"Error en la comunicació"});
    EXPECT_FALSE(QFile::exists(programaDesat()));
}

TEST_F(AssistenciaRemotaTest, AProgramOrAddressLargerThanItsMaximumIsStoppedAndNothingIsKept) {
    const QString exces = QStringLiteral("El servidor envia més de 16 MB: s'ha interromput la descàrrega");
    for (const QString cami : {"/endless/sc.bin", "/endlesschunked/sc.bin", "/huge/sc.bin"}) {
        adrecaDelPrograma(cami);
        EXPECT_EQ(connecta(1), std::vector<QString>{exces}) << cami.toStdString();
        EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
        const qint64 enviats = peer.sent(cami);
        EXPECT_GT(enviats, 0) << cami.toStdString();
        EXPECT_LT(enviats, kMidaMaximaProgramaRemot + (32 << 20)) << cami.toStdString();
    }
    // The address document has the documents' maximum.
    EscriureRegistre(t.settings, true, "Orvalda", "Registre", "URLAssistencia", peer.base() + "/endless/adreca.xml");
    MakerSigner::write(web() + "/adreca.xml", "<r/>");
    EXPECT_EQ(connecta(1), std::vector<QString>{"Error en la comunicació"});
    EXPECT_LT(peer.sent("/endless/adreca.xml"), kMidaMaximaDocumentWeb + (32 << 20));
    EXPECT_FALSE(QFile::exists(programaDesat()));
    EXPECT_TRUE(!QFileInfo::exists(ftp()) || contents(ftp()).empty());
    EXPECT_FALSE(QFile::exists(marca()));
}

TEST_F(AssistenciaRemotaTest, ATransferThatBreaksARuleIsGivenUpWithItsReasonInCatalanAndASlowLineIsNot) {
    MakerSigner::write(web() + "/sc.bin", maker.sign(programa()));
    const qint64 mida = QFileInfo(web() + "/sc.bin").size();
    const QString massaLent =
        "El servidor envia massa a poc a poc (menys de 1 KB en 3 segons): s'ha interromput la descàrrega";
    // Periods of 3 s: a byte a second, or nothing at all, is given up in the first.
    ritme = RitmeMinim{3000, 1024};
    const struct {
        const char* cami;
        QString missatge;
        qint64 maximEnviat;  // what the server may have sent before it was stopped; 0: not counted
    } casos[] = {
        {"/drip/sc.bin", massaLent, 200},
        {"/mute/sc.bin", "El servidor no ha enviat res en 3 segons: s'ha interromput la descàrrega", 200},
        {"/endlessheader/sc.bin", "El servidor envia una capçalera de més de 64 KB: s'ha interromput la descàrrega",
         8 << 20},
        // Header lines at 2 KB a second and no body: only the body keeps the pace.
        {"/slowheader/sc.bin", massaLent, 20000},
        {"/loop/sc.bin", "El servidor redirigeix la descàrrega més de 5 vegades: s'ha interromput la descàrrega", 0},
        {"/short/sc.bin",
         QStringLiteral("La descàrrega s'ha interromput abans d'acabar: el servidor ha tancat la connexió (rebuts %1 "
                        "de %2 bytes)")
             .arg(mida)
             .arg(mida + 100),
         0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cami);
        adrecaDelPrograma(c.cami);
        EXPECT_EQ(connecta(1), std::vector<QString>{c.missatge});
        EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
        EXPECT_FALSE(QFile::exists(programaDesat()));
        if (c.maximEnviat == 0) continue;
        // The server sees the client go long before its body is out.
        const qint64 enviats = peer.sent(c.cami);
        EXPECT_GE(enviats, 0);
        EXPECT_LT(enviats, c.maximEnviat);
    }
    // The redirection to itself was asked six times: the first and five more.
    int demanades = 0;
    for (const QByteArray& peticio : peer.rawRequests())
        if (peticio.startsWith("GET /loop/sc.bin ")) ++demanades;
    EXPECT_EQ(demanades, 1 + kMaximRedireccionsWeb);
    EXPECT_FALSE(QFile::exists(marca()));

    // A server that is not there at all.
    MakerSigner::write(web() + "/adreca.xml", "<r><URL>http://127.0.0.1:1/sc.bin</URL></r>");
    EXPECT_EQ(connecta(1), std::vector<QString>{"No s'ha rebut resposta del servidor: el servidor ha refusat la "
                                                "connexió: Connection refused"});

    // 100 KB in pieces of 16 KB every half second: longer than a period, and started.
    MakerSigner::write(web() + "/lent.bin", maker.sign(programa() + "#" + QByteArray(100 << 10, 'x') + "\n"));
    adrecaDelPrograma("/slow/lent.bin");
    EXPECT_TRUE(connecta().empty());
    EXPECT_TRUE(marcat());
}

TEST_F(AssistenciaRemotaTest, TheProgressWindowStopsTheDownloadAndNothingIsKept) {
    MakerSigner::write(web() + "/sc.bin", maker.sign(programa()));
    adrecaDelPrograma("/drip/sc.bin");
    // The user waits for a few bytes to come, then stops.
    QStringList vistes;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QProgressDialog* dialeg = dialegProgres();
        if (!dialeg || !dialeg->labelText().contains("Rebuts ") || dialeg->labelText().contains("Rebuts 0 "))
            return;
        vistes << dialeg->labelText() + " | " + dialeg->findChild<QPushButton*>()->text();
        EXPECT_TRUE(dialeg->isModal());
        vigia.stop();
        dialeg->cancel();
    });
    vigia.start(50);
    EXPECT_EQ(connecta(1), std::vector<QString>{missatges_assistencia::Aturada});
    EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Information);
    ASSERT_EQ(vistes.size(), 1);
    EXPECT_TRUE(vistes[0].startsWith(missatges_assistencia::Descarregant + "\nRebuts ")) << vistes[0].toStdString();
    EXPECT_TRUE(vistes[0].contains(" bytes | ")) << vistes[0].toStdString();
    EXPECT_TRUE(vistes[0].endsWith(" | Cancel·lar")) << vistes[0].toStdString();
    EXPECT_EQ(dialegProgres(), nullptr) << "the progress window goes with its download";
    EXPECT_LT(peer.sent("/drip/sc.bin"), 200);
    EXPECT_FALSE(QFile::exists(programaDesat()));
    EXPECT_FALSE(QFile::exists(marca()));
}

TEST(ProgramaExecutable, OnlyThisMachinesProgramsAndScriptsRun) {
    QFile jo("/proc/self/exe");
    ASSERT_TRUE(jo.open(QIODevice::ReadOnly));
    const QByteArray elf = jo.read(64);
    QByteArray altraMaquina = elf;
    altraMaquina[18] = char(altraMaquina[18] ^ 0x01);
    EXPECT_TRUE(ProgramaExecutableAqui(elf));
    EXPECT_TRUE(ProgramaExecutableAqui("#!/bin/sh\n"));
    EXPECT_FALSE(ProgramaExecutableAqui(altraMaquina));
    EXPECT_FALSE(ProgramaExecutableAqui("MZ\x90"));
    EXPECT_FALSE(ProgramaExecutableAqui(""));
}

}  // namespace
}  // namespace orvalda::test
