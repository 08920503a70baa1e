// The update check against real web servers on loopback: Python's http.server
// for the lists, tests/peers/update_peer.py for failures, a redirect, silence,
// hostile documents and https with a certificate no authority signed.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "data/registre.h"
#include "mail_peers.h"
#include "net/descarrega_web.h"
#include "net/revisio_web.h"
#include "support/test_context.h"
#include "update_peers.h"

namespace orvalda::test {
namespace {

// Runs RevisioWeb against real child-process servers. A test writes XML documents into a temporary
// folder, stores the address list's URL in the registry and calls CercaActualitzacions, which
// loads that list, finds the program's update list there and loads it in turn. The outcome is then
// read from the object's own result fields, the dialogs recorded by the test context and the
// server's request log. The call's second argument picks the start-up behaviour, and the third
// asks for every file instead of the newer ones.
const QString kRegistre = QStringLiteral("Registre");

class RevisioWebTest : public ::testing::Test {
protected:
    // The folder is made before any test body runs, because opening a file for writing does not
    // create its parent folder and the servers are started on this path.
    RevisioWebTest() { QDir().mkpath(web()); }
    QString web() const { return t.temp.file("web"); }
    // The check reads this value anew on each call, so a test can point the same revisio at
    // another document between two checks.
    void posaAdreces(const QString& adreca) {
        EscriureRegistre(t.settings, true, "Orvalda", kRegistre, "URLAdreces", adreca);
    }
    // The address and update lists of the fixtures, served by http.server.
    void serveixLlistes(FileServer& server) {
        // The port is chosen when the server starts, so base() is only useful after this point.
        // The ASSERT macros also need this helper to return void.
        ASSERT_TRUE(server.started());
        // The fixture holds @BASE@ where the server's address goes, so it can only be written once
        // the port is known.
        ASSERT_TRUE(writeBytes(web() + "/adreces.xml", updateFixture("adreces.xml", server.base())));
        ASSERT_TRUE(writeBytes(web() + "/llista.xml", updateFixture("llista.xml", server.base())));
        posaAdreces(server.base() + "/adreces.xml");
    }
    QString registre(const QString& nom) {
        return LlegirClauRegistre(t.settings, RegistryRoot::LocalMachine, machineKeyPath("Orvalda", kRegistre), nom)
            .toString();
    }

    TestContext t;
    // The version that the lists are compared with, and the one sent as VersioActual=3.3.5 in the
    // expected queries.
    RevisioWeb revisio{"Orvalda", VersioNumeros{3, 3, 5}};
};

TEST(RevisioWebFixtures, AreWellFormed) {
    const QString folder = QStringLiteral(ORVALDA_SOURCE_DIR "/tests/fixtures/updates");
    // With --noout xmllint prints no document, only its complaints, and its exit code is not 0
    // when any of the files is malformed.
    QStringList arguments{"--noout"};
    for (const QString& name : QDir(folder).entryList({"*.xml"})) arguments << folder + "/" + name;
    QProcess xmllint;
    xmllint.start("xmllint", arguments);
    // This is also false when xmllint could not be started, so a machine without it fails here and
    // not at the exit code.
    ASSERT_TRUE(xmllint.waitForFinished(10000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
}

TEST_F(RevisioWebTest, FindsTheNewerFilesAndNewsAndAsksWithTheEscapedValues) {
    FileServer server(web());
    serveixLlistes(server);
    EscriureRegistre(t.settings, true, "Orvalda", kRegistre, "A", "x");
    // A value that would add a field of its own and break the query.
    EscriureRegistre(t.settings, true, "Orvalda", kRegistre, "C", "1&D=2 3");
    // A name reaching into another section is sent, but never read.
    t.settings.setRegistryValue(RegistryRoot::LocalMachine, machineKeyPath("Orvalda", "Dades"), "C2", "secret");

    // At start-up: the notice, once.
    t.dialogs.answerMessage(msg::OK);
    // The notice takes the OK queued just before, so the answer has to be in place before the
    // call.
    EXPECT_TRUE(revisio.CercaActualitzacions(t.context, true, false));
    // The log comes through a pipe and can lag behind the answer, so this waits up to 3 seconds
    // for the path to show.
    const QStringList requests = server.requests("/llista.xml");
    ASSERT_EQ(requests.size(), 2) << requests.join("\n").toStdString();
    EXPECT_EQ(requests[0], "/adreces.xml");
    // The value 1&D=2 3 travels as 1%26D%3D2%203, so it stays one field. B was never set and goes
    // empty. The slash of Dades/C2 becomes %2F, and its value stays empty although the registry
    // holds "secret" there.
    EXPECT_EQ(requests[1], "/llista.xml?VersioActual=3.3.5&A=x&B=&C=1%26D%3D2%203&Dades%2FC2=");
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "ATENCIÓ\r\n\r\nHi ha actualitzacions pendents de instal·lar");
    EXPECT_EQ(t.dialogs.calls()[0].title, "Avís d'actualitzacions");
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::NoIcon);

    EXPECT_EQ(revisio.NumParametresWeb, 4);
    EXPECT_EQ(revisio.ParametresWeb, QStringList({"A", "B", "C", "Dades/C2"}));
    // The newer files; an address that is no web page is kept as none.
    ASSERT_EQ(revisio.NumArxiusWeb, 2);
    EXPECT_EQ(revisio.NomsArxiusWeb, QStringList({"Orvalda", "Local"}));
    // The refused address leaves an empty string in its place, so names and addresses still match
    // by index.
    EXPECT_EQ(revisio.URLsArxiusWeb, QStringList({server.base() + "/Orvalda.vkz", ""}));
    EXPECT_EQ(revisio.TextNovetats, "VERSIÓ 3.3.6\r\nPrimera línia\r\nsegona línia\r\n\r\n" + QString(90, '-') + "\r\n");
    EXPECT_EQ(t.context.URLNovetats, server.base() + "/Novetats.html");
    // The news address is kept in two places, the context and the registry, and both must agree.
    EXPECT_EQ(registre("URLNovetats"), server.base() + "/Novetats.html");

    // From the update window, every file, and no notice.
    t.dialogs.clear();
    EXPECT_TRUE(revisio.CercaActualitzacions(t.context, false, true));
    EXPECT_TRUE(t.dialogs.calls().empty());
    // Four and not six: a second check replaces the results of the first instead of adding to
    // them.
    ASSERT_EQ(revisio.NumArxiusWeb, 4);
    EXPECT_EQ(revisio.NomsArxiusWeb, QStringList({"Antic", "Igual", "Orvalda", "Local"}));
    EXPECT_EQ(revisio.URLsArxiusWeb[3], "");
    // Asking for every file also brings the news of the version already installed.
    EXPECT_TRUE(revisio.TextNovetats.contains("VERSIÓ 3.3.5\r\nJa instal·lada"));
}

TEST_F(RevisioWebTest, NewsStopGrowingAtTheirCap) {
    FileServer server(web());
    ASSERT_TRUE(server.started());
    // A block is its text plus 110 characters for the version "3.4.0".
    for (const int abans : {16383, 16384}) {
        // The 110 are 14 for the "VERSIÓ 3.4.0" line with its CR LF, 4 for the two line ends after
        // the text, 90 dashes and a last CR LF.
        const QString text(abans - 110, 'n');
        writeBytes(web() + "/adreces.xml",
                   QStringLiteral("<r><Orvalda><URL>%1/llista.xml</URL></Orvalda></r>").arg(server.base()).toUtf8());
        writeBytes(web() + "/llista.xml",
                   QStringLiteral("<r><NOVETATS><VERSIO3.4.0>%1</VERSIO3.4.0><VERSIO3.4.1>m</VERSIO3.4.1></NOVETATS></r>")
                       .arg(text)
                       .toUtf8());
        posaAdreces(server.base() + "/adreces.xml");
        // The list has news but no files, and news alone does not make the result true.
        EXPECT_FALSE(revisio.CercaActualitzacions(t.context, false, false));
        // The cap is tested before a block is added, and no block is cut. At 16383 there is still
        // room, so the second block of 1 + 110 characters goes in whole, giving 16494. At 16384 it
        // is left out and the size stays 16384.
        EXPECT_EQ(revisio.TextNovetats.size(), abans < 16384 ? abans + 111 : abans) << abans;
    }
}

TEST_F(RevisioWebTest, FailuresGiveTheirMessageOnlyFromTheUpdateWindow) {
    UpdatePeer peer(web());
    ASSERT_TRUE(peer.started());
    writeBytes(web() + "/text.xml", "Això no és XML");
    writeBytes(web() + "/buit.xml", "");
    writeBytes(web() + "/sensearrel.xml", "<?xml version=\"1.0\"?><!-- res -->");
    writeBytes(web() + "/altre.xml", "<r><Plomvik><URL>http://127.0.0.1/x.xml</URL></Plomvik></r>");
    writeBytes(web() + "/local.xml", "<r><Orvalda><URL>file:///etc/passwd</URL></Orvalda></r>");
    const QString comunicacio = "Error en la comunicació";
    struct Cas {
        QString adreca;
        QString missatge;  // from the update window; "" for none
        int icona;
    };
    // Keeps the /silent case short, since each case runs the check twice.
    revisio.tempsMaximMs = 1000;
    // Whatever stops the fetch gives the one communication message, including a file: address,
    // given directly or reached by a redirect. A document that arrives but cannot be used gives
    // its reason with number 1 when empty and 2 when the parser rejects it. The text of
    // sensearrel.xml is 33 characters long, hence column 33.
    const std::vector<Cas> casos{
        {"http://127.0.0.1:1/adreces.xml", comunicacio, msg::Information},
        {peer.base() + "/404", comunicacio, msg::Information},
        {peer.base() + "/500", comunicacio, msg::Information},
        {peer.base() + "/silent", comunicacio, msg::Information},
        {peer.base() + "/redirect?to=file:///etc/passwd", comunicacio, msg::Information},
        {"file://" + web() + "/altre.xml", comunicacio, msg::Information},
        {peer.base() + "/doc/buit.xml", "El document és buit\r\n Codi d'error: 1", msg::Critical},
        {peer.base() + "/doc/sensearrel.xml", "Premature end of document. (línia 1, columna 33)\r\n Codi d'error: 2",
         msg::Critical},
        // No entry for this program, or only an address that is no web page.
        {peer.base() + "/doc/altre.xml", "", 0},
        {peer.base() + "/doc/local.xml", "", 0},
    };
    for (const Cas& c : casos) {
        posaAdreces(c.adreca);
        t.dialogs.clear();
        EXPECT_FALSE(revisio.CercaActualitzacions(t.context, false, false)) << c.adreca.toStdString();
        if (c.missatge.isEmpty()) {
            EXPECT_TRUE(t.dialogs.calls().empty()) << c.adreca.toStdString();
        } else {
            ASSERT_EQ(t.dialogs.calls().size(), 1u) << c.adreca.toStdString();
            EXPECT_EQ(t.dialogs.calls()[0].text, c.missatge) << c.adreca.toStdString();
            EXPECT_EQ(t.dialogs.calls()[0].icon(), c.icona) << c.adreca.toStdString();
        }
        // At start-up the failure to load is silent; a missing update
        // address is told.
        t.dialogs.clear();
        // The two ways of calling mirror each other: the cases silent from the update window are
        // those that speak at start-up, so only they need an answer queued.
        if (c.missatge.isEmpty()) t.dialogs.answerMessage(msg::OK);
        EXPECT_FALSE(revisio.CercaActualitzacions(t.context, true, false));
        if (c.missatge.isEmpty()) {
            ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{"No es pot obtenir l'adreça de les actualitzacions"});
            EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
        } else {
            EXPECT_TRUE(t.dialogs.calls().empty()) << c.adreca.toStdString();
        }
    }

    // Text where XML is expected: the parser's reason and our number.
    posaAdreces(peer.base() + "/doc/text.xml");
    t.dialogs.clear();
    EXPECT_FALSE(revisio.CercaActualitzacions(t.context, false, false));
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    // Only the ending is compared, because the words before it come from the XML parser.
    EXPECT_TRUE(t.dialogs.calls()[0].text.endsWith("\r\n Codi d'error: 2")) << t.dialogs.calls()[0].text.toStdString();
}

TEST_F(RevisioWebTest, ADocumentLargerThanItsMaximumOrWithoutEndIsStoppedWithTheCommunicationMessage) {
    RawHttpPeer peer(web());
    ASSERT_TRUE(peer.started());
    writeBytes(web() + "/adreces.xml",
               QStringLiteral("<r><Orvalda><URL>%1/endless/llista.xml</URL></Orvalda></r>").arg(peer.base()).toUtf8());
    // The address list, then (through a good address list) the update list.
    for (const QString cami : {"/endless/adreces.xml", "/endlesschunked/adreces.xml", "/huge/adreces.xml",
                               "/endlessheader/adreces.xml", "/xml/adreces.xml"}) {
        // The first four paths fail on the address list itself. The last one serves the good list
        // written above, whose URL leads on to /endless/llista.xml.
        posaAdreces(peer.base() + cami);
        t.dialogs.clear();
        EXPECT_FALSE(revisio.CercaActualitzacions(t.context, false, false)) << cami.toStdString();
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Error en la comunicació"}) << cami.toStdString();
        // The server logs the path as it was asked, so the update list has to be looked up with
        // its query.
        const QString servit = cami == "/xml/adreces.xml" ? "/endless/llista.xml?VersioActual=3.3.5" : cami;
        const qint64 enviats = peer.sent(servit);
        // sent() returns -1 when the server reports nothing within 30 seconds, so this check
        // catches that too.
        EXPECT_GT(enviats, 0) << cami.toStdString();
        // Stopped near the maximum: what the sockets hold is all that goes past it.
        EXPECT_LT(enviats, kMidaMaximaDocumentWeb + (32 << 20)) << cami.toStdString();
    }
    // A header without end is stopped at its own bound, long before the body's.
    EXPECT_LT(peer.sent("/endlessheader/adreces.xml"), 8 << 20);
    // A redirection to itself ends, with the same message.
    posaAdreces(peer.base() + "/loop/adreces.xml");
    t.dialogs.clear();
    EXPECT_FALSE(revisio.CercaActualitzacions(t.context, false, false));
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Error en la comunicació"});
}

TEST_F(RevisioWebTest, ARedirectIsFollowedAndTheUpdateListLoadsThroughIt) {
    UpdatePeer peer(web());
    ASSERT_TRUE(peer.started());
    // UpdatePeer serves the folder under /doc, so the addresses inside the fixtures need that
    // prefix.
    writeBytes(web() + "/adreces.xml", updateFixture("adreces.xml", peer.base() + "/doc"));
    writeBytes(web() + "/llista.xml", updateFixture("llista.xml", peer.base() + "/doc"));
    posaAdreces(peer.base() + "/redirect?to=/doc/adreces.xml");
    EXPECT_TRUE(revisio.CercaActualitzacions(t.context, false, false));
    EXPECT_EQ(revisio.NumArxiusWeb, 2);
}

TEST_F(RevisioWebTest, DocumentsReadAndFetchNothingTheyDeclare) {
    UpdatePeer peer(web());
    ASSERT_TRUE(peer.started());
    // The content looks like a web address, so it would pass for a valid value if the entity were
    // ever expanded.
    writeBytes(t.temp.file("secret.txt"), "http://127.0.0.1:1/secret");
    // arg() replaces only a % followed by a number, so the parameter entity's "% extern" and
    // "%extern;" come through untouched.
    const QString dtd = QStringLiteral(
                            "<?xml version=\"1.0\"?>\n"
                            "<!DOCTYPE r [\n"
                            "  <!ENTITY fitxer SYSTEM \"file://%1\">\n"
                            "  <!ENTITY remot SYSTEM \"%2/doc/fuita.xml\">\n"
                            "  <!ENTITY % extern SYSTEM \"%2/doc/extern.dtd\"> %extern;\n"
                            "]>\n")
                            .arg(t.temp.file("secret.txt"), peer.base());
    writeBytes(web() + "/adreces.xml",
               (dtd + QStringLiteral("<r><Orvalda><URL>%1/doc/llista.xml</URL></Orvalda></r>").arg(peer.base())).toUtf8());
    writeBytes(web() + "/llista.xml",
               (dtd + "<r><ARXIUS><ARXIU><NOM>&fitxer;</NOM><URL>&remot;</URL><VERSIO>9.0.0</VERSIO></ARXIU></ARXIUS>"
                      "<NOVETATS><VERSIO9.0.0>a&fitxer;&remot;b</VERSIO9.0.0></NOVETATS></r>")
                   .toUtf8());
    posaAdreces(peer.base() + "/doc/adreces.xml");
    // Both documents load; the entities stay unresolved.
    EXPECT_TRUE(revisio.CercaActualitzacions(t.context, false, false));
    const QStringList requests = peer.requests();
    // The whole log is compared: a request for fuita.xml or extern.dtd would appear as an extra
    // entry.
    EXPECT_EQ(requests, QStringList({"/doc/adreces.xml", "/doc/llista.xml?VersioActual=3.3.5"}));
    ASSERT_EQ(revisio.NumArxiusWeb, 1);
    // The file still counts, as 9.0.0 is newer than 3.3.5, but an unresolved entity adds no text,
    // so its name is empty.
    EXPECT_EQ(revisio.NomsArxiusWeb[0], "");
    EXPECT_EQ(revisio.URLsArxiusWeb[0], "");
    EXPECT_EQ(revisio.TextNovetats, "VERSIÓ 9.0.0\r\nab\r\n\r\n" + QString(90, '-') + "\r\n");
}

TEST_F(RevisioWebTest, AnHttpsServerWithAnUnknownCertificateIsNotTrusted) {
    // Declared before the peer so that it is destroyed after it, and the key files last as long as
    // the server using them.
    QTemporaryDir claus;
    const Certificate fet = makeCertificate(claus);
    UpdatePeer peer(web(), fet.certificate, fet.key);
    ASSERT_TRUE(peer.started());
    writeBytes(web() + "/adreces.xml", updateFixture("adreces.xml", peer.base() + "/doc"));
    posaAdreces(peer.base() + "/doc/adreces.xml");
    EXPECT_FALSE(revisio.CercaActualitzacions(t.context, false, false));
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Error en la comunicació"});
    // The handshake is given up before any HTTP is sent, so the server logs no request at all.
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST(VersioMesNova, ComparesPartByPartAsNumbers) {
    struct Cas {
        VersioNumeros programa;
        const char* versio;
        bool mesNova;
    };
    const Cas casos[] = {
        {{3, 3, 5}, "3.4.0", true},     {{3, 3, 5}, "3.3.4", false},   {{3, 3, 5}, "3.3.5", false},
        {{3, 3, 5}, "3.3.6", true},     {{3, 9, 9}, "3.10.0", true},   {{3, 3, 5}, "3.3.5a", false},
        {{3, 99, 99}, "4.0.0", true},   {{3, 3, 5}, "3.3", false},     {{3, 3, 0}, "3.3", false},
        {{3, 3, 5}, "", false},         {{0, 0, 0}, "", false},        {{3, 3, 5}, "3.4", true},
        {{3, 3, 5}, "a.b.c", false},    {{3, 3, 5}, "3.3.6.1", true},  {{3, 3, 5}, "99999999999.0.0", true},
        {{3, 3, 5}, "3.3.5.9", false},
    };
    for (const Cas& c : casos) {
        RevisioWeb revisio("Orvalda", c.programa);
        EXPECT_EQ(revisio.VersioMesNova(c.versio), c.mesNova) << c.versio;
    }
    EXPECT_EQ(VersioNumeros::de("3.3.5").revision, 5);
    EXPECT_EQ(VersioNumeros::de("3.3").revision, 0);
}

TEST(HTMLATexte, TurnsBreaksAndBlanksIntoPlainText) {
    // Each &nbsp; becomes one plain space, and those at the end are kept. The match is
    // case-sensitive: <br> turns into CR LF and <BR> stays as it is.
    EXPECT_EQ(RevisioWeb::HTMLATexte("a<br>b&nbsp;c<BR>&nbsp;&nbsp;"), "a\r\nb c<BR>  ");
    EXPECT_EQ(RevisioWeb::HTMLATexte(""), "");
}

}  // namespace
}  // namespace orvalda::test
