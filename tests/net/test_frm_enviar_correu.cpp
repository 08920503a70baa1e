// The mail window against aiosmtpd on loopback, reading its settings from a
// real keyed data file: what arrives, what the user sees on each failure, what
// the caller reads in `CorreuEnviat`, and that nothing is left behind.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "mail_window_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// Drives the mail window on its own, without the backup window. A test adds a settings row, opens
// the shared connection, builds the window with `finestra` and calls `Form_Activate`, which sends
// before it returns.
class MailWindow : public MailWindowTest {
protected:
    // The window as the backup window fills it, attaching `annex`.
    std::unique_ptr<frmEnviarCorreu> finestra(quint16 port, const QString& annexPath, bool enLinia = true) {
        // `enLinia` set to false makes the window believe there is no network. The fields below
        // must be filled before the window is activated, since that starts the send.
        auto w = std::make_unique<frmEnviarCorreu>(t.context, entorn(port, enLinia));
        w->NomTo = "Quimbra";
        w->AdreTo = "suport@quimbra.test";
        w->Tema = QString::fromUtf8("Orvalda - Còpia de seguretat");
        w->Missatge = QString::fromUtf8("Còpia de seguretat");
        w->Annex = annexPath;
        QObject::connect(w.get(), &QDialog::finished, [this](int result) { tancada = result; });
        return w;
    }
    QString escriu(const QString& name, const QByteArray& bytes) {
        QFile f(t.temp.file(name));
        // `EXPECT` is used because `ASSERT` needs a function that returns nothing. The file is
        // closed as `f` goes out of scope, so the returned path can be read at once.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The window reads its settings through this shared connection, which its caller has to open.
    void obreConnexio() { t.context.Connexio.open(t.context.CadenaConnexio); }

    std::optional<int> tancada;  // the result the window closed with
};

}  // namespace

TEST_F(MailWindow, SendsOverStartTlsWithTheProtectedPasswordAndCloses) {
    SmtpPeer peer(ambTls());
    ASSERT_TRUE(peer.started());
    afegeixFila({});
    obreConnexio();
    const QByteArray dades = "dades de prova\r\n";
    auto w = finestra(peer.port(), escriu("Dades.bin", dades));
    // Cleared first, so that a true value afterwards can only come from this send.
    t.context.CorreuEnviat = false;
    w->Form_Activate();

    EXPECT_EQ(t.dialogs.calls().size(), 0u) << "a send that succeeds says nothing itself";
    EXPECT_TRUE(t.context.CorreuEnviat);
    EXPECT_EQ(tancada, QDialog::Accepted);
    EXPECT_EQ(w->pbProgres->value(), 100);
    // The exit button appears only when the window stays open after a failure.
    EXPECT_TRUE(w->cmbSortir->isHidden());
    EXPECT_EQ(w->lstStatus->item(0)->text(), "Connecting to SMTP Server (127.0.0.1)...");
    EXPECT_EQ(w->lstStatus->item(w->lstStatus->count() - 1)->text(), "Closing Connection...");

    const QList<QJsonObject> messages = peer.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0]["tls"].toBool());
    EXPECT_EQ(messages[0]["login"].toString(), kSmtpUser);
    EXPECT_EQ(messages[0]["mail_from"].toString(), "caixa@parquing.test");
    EXPECT_EQ(jsonStrings(messages[0]["rcpt_tos"]), QStringList{"suport@quimbra.test"});
    // The headers are compared after decoding, so accented letters can be checked as plain text
    // whatever encoding they travelled in.
    const QJsonObject headers = readMime(SmtpPeer::data(messages[0]))["headers"].toObject();
    EXPECT_EQ(headers["From"].toString(), QString::fromUtf8("Caixa del Pàrquing <caixa@parquing.test>"));
    EXPECT_EQ(headers["To"].toString(), "Quimbra <suport@quimbra.test>");
    EXPECT_EQ(headers["Reply-to"].toString(), "caixa@parquing.test");
    EXPECT_EQ(headers["Subject"].toString(), QString::fromUtf8("Orvalda - Còpia de seguretat"));
    EXPECT_EQ(annex(messages[0], "Dades.bin"), dades);
    EXPECT_EQ(restesTemporals(), QStringList());
}

TEST_F(MailWindow, ACompressedAttachmentIsMadeApartAndRemovedAtTheClose) {
    SmtpPeer peer(ambTls());
    ASSERT_TRUE(peer.started());
    afegeixFila({});
    obreConnexio();
    // The repeated text makes 18,000 bytes that compress well.
    const QByteArray dades = QByteArray("registre;").repeated(2000);
    // Files of the caller's that a name made by cutting three letters would hit.
    const QByteArray seu = "arxiu de l'usuari";
    // Only the last extension is replaced, and a name without one gets it added. Cutting three
    // letters instead would turn LLEGEIX into LLEGVKZ, a file of the user's that must survive.
    // Copia.VKZ is compressed like the others in spite of its extension, and goes out under the
    // same name.
    struct Case {
        const char* annex;
        const char* alSeuCostat;  // a file beside the attachment that stays as it is
        const char* enviat;
    } cases[] = {
        {"Dades.txt", "Dades.VKZ", "Dades.VKZ"},
        {"Copia.VKZ", nullptr, "Copia.VKZ"},
        {"LLEGEIX", "LLEGVKZ", "LLEGEIX.VKZ"},
        {"nom.amb.punts.csv", nullptr, "nom.amb.punts.VKZ"},
    };
    int enviats = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.annex);
        const QString path = escriu(c.annex, dades);
        if (c.alSeuCostat) escriu(c.alSeuCostat, seu);
        auto w = finestra(peer.port(), path);
        w->Comprimir = true;
        w->Form_Activate();
        ASSERT_TRUE(t.context.CorreuEnviat) << t.dialogs.messages().size();
        // One server receives all the mails, so its list grows by one each round, and the mail of
        // this round is the last.
        const QList<QJsonObject> messages = peer.messages(++enviats);
        ASSERT_EQ(messages.size(), enviats);
        const QString arxiu = t.temp.file(QStringLiteral("rebut.VKZ"));
        QFile rebut(arxiu);
        // Opening for writing empties the file, so nothing of the previous round's archive remains
        // in it.
        ASSERT_TRUE(rebut.open(QIODevice::WriteOnly));
        rebut.write(annex(messages.last(), c.enviat));
        rebut.close();
        const QString restaurat = t.temp.file(QStringLiteral("restaurat"));
        ASSERT_EQ(vkzPeer({"read", arxiu, restaurat}), 0);
        EXPECT_EQ(readBytes(restaurat), dades);

        EXPECT_EQ(readBytes(path), dades) << "the attachment itself is untouched";
        if (c.alSeuCostat) {
            EXPECT_EQ(readBytes(t.temp.file(c.alSeuCostat)), seu);
        }
        // After the send `Annex` no longer names the user's file but the compressed copy in the
        // temporary folder. That copy is the one removed, while `path` still leads to the
        // untouched original.
        EXPECT_FALSE(QFileInfo::exists(w->Annex)) << "removed at the close";
        EXPECT_TRUE(w->Annex.startsWith(tmp + "/")) << w->Annex.toStdString();
        EXPECT_EQ(restesTemporals(), QStringList());
    }
}

TEST_F(MailWindow, NullSettingsMeanNoLoginAndEmptyTexts) {
    SmtpPeer peer(ambTls());
    ASSERT_TRUE(peer.started());
    // The user name and password are filled in on purpose: with the login setting null, neither
    // may reach the sender.
    FilaCorreu fila;
    fila.NomMostrar = Value();
    fila.AutentificarSMTP = Value();
    fila.UsuariSMTP = QStringLiteral("no es fa servir");
    fila.ContrasenyaSMTP = Value(QStringLiteral("tampoc"));
    afegeixFila(fila);
    obreConnexio();
    auto w = finestra(peer.port(), escriu("Dades.txt", "x"));
    // An empty optional and the question marks are values the sender would not give, so the test
    // fails if the reading below never takes place.
    std::optional<bool> autentificacio;
    QString usuari = "?", contrasenya = "?";
    // Read off the sender as it starts, before anything is sent.
    QObject::connect(w->lstStatus->model(), &QAbstractItemModel::rowsInserted, [&] {
        // The sender does not exist for every status line, hence the check for null. Only the
        // first reading counts, and later lines are ignored.
        if (autentificacio || !w->poSendMail()) return;
        autentificacio = w->poSendMail()->UseAuthentication();
        usuari = w->poSendMail()->UserName();
        contrasenya = w->poSendMail()->Password();
    });
    w->Form_Activate();
    EXPECT_EQ(autentificacio, false);
    EXPECT_EQ(usuari, "");
    EXPECT_EQ(contrasenya, "");
    ASSERT_TRUE(t.context.CorreuEnviat);
    const QList<QJsonObject> messages = peer.messages();
    ASSERT_EQ(messages.size(), 1);
    // A null login means that the server saw no authentication at all.
    EXPECT_TRUE(messages[0]["login"].isNull());
    EXPECT_TRUE(messages[0]["tls"].toBool()) << "encrypted without a login too";
    const QString from = readMime(SmtpPeer::data(messages[0]))["headers"].toObject()["From"].toString();
    // Without a display name the address still stands in the header, and the name of the default
    // row must not come back.
    EXPECT_TRUE(from.endsWith("<caixa@parquing.test>")) << from.toStdString();
    EXPECT_FALSE(from.contains(QString::fromUtf8("Pàrquing"))) << from.toStdString();
}

// Runs each failure through a fresh window and checks the message, whether the window closes, and
// that neither mail nor temporary files come of it.
TEST_F(MailWindow, FailuresAreShownAndLeaveCorreuEnviatFalse) {
    SmtpPeer tls(ambTls());
    SmtpPeer senseTls({"--auth", kSmtpUser + ":" + kSmtpPassword});
    ASSERT_TRUE(tls.started() && senseTls.started());
    // Within this test the name hides the fixture's `annex` function, which extracts an attachment
    // from a received mail.
    const QString annex = escriu("Dades.txt", "dades");
    const QString noHiEs = t.temp.file("NoHiEs.txt");
    const QString missing = "Correu no enviat: \r\n" + clsEnviarCorreu::kAttachmentMissing + "\r\n";
    // The rows fall into two kinds. A critical message goes with a window that closes by itself
    // before it connects to anything. A message without an icon reports a failed send and leaves
    // the window open with its status lines and exit button.
    struct Case {
        const char* name;
        FilaCorreu fila;
        bool altreOrdinador;  // the row belongs to another computer
        SmtpPeer* peer;
        bool enLinia;
        QString annex;
        bool comprimir;
        QString message;  // its start
        int icon;
        bool tanca;  // the window closes by itself
    } cases[] = {
        {"off line", {}, false, &tls, false, annex, false, frmEnviarCorreu::kSenseConnexio, msg::Critical, true},
        {"no row for this computer", {}, true, &tls, true, annex, false, frmEnviarCorreu::kSenseConfiguracio,
         msg::Critical, true},
        {"unknown server", {.ServidorSMTP = QStringLiteral("servidor.invalid")}, false, &tls, true, annex, false,
         "Correu no enviat: \r\nHost not found", msg::NoIcon, false},
        {"refused login", {.ContrasenyaSMTP = Value(CodificaContrasenya(t.settings, "una altra"))}, false, &tls, true,
         annex, false, "Correu no enviat: \r\n535 5.7.8 Authentication credentials invalid", msg::NoIcon, false},
        {"server without TLS", {}, false, &senseTls, true, annex, false,
         "Correu no enviat: \r\n" + clsEnviarCorreu::kEncryptionRequired + "\r\n", msg::NoIcon, false},
        {"attachment missing", {}, false, &tls, true, noHiEs, false, missing, msg::NoIcon, false},
        {"compression of a missing file", {}, false, &tls, true, noHiEs, true,
         "Correu no enviat: \r\nNo s'ha trobat el fitxer " + noHiEs, msg::NoIcon, false},
        {"a line break in the user name", {.UsuariSMTP = QStringLiteral("caixa\r\nRSET")}, false, &tls, true, annex,
         false, frmEnviarCorreu::kSaltDeLinia, msg::Critical, true},
        {"a line break in the password", {.ContrasenyaSMTP = Value(QStringLiteral("secret\npass"))}, false, &tls, true,
         annex, false, frmEnviarCorreu::kSaltDeLinia, msg::Critical, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate connection empties the settings table, so the row added below is the only one
        // the window can find.
        Connection neteja;
        neteja.open(t.context.CadenaConnexio);
        neteja.execute("DELETE FROM CorreuConfiguracio");
        neteja.close();
        // A row exists, but under another computer's name, so the window must treat it as no
        // settings at all.
        if (c.altreOrdinador) c.fila.Ordinador = NomOrdinador() + "-ALTRE";
        afegeixFila(c.fila);
        // The shared connection is closed around both readings of the data file, here and at the
        // end of the round, so that the bytes are compared with the file at rest.
        t.context.Connexio.close();
        const QByteArray abans = readBytes(dades);
        obreConnexio();
        t.dialogs.clear();
        tancada.reset();
        // The rows share two servers, and some connect without delivering anything. The counts are
        // therefore compared with those from before the row, not with zero.
        const qsizetype rebutsAbans = c.peer->messages(0).size();
        const int connexionsAbans = c.peer->connections();

        auto w = finestra(c.peer->port(), c.annex, c.enLinia);
        w->Comprimir = c.comprimir;
        t.context.CorreuEnviat = true;  // as a previous send left it
        t.dialogs.answerMessage(msg::OK);
        w->Form_Activate();

        EXPECT_FALSE(t.context.CorreuEnviat);
        ASSERT_EQ(t.dialogs.calls().size(), 1u);
        const DialogCall& avis = t.dialogs.calls().back();
        EXPECT_TRUE(avis.text.startsWith(c.message)) << avis.text.toStdString();
        EXPECT_EQ(avis.icon(), c.icon);
        EXPECT_EQ(avis.buttons(), msg::OKOnly);
        EXPECT_EQ(tancada.has_value(), c.tanca);
        // The exit button is offered exactly when the window does not close by itself.
        EXPECT_EQ(w->cmbSortir->isHidden(), c.tanca);
        EXPECT_EQ(w->pbProgres->value(), 0);
        EXPECT_EQ(c.peer->messages(0).size(), rebutsAbans) << "nothing arrived";
        if (c.tanca) {
            EXPECT_EQ(c.peer->connections(), connexionsAbans) << "nothing was connected to";
        }
        if (!c.tanca) {
            w->cmbSortir->click();
            // Leaving after a failed send gives a rejected result, whereas the windows that close
            // by themselves are only checked for having closed.
            EXPECT_EQ(tancada, QDialog::Rejected);
        }
        EXPECT_EQ(restesTemporals(), QStringList());
        t.context.Connexio.close();
        EXPECT_EQ(readBytes(dades), abans) << "the data file is only read";
    }
}

TEST_F(MailWindow, ShownItSendsAtOnceAndAfterAFailureWaitsWithItsStatusLinesInView) {
    SmtpPeer peer(ambTls());
    ASSERT_TRUE(peer.started());
    // The wrong password makes the server refuse the login with code 535, after several status
    // lines have been written.
    afegeixFila({.ContrasenyaSMTP = Value(QStringLiteral("no es aquesta"))});
    obreConnexio();
    auto w = finestra(peer.port(), escriu("Dades.txt", "x"));
    // Room for two lines only.
    w->lstStatus->setMaximumHeight(2 * w->lstStatus->fontMetrics().height() + 4);
    // Queued before the window is shown, because the send and its failure message come from the
    // event loop.
    t.dialogs.answerMessage(msg::OK);
    w->show();
    // The send starts from the event loop once the window is up.
    const QDeadlineTimer deadline(30000);
    while (w->cmbSortir->isHidden() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 50);

    // The button becoming visible marks the end of the failed send. Stopping here keeps a timeout
    // from being taken for one.
    ASSERT_FALSE(w->cmbSortir->isHidden());
    EXPECT_TRUE(w->isVisible()) << "a failed send keeps the window open";
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith("Correu no enviat: \r\n535 ")) << t.dialogs.messages()[0].toStdString();
    QListWidget& lines = *w->lstStatus;
    // With room for two lines, four or more guarantee that the first one has to scroll out of view
    // for the last to be seen.
    ASSERT_GE(lines.count(), 4);
    EXPECT_EQ(lines.item(lines.count() - 1)->text(), "Host Login Failed!");
    // The list scrolls to its end without selecting a line, so no highlight is left on it.
    EXPECT_TRUE(lines.selectedItems().isEmpty());
    // The last line must lie wholly inside the visible area, and the first must not touch it at
    // all.
    EXPECT_TRUE(lines.viewport()->rect().contains(lines.visualItemRect(lines.item(lines.count() - 1))));
    EXPECT_FALSE(lines.viewport()->rect().intersects(lines.visualItemRect(lines.item(0))));

    // Closing it does not send again.
    w->cmbSortir->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(tancada, QDialog::Rejected);
    // Checked after the close, so a second send started by leaving the window would be noticed if
    // it got through.
    EXPECT_TRUE(peer.messages(0).isEmpty());
}
