// The backup window's send step, with its send button shown as no caller of
// the program shows it: a fresh backup of a real keyed data file mailed over
// STARTTLS to aiosmtpd, received, restored by the independent archive peer
// and compared with the data file; a refusal, a failed send, and the file
// handed back and forth between the window's sole use and the mail window.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QComboBox>
#include <QPushButton>

#include "data/registre.h"
#include "net/frm_backup.h"
#include "mail_window_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// The recipient. `SetUp` stores it in the settings, and the tests expect it both in the mail
// window and in the envelope the server received.
const QString kSuport = QStringLiteral("suport@quimbra.test");

// Adds to the mail fixture what the backup window needs in order to send: a row of mail settings,
// a support address and a plan for the modal mail window.
class BackupMail : public MailWindowTest {
protected:
    void SetUp() override {
        MailWindowTest::SetUp();
        afegeixFila({});
        // The backup window takes the address of the mail from this setting, so it must be written
        // before a send.
        EscriureRegistre(t.settings, true, t.context.programTitle, "Registre", frmBackup::kValorAdrecaSuport, kSuport);
    }
    // The mail environment is set after construction and must be in place before the send button
    // is used. It points the mail window at the given local port.
    std::unique_ptr<frmBackup> obre(quint16 port) {
        auto f = std::make_unique<frmBackup>(t.context, false);
        f->entornCorreu = entorn(port);
        QObject::connect(f.get(), &QDialog::finished, [this](int result) { tancada = result; });
        return f;
    }
    // Plans the mail window's showing: it sends as it is shown; `mentre`
    // looks at the world while it is up.
    void planificaFinestraCorreu(std::function<void(frmEnviarCorreu&)> mentre = {}, bool surt = false) {
        // Stands in for the modal loop. `mentre` runs first, because `Form_Activate` sends and, on
        // success, closes the window. After a failed send the window stays open, so `surt` presses
        // its exit button to end the showing. The cast to a reference throws if some other window
        // is shown.
        t.dialogs.answerModal([this, mentre, surt](QWidget& window) {
            auto& w = dynamic_cast<frmEnviarCorreu&>(window);
            if (mentre) mentre(w);
            w.Form_Activate();
            if (surt) w.cmbSortir->click();
            return w.result();
        });
    }

    // Holds the result the backup window closed with. It stays empty as long as the window has not
    // finished.
    std::optional<int> tancada;
};

}  // namespace

TEST_F(BackupMail, AMailedBackupArrivesAndRestoresToTheDataFile) {
    SmtpPeer peer(ambTls());
    ASSERT_TRUE(peer.started());
    auto f = obre(peer.port());
    EXPECT_FALSE(f->EnviarMail->isHidden());
    EXPECT_TRUE(f->EnviarMail->isEnabled());
    EXPECT_EQ(f->EnviarMail->toolTip(), "Enviar còpia per mail a Quimbra");
    f->Nivell->setCurrentText("1");

    // Both start at the opposite of what is expected, so the test fails if the mail window is
    // never shown.
    bool exclusivaMentre = true, obertaMentre = false;
    QString annexMentre;
    // The answers are queued in the order they are used: the question, the modal window, then the
    // success message.
    t.dialogs.answerMessage(msg::Yes);
    planificaFinestraCorreu([&](frmEnviarCorreu& w) {
        exclusivaMentre = f->usExclusiu();
        obertaMentre = t.context.Connexio.isOpen();
        annexMentre = w.Annex;
        EXPECT_EQ(w.NomTo, "Quimbra");
        EXPECT_EQ(w.AdreTo, kSuport);
        EXPECT_EQ(w.NomCC, "");
        EXPECT_EQ(w.AdreCc, "");
        EXPECT_EQ(w.AdreBcc, "");
        EXPECT_EQ(w.Tema, "Orvalda - Còpia de seguretat");
        EXPECT_EQ(w.Missatge, "Còpia de seguretat");
        EXPECT_FALSE(w.Comprimir);
        EXPECT_TRUE(QFileInfo(w.Annex).isFile());
    });
    t.dialogs.answerMessage(msg::OK);
    // A real click does nothing on a disabled button, so this also proves that the button is live.
    f->EnviarMail->click();

    const auto& calls = t.dialogs.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, frmBackup::kSegurEnviar);
    EXPECT_EQ(calls[0].title, "ATENCIÓ");
    // "No" is the default button, so pressing Enter without reading does not send the backup.
    EXPECT_EQ(calls[0].style, msg::YesNo | msg::Critical | msg::DefaultButton2);
    EXPECT_EQ(calls[1].kind, DialogCall::Modal);
    EXPECT_EQ(calls[1].text, "frmEnviarCorreu");
    EXPECT_EQ(calls[2].text, frmBackup::kCopiaEnviada);
    EXPECT_EQ(calls[2].icon(), msg::Information);

    EXPECT_FALSE(exclusivaMentre) << "the mail window reads the file through the shared connection";
    EXPECT_TRUE(obertaMentre);
    // The backup lies in a folder of its own below the temporary one, under a fixed name that the
    // recipient sees. It must be gone once the window has closed.
    EXPECT_TRUE(annexMentre.startsWith(tmp + "/")) << annexMentre.toStdString();
    EXPECT_TRUE(annexMentre.endsWith("/OrvaldaBackup.vkz")) << annexMentre.toStdString();
    EXPECT_TRUE(t.context.CorreuEnviat);
    EXPECT_EQ(tancada, QDialog::Accepted);
    EXPECT_FALSE(t.context.Connexio.isOpen()) << "closed again for the caller";
    EXPECT_FALSE(f->usExclusiu());
    EXPECT_EQ(restesTemporals(), QStringList());

    const QList<QJsonObject> messages = peer.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0]["tls"].toBool());
    EXPECT_EQ(messages[0]["login"].toString(), kSmtpUser);
    EXPECT_EQ(jsonStrings(messages[0]["rcpt_tos"]), QStringList{kSuport});
    const QString rebut = t.temp.file("rebut.vkz");
    QFile arxiu(rebut);
    ASSERT_TRUE(arxiu.open(QIODevice::WriteOnly));
    arxiu.write(annex(messages[0], "OrvaldaBackup.vkz"));
    // Closing writes out the buffered bytes before the peer, another process, reads the file.
    arxiu.close();
    const QString restaurat = t.temp.file("restaurat/");
    QDir().mkpath(restaurat);
    // Given a folder instead of a file name, the peer writes the data file under the name stored
    // in the archive, here `Orvalda.mdb`.
    ASSERT_EQ(vkzPeer({"read", rebut, restaurat}), 0);
    EXPECT_EQ(readBytes(restaurat + "Orvalda.mdb"), readBytes(dades));
    EXPECT_EQ(marca(restaurat + "Orvalda.mdb"), "abans");
}

TEST_F(BackupMail, AnsweringNoSendsNothingAndKeepsTheWindow) {
    SmtpPeer peer(ambTls());
    ASSERT_TRUE(peer.started());
    auto f = obre(peer.port());
    t.dialogs.answerMessage(msg::No);
    f->EnviarMail_Click();
    // The question is the only dialog. The window stays open with its sole use, so the user can go
    // on working in it.
    EXPECT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_FALSE(tancada.has_value());
    EXPECT_TRUE(f->usExclusiu());
    EXPECT_EQ(peer.connections(), 0);
    EXPECT_EQ(restesTemporals(), QStringList());
}

TEST_F(BackupMail, AFailedSendClosesTheWindowWithoutTheSuccessMessage) {
    // This server offers a login but no TLS. The sender insists on encryption, so the send fails
    // and no mail is handed over.
    SmtpPeer senseTls({"--auth", kSmtpUser + ":" + kSmtpPassword});
    ASSERT_TRUE(senseTls.started());
    const QByteArray abans = readBytes(dades);
    auto f = obre(senseTls.port());
    t.dialogs.answerMessage(msg::Yes);
    planificaFinestraCorreu({}, true);
    t.dialogs.answerMessage(msg::OK);
    f->EnviarMail_Click();

    // `messages` leaves out the modal window, so the two are the question and the failure. A
    // success message would make a third.
    ASSERT_EQ(t.dialogs.messages().size(), 2u);
    EXPECT_EQ(t.dialogs.messages()[1],
              "Correu no enviat: \r\n" + clsEnviarCorreu::kEncryptionRequired + "\r\n");
    EXPECT_FALSE(t.context.CorreuEnviat);
    // The window closes as accepted although nothing was sent, so a caller has to look at
    // `CorreuEnviat`, not at the result, to learn whether the mail went out.
    EXPECT_EQ(tancada, QDialog::Accepted) << "a confirmed send ends the window's showing";
    EXPECT_FALSE(t.context.Connexio.isOpen());
    EXPECT_TRUE(senseTls.messages(0).isEmpty());
    EXPECT_EQ(restesTemporals(), QStringList());
    EXPECT_EQ(readBytes(dades), abans);
}

TEST_F(BackupMail, WithoutSoleUseTheSendButtonIsOffAndDoesNothing) {
    Connection altra;
    // An ordinary shared connection is enough to deny the window its sole use. It must be open
    // before the window is built.
    altra.open(t.context.CadenaConnexio);
    t.dialogs.answerMessage(msg::OK);  // "Si us plau, revisi l'estat de les connexions"
    auto f = obre(freeTcpPort());
    EXPECT_FALSE(f->EnviarMail->isEnabled());
    // The direct call gets round the disabled button, yet the warning at load remains the only
    // dialog.
    f->EnviarMail_Click();
    EXPECT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_FALSE(tancada.has_value());
}
