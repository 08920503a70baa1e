// The fetch under the documents and the remote-support download, over https:
// a certificate the computer trusts loads (the test adds its own to the
// trusted ones, as the system's store would hold it), and a redirection may
// go up to https but never down to http.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include "mail_peers.h"
#include "net/descarrega_web.h"
#include "qstring_printer.h"
#include "support/test_context.h"
#include "update_peers.h"

namespace orvalda::test {
namespace {

TEST(DescarregaWeb, HttpsLoadsWithATrustedCertificateAndNeverRedirectsDownToHttp) {
    TestContext t;
    const QString web = t.temp.file("web");
    QDir().mkpath(web);
    QTemporaryDir claus;
    const Certificate fet = makeCertificate(claus);
    const QList<QSslCertificate> certificat = QSslCertificate::fromPath(fet.certificate);
    ASSERT_EQ(certificat.size(), 1);
    const QSslConfiguration abans = QSslConfiguration::defaultConfiguration();
    const auto restaura = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(abans); });
    QSslConfiguration confianca = abans;
    confianca.addCaCertificates(certificat);
    QSslConfiguration::setDefaultConfiguration(confianca);

    UpdatePeer segur(web, fet.certificate, fet.key);
    UpdatePeer pla(web);
    ASSERT_TRUE(segur.started() && pla.started());
    ASSERT_TRUE(writeBytes(web + "/a.xml", "<r>a</r>"));

    const RespostaWeb directa = DescarregaWeb(QUrl(segur.base() + "/doc/a.xml"));
    EXPECT_TRUE(directa.correcta) << directa.error.toStdString();
    EXPECT_EQ(directa.cos, "<r>a</r>");
    EXPECT_EQ(directa.tipusContingut, "text/xml");

    const RespostaWeb amunt = DescarregaWeb(QUrl(pla.base() + "/redirect?to=" + segur.base() + "/doc/a.xml"));
    EXPECT_TRUE(amunt.correcta) << amunt.error.toStdString();
    EXPECT_EQ(amunt.cos, "<r>a</r>");

    const RespostaWeb avall = DescarregaWeb(QUrl(segur.base() + "/redirect?to=" + pla.base() + "/doc/a.xml"));
    EXPECT_FALSE(avall.correcta);
    EXPECT_EQ(avall.error, "El servidor redirigeix la descàrrega a una adreça no permesa: " + pla.base() + "/doc/a.xml");
    EXPECT_EQ(pla.requests(), QStringList{"/redirect?to=" + segur.base() + "/doc/a.xml"});
}

// Answers as servers send them, over a real connection: the bytes come as
// the server wrote them, so an answer and what follows it share a read.
TEST(DescarregaWeb, AnAnswerIsTakenAsTheServerSaysItEnds) {
    TestContext t;
    const QString web = t.temp.file("web");
    QDir().mkpath(web);
    ASSERT_TRUE(writeBytes(web + "/a.xml", "<r>a</r>"));
    RawHttpPeer peer(web);
    ASSERT_TRUE(peer.started());
    const struct {
        const char* cami;
        QString error;  // "" for the document received whole
    } casos[] = {
        {"/extra/a.xml", ""},
        {"/interim/a.xml", ""},
        // Bytes came, but never a header this reader takes.
        {"/lfonly/a.xml",
         "La resposta del servidor no és correcta: el servidor ha tancat la connexió abans del final de la capçalera"},
    };
    for (const auto& c : casos) {
        const RespostaWeb resposta = DescarregaWeb(QUrl(peer.base() + c.cami));
        EXPECT_EQ(resposta.error, c.error) << c.cami;
        EXPECT_EQ(resposta.correcta, c.error.isEmpty()) << c.cami;
        EXPECT_EQ(resposta.cos, c.error.isEmpty() ? QByteArray("<r>a</r>") : QByteArray()) << c.cami;
    }
}

}  // namespace
}  // namespace orvalda::test
