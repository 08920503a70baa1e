// The mail sender against real servers on loopback: aiosmtpd (with AUTH
// LOGIN, STARTTLS on a certificate made here, a 550 answer, replies cut in
// the middle of their lines) and Dovecot's POP3 server; peers that misbehave.
// Messages are read back with Python's email package, attachments decoded by
// `base64 -d` and `uudecode`.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>

#include "mail_peers.h"
#include "mail_sender_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// The domain of this address is also the name the sender greets the server with: the tests expect
// "parquing.test" as the helo. Change it and the literal From headers and helo names below must
// change with it.
const QString kFrom = "caixa@parquing.test";

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Values run from 0
// to 255, so NUL, CR, LF and bytes above 127 can all turn up and an encoder that treats its input
// as text would be noticed.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& b : bytes) b = static_cast<char>(random.bounded(256));
    return bytes;
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
// void. The file is flushed and closed when f goes out of scope, so its content is complete on
// disk before the caller attaches it.
QString writeFile(const TempFolder& folder, const QString& name, const QByteArray& bytes) {
    QFile f(folder.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// True when every CR is followed by LF and every LF follows a CR.
bool onlyCrLf(const QByteArray& data) {
    // The index tests come before the neighbour is read, so the first and last bytes never reach
    // outside the array. "a\r\n" passes; "\r\r\n" fails at index 0, where the next byte is another
    // CR; a CR at the very end or an LF at the very start fails too. Empty data passes.
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '\r' && (i + 1 == data.size() || data[i + 1] != '\n')) return false;
        if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) return false;
    }
    return true;
}

// A value that is missing or is not an array gives an empty list, so a field absent from the JSON
// shows up as a failed comparison and not as a crash.
QStringList strings(const QJsonValue& array) {
    QStringList list;
    for (const QJsonValue& v : array.toArray()) list << v.toString();
    return list;
}

// Each test starts from a sender that would already deliver a plain message and changes just what
// it is about. Events add up over sends, so a test that sends more than once clears them in
// between, or the earlier entries would be counted again.
class MailDialogueTest : public MailSenderTest {
protected:
    // A sender aimed at `port` on `host`, with waits short enough for tests.
    std::unique_ptr<clsEnviarCorreu> senderFor(quint16 port, MailNetwork network = {},
                                               const QString& host = "127.0.0.1") {
        auto sender = makeSender(std::move(network));
        sender->setSMTPHostValidation(0);
        sender->setSMTPHost(host);
        sender->setSMTPPort(port);
        sender->setFrom(kFrom);
        sender->setRecipient("anna@client.test");
        sender->setSubject("Prova");
        sender->setMessage("Bon dia.");
        sender->setConnectRetry(1);
        sender->setConnectTimeout(5);
        sender->setMessageTimeout(10);
        return sender;
    }
    MailNetwork trusting(const Certificate& certificate) {
        MailNetwork network;
        // fromPath gives an empty list when it can read no certificate. The size check reports
        // that here, where the cause is plain; otherwise the first sign would be a TLS failure
        // much later in the dialogue.
        network.extraCaCertificates = QSslCertificate::fromPath(certificate.certificate);
        EXPECT_EQ(network.extraCaCertificates.size(), 1);
        return network;
    }
};

}  // namespace

// One message with every header option in use, a picture shown in the text and a separate
// attachment. The checks go from the outside in: the events the owner sees, the envelope the
// server recorded, then the headers and parts of the parsed message.
TEST_F(MailDialogueTest, MimeMessageOverStartTlsWithLoginArrivesLaidOut) {
    QTemporaryDir certificates;
    const Certificate certificate = makeCertificate(certificates);
    SmtpPeer peer({"--auth", "caixa:secret pass", "--tls", certificate.certificate + "," + certificate.key});
    ASSERT_TRUE(peer.started());
    const QByteArray picture = randomBytes(3000, 1);
    // The two sizes cover both ends of base64: 3000 bytes divide by 3 and give 4000 characters
    // without padding, while 11401 is 3 * 3800 + 1, so the last group holds a single byte and ends
    // in "==".
    const QByteArray data = randomBytes(11401, 2);
    const QString picturePath = writeFile(folder, "logo.png", picture);
    // The quotes in the name have to be escaped in the part's header and come back unchanged as
    // the parsed filename.
    const QString dataPath = writeFile(folder, "dades \"2024\".bin", data);

    auto sender = senderFor(peer.port(), trusting(certificate));
    sender->setUseAuthentication(true);
    sender->setUserName("caixa");
    sender->setPassword("secret pass");
    sender->setFromDisplayName(QString::fromUtf8("Caixa del Pàrquing"));
    sender->setRecipient("anna@client.test;joan@client.test");
    sender->setRecipientDisplayName(QString::fromUtf8("Anna Puig;Joan Martí"));
    sender->setCcRecipient("pere@client.test");
    sender->setCcDisplayName("Pere \"el gran\"");
    sender->setBccRecipient("arxiu@parquing.test");
    sender->setReplyToAddress("oficina@parquing.test");
    // A line break in the subject must not start a header of its own. CR and LF each become a
    // space, which is why two spaces are expected before "Bcc:" further down, and the list of
    // header names must hold no Bcc.
    sender->setSubject(QString::fromUtf8("Còpia: 12 €\r\nBcc: intrus@x.test"));
    sender->setAsHTML(true);
    // The HTML names the picture by its local path, which is also the first attachment, so the
    // sender has to embed it and replace the path with "cid:logo.png". The line holding only "."
    // would end the SMTP data early if it were not doubled on the wire.
    sender->setMessage(QString::fromUtf8("<html><body>\n<p>Import: 12 €</p>\n<img src=\"") + picturePath +
                       "\">\n.\n</body></html>");
    sender->setAttachment(picturePath + ";" + dataPath);
    sender->setPriority(1);
    sender->setReceipt(true);
    sender->Send();

    EXPECT_EQ(events.statuses(),
              (QStringList{"Connecting to SMTP Server (127.0.0.1)...", "Initializing Communications...",
                           "Sending Login Authentication...", "Host Login OK!", "Sending Sender Information...",
                           "Sending Recipient Information...", "Sending Message...", "Sending Embedded File, logo.png...",
                           "Sending Attachment, dades \"2024\".bin...", "Transmission Complete...",
                           "Closing Connection..."}));
    EXPECT_EQ(events.log.last(), "SendSuccesful");
    EXPECT_TRUE(events.failures.isEmpty()) << events.failures.join("|").toStdString();
    ASSERT_FALSE(events.progress.isEmpty());
    EXPECT_EQ(events.progress.last(), 100);
    // The last value is left out of the comparison with its neighbour here;
    // ProgressEndsAt100AndStaysThere compares that one as well.
    for (qsizetype i = 0; i < events.progress.size(); ++i) {
        EXPECT_LE(events.progress[i], 100);
        if (i > 0 && i + 1 < events.progress.size()) {
            EXPECT_NE(events.progress[i], events.progress[i - 1]);
        }
    }

    const QList<QJsonObject> messages = peer.messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject envelope = messages.first();
    EXPECT_EQ(envelope["helo"].toString(), "parquing.test");
    EXPECT_TRUE(envelope["extended"].toBool());
    EXPECT_TRUE(envelope["tls"].toBool());
    EXPECT_EQ(envelope["login"].toString(), "caixa");
    EXPECT_EQ(envelope["mail_from"].toString(), kFrom);
    // The envelope lists To, Cc and Bcc in that order. It is the one place where the Bcc address
    // may appear, since the headers checked below must not show it.
    EXPECT_EQ(strings(envelope["rcpt_tos"]),
              (QStringList{"anna@client.test", "joan@client.test", "pere@client.test", "arxiu@parquing.test"}));

    const QByteArray raw = SmtpPeer::data(envelope);
    EXPECT_TRUE(onlyCrLf(raw));
    const QJsonObject mime = readMime(raw);
    const QJsonObject headers = mime["headers"].toObject();
    EXPECT_EQ(headers["From"].toString(), QString::fromUtf8("Caixa del Pàrquing <caixa@parquing.test>"));
    // Names and addresses are two lists split at ";" and paired by position: the second name,
    // "Joan Martí", goes with the second address. In the header the entries are separated by
    // commas.
    EXPECT_EQ(headers["To"].toString(),
              QString::fromUtf8("Anna Puig <anna@client.test>, Joan Martí <joan@client.test>"));
    EXPECT_EQ(headers["Cc"].toString(), "\"Pere \\\"el gran\\\"\" <pere@client.test>");
    EXPECT_EQ(headers["Subject"].toString(), QString::fromUtf8("Còpia: 12 €  Bcc: intrus@x.test"));
    EXPECT_EQ(headers["Reply-to"].toString(), "oficina@parquing.test");
    // A constant is expected, so the sender under test runs on a fixed time and zone, not the
    // machine's. Day, hour, minute and second are all below ten, so a missing leading zero would
    // show.
    EXPECT_EQ(headers["Date"].toString(), "Tue, 01 Mar 2005 09:05:07 +0100");
    EXPECT_EQ(headers["X-Priority"].toString(), "1");
    EXPECT_EQ(headers["X-MSMail-Priority"].toString(), "High");
    EXPECT_EQ(headers["Disposition-Notification-To"].toString(),
              QString::fromUtf8("Caixa del Pàrquing <caixa@parquing.test>"));
    EXPECT_FALSE(strings(mime["header_names"]).contains("Bcc"));
    EXPECT_TRUE(mime["defects"].toArray().isEmpty()) << raw.left(2000).toStdString();

    const QJsonArray parts = mime["parts"].toArray();
    // The multipart container counts as a part too: index 0 is the container, followed by the
    // text, the picture and the attachment. The ASSERT keeps the indexing below inside the array.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0]["content_type"].toString(), "multipart/related");
    const QJsonObject text = parts[1].toObject();
    EXPECT_EQ(text["content_type"].toString(), "text/html");
    // The euro sign exists in windows-1252 but not in ISO 8859-1, so the text is only read back
    // correctly if the declared charset matches the bytes sent.
    EXPECT_EQ(text["charset"].toString(), "windows-1252");
    EXPECT_EQ(text["encoding"].toString(), "8bit");
    // The first line break and the last two are added by the sender around the message. The lone
    // "." arrives as one dot: doubled for the wire, and undone by the server.
    EXPECT_EQ(text["text"].toString(),
              QString::fromUtf8("\n<html><body>\n<p>Import: 12 €</p>\n<img src=\"cid:logo.png\">\n.\n"
                                "</body></html>\n\n"));
    const QJsonObject image = parts[2].toObject();
    EXPECT_EQ(image["content_type"].toString(), "image/png");
    EXPECT_EQ(image["content_id"].toString(), "<logo.png>");
    EXPECT_EQ(programOutput("base64", {"-d"}, image["payload"].toString().toLatin1()), picture);
    const QJsonObject attachment = parts[3].toObject();
    EXPECT_EQ(attachment["filename"].toString(), "dades \"2024\".bin");
    // The message text never mentions this file, so it travels as an ordinary attachment without a
    // content id, unlike the picture.
    EXPECT_EQ(attachment["content_id"].toString(), "");
    EXPECT_EQ(programOutput("base64", {"-d"}, attachment["payload"].toString().toLatin1()), data);
}

TEST_F(MailDialogueTest, PlainModeSendsUuencodedFilesThatUudecodeRestores) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    // 3 whole lines and one of 14 bytes, whose length character is ".".
    const QByteArray fourteen = randomBytes(45 * 3 + 14, 3);
    // 45 * 3 + 14 is 149 bytes. Uuencode writes a line's length as that number plus 32, and 14 +
    // 32 = 46 is ".", so the last data line starts with a dot. Unless the sender doubles it, the
    // server strips it and uudecode reads a wrong length.
    const QString fourteenPath = writeFile(folder, "catorze.bin", fourteen);
    const QString emptyPath = writeFile(folder, "buit.txt", {});
    auto sender = senderFor(peer.port());
    sender->setEncodeType(1);
    // Bare LF, bare CR, a lone dot and a line starting with two dots, all in one text. Each kind
    // of line break must arrive as CR LF, and the dots as written: without doubling, "." would end
    // the message and "..dos" would lose a dot.
    sender->setMessage("Primera\n.\n..dos\rfi");
    sender->setAttachment(fourteenPath + ";" + emptyPath);
    sender->Send();
    ASSERT_TRUE(events.succeeded()) << events.log.join("\n").toStdString();

    const QList<QJsonObject> messages = peer.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0]["helo"].toString(), "parquing.test");
    // With neither a login nor encryption asked for, the greeting here is the plain one. The tests
    // that ask for either expect the extended greeting, which is where a server announces AUTH and
    // STARTTLS.
    EXPECT_FALSE(messages[0]["extended"].toBool());
    const QByteArray raw = SmtpPeer::data(messages[0]);
    EXPECT_TRUE(onlyCrLf(raw));
    EXPECT_FALSE(raw.contains("MIME-Version"));
    // This finds the first empty line, the one that ends the headers. The text expected next
    // begins with one more CR LF, an empty line the sender puts before the message.
    const qsizetype body = raw.indexOf("\r\n\r\n");
    ASSERT_GT(body, 0);
    EXPECT_TRUE(raw.mid(body).startsWith("\r\n\r\n\r\nPrimera\r\n.\r\n..dos\r\nfi\r\n\r\n\r\nbegin 600 catorze.bin\r\n"))
        << raw.mid(body, 80).toStdString();

    const QList<QByteArray> originals{fourteen, {}};
    const QStringList names{"catorze.bin", "buit.txt"};
    for (int i = 0; i < 2; ++i) {
        const qsizetype begin = raw.indexOf("begin 600 " + names[i].toLatin1());
        const qsizetype end = raw.indexOf("\r\nend\r\n", begin);
        // Both positions must be valid before they are used to cut the data; indexOf gives -1 when
        // the text is not there.
        ASSERT_TRUE(begin >= 0 && end > begin);
        // A line with only "`" stands for zero bytes and closes the data. The empty file has no
        // other line between "begin" and "end", so the same check holds for both files.
        EXPECT_TRUE(raw.mid(begin, end - begin).endsWith("\r\n`")) << "zero-length line before end";
        TempFolder out;
        // "\r\nend\r\n" is 7 bytes long, so end + 7 - begin takes the block with its closing line,
        // without which uudecode would find it cut short. The folder is new in each round, so the
        // first file's output cannot pass for the second's.
        programOutput("uudecode", {"-o", out.file("decoded")}, raw.mid(begin, end + 7 - begin));
        QFile decoded(out.file("decoded"));
        ASSERT_TRUE(decoded.open(QIODevice::ReadOnly));
        EXPECT_EQ(decoded.readAll(), originals[i]) << names[i].toStdString();
    }
}

// The login is part of the dialogue because it takes several replies in a row: taking half a line
// for a whole reply would put each later step out of pace with the server.
TEST_F(MailDialogueTest, RepliesCutMidLineAreReadWhole) {
    SmtpPeer peer({"--auth", "caixa:secret", "--split"});
    ASSERT_TRUE(peer.started());
    auto sender = senderFor(peer.port());
    sender->setUseAuthentication(true);
    sender->setUserName("caixa");
    sender->setPassword("secret");
    sender->Send();
    EXPECT_TRUE(events.succeeded()) << events.log.join("\n").toStdString();
    const QList<QJsonObject> messages = peer.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0]["login"].toString(), "caixa");
}

TEST_F(MailDialogueTest, FailuresReachTheOwnerWithTheirTexts) {
    QTemporaryDir certificates;
    const Certificate certificate = makeCertificate(certificates);
    struct Case {
        const char* name;
        QStringList peer;
        QString password;
        // The expected text shows who spoke. A server's reply keeps its own line end and the
        // sender adds another, hence two; the sender's own messages and the TLS error end in just
        // one.
        QString failure;
    } cases[] = {
        {"rejected recipient", {"--reject", "bad@client.test"}, {},
         "550 5.1.1 <bad@client.test>: Recipient address rejected\r\n\r\n"},
        {"wrong password", {"--auth", "caixa:secret"}, "wrong", "535 5.7.8 Authentication credentials invalid\r\n\r\n"},
        {"certificate not trusted", {"--auth", "caixa:secret", "--tls", certificate.certificate + "," + certificate.key},
         "secret", "The certificate is self-signed, and untrusted\r\n"},
        {"garbage", {"--mode", "garbage"}, {}, "Hello there, nice to meet you\r\n\r\n"},
        {"closes mid-dialogue", {"--mode", "close"}, {}, clsEnviarCorreu::kConnectionClosed + "\r\n"},
        {"endless line", {"--mode", "endless"}, {}, clsEnviarCorreu::kReplyTooLong + "\r\n"},
        {"silent", {"--mode", "silent"}, {}, clsEnviarCorreu::kTimeout + "\r\n"},
        {"login never answered", {"--mode", "mute-login"}, "secret", "Host Login Failed!\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events = {};
        SmtpPeer peer(c.peer);
        ASSERT_TRUE(peer.started());
        // No extra certificate is passed to senderFor, which is what the "certificate not trusted"
        // case depends on. With trusting() here that case would go on to the login.
        auto sender = senderFor(peer.port());
        sender->setConnectTimeout(2);
        // The rejected address stands between two good ones: the first has already been accepted
        // when the 550 arrives, and still nobody may get the message.
        sender->setRecipient("anna@client.test;bad@client.test;joan@client.test");
        // An empty password in the table means the case does not ask for a login at all.
        if (!c.password.isEmpty()) {
            sender->setUseAuthentication(true);
            sender->setUserName("caixa");
            sender->setPassword(c.password);
        }
        sender->Send();
        EXPECT_EQ(events.failures, QStringList{c.failure});
        EXPECT_FALSE(events.succeeded());
        EXPECT_TRUE(peer.messages(0).isEmpty());
        if (QString(c.name) == "wrong password") {
            EXPECT_TRUE(events.statuses().contains("Host Login Failed!"));
        }
    }
}

TEST_F(MailDialogueTest, ARefusedConnectionFailsAtOnce) {
    auto sender = senderFor(freeTcpPort());
    sender->Send();
    EXPECT_EQ(events.failures, QStringList{"Connection refused\r\n"});
}

// Three different errors on one sender, which keeps its settings from send to send. The attachment
// and the recipient are therefore set again between the steps, so that each step fails for its own
// reason.
TEST_F(MailDialogueTest, RunTimeErrorsEndTheTransactionWithTheirDescription) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    // A file removed after it was attached: no end-of-data line is sent.
    const QString path = writeFile(folder, "esborrat.pdf", "x");
    auto sender = senderFor(peer.port());
    sender->setAttachment(path);
    QFile::remove(path);
    sender->Send();
    EXPECT_EQ(events.failures, QStringList{"No such file or directory: " + path + "\r\n"});
    // This status proves that the failure came while the message data was being sent. The
    // connection must then end without the closing dot, or the server would accept a message cut
    // in half.
    EXPECT_TRUE(events.statuses().contains("Sending Attachment, esborrat.pdf..."));

    // Enruta without a To address.
    events = {};
    sender->setAttachment("");
    sender->setRecipient("");
    sender->Enruta();
    // Enruta sends to the first address of the list, and with an empty recipient there is no first
    // one.
    EXPECT_EQ(events.failures, QStringList{"Subscript out of range\r\n"});

    // A POP3 login asked for without a POP3 server.
    events = {};
    sender->setUsePopAuthentication(true);
    sender->setRecipient("anna@client.test");
    sender->Send();
    EXPECT_EQ(events.failures, QStringList{"Invalid or Missing POP3 Host Name\r\n"});
    // The same peer served the whole test, so this covers all three attempts: none of them left a
    // message behind.
    EXPECT_TRUE(peer.messages(0).isEmpty());
}

TEST_F(MailDialogueTest, RequiredEncryptionSendsOnlyAfterStartTls) {
    QTemporaryDir certificates;
    const Certificate certificate = makeCertificate(certificates);
    const QString tls = certificate.certificate + "," + certificate.key;
    struct Case {
        const char* name;
        QStringList peer;
        bool login;
        bool sent;
    } cases[] = {
        {"TLS, no login", {"--tls", tls}, false, true},
        {"TLS and login", {"--auth", "caixa:secret", "--tls", tls}, true, true},
        // Loopback or not: without STARTTLS nothing is sent, not even the envelope.
        {"no TLS, no login", {}, false, false},
        {"no TLS, login offered", {"--auth", "caixa:secret"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events = {};
        SmtpPeer peer(c.peer);
        ASSERT_TRUE(peer.started());
        // The certificate is trusted in each case, also where the server has no TLS, so a refusal
        // can only come from the missing STARTTLS.
        auto sender = senderFor(peer.port(), trusting(certificate));
        sender->setRequireEncryption(true);
        if (c.login) {
            sender->setUseAuthentication(true);
            sender->setUserName("caixa");
            sender->setPassword("secret");
        }
        sender->Send();
        EXPECT_EQ(events.succeeded(), c.sent) << events.log.join("\n").toStdString();
        const QList<QJsonObject> messages = peer.messages(c.sent ? 1 : 0);
        if (c.sent) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0]["tls"].toBool());
            EXPECT_TRUE(messages[0]["extended"].toBool());
        } else {
            EXPECT_EQ(events.failures, QStringList{clsEnviarCorreu::kEncryptionRequired + "\r\n"});
            // Neither status may appear: the refusal has to come before the login and before MAIL
            // FROM, so neither the password nor the addresses cross the connection in clear.
            EXPECT_FALSE(events.statuses().contains("Sending Login Authentication..."));
            EXPECT_FALSE(events.statuses().contains("Sending Sender Information..."));
            EXPECT_TRUE(messages.isEmpty());
        }
    }
}

TEST_F(MailDialogueTest, ServersWithoutLoginGetTheMessageWithoutIt) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    auto sender = senderFor(peer.port());
    sender->setUseAuthentication(true);
    // No user name or password is set. The server does not offer AUTH, so the sender has to notice
    // that from the reply to its greeting and go on without using them.
    sender->Send();
    EXPECT_TRUE(events.succeeded());
    EXPECT_TRUE(events.statuses().contains("Login Not Supported by Host, Continuing..."));
    ASSERT_EQ(peer.messages().size(), 1);
    EXPECT_TRUE(peer.messages()[0]["extended"].toBool());
}

TEST_F(MailDialogueTest, AKeptConnectionServesSeveralSendsAndEnrutaTakesTheFirstAddress) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    auto sender = senderFor(peer.port());
    // A connection opened by hand stays open after Send. That is why the second send shows no
    // connecting, greeting or closing status, and why the peer counts one connection for three
    // messages; it lasts until Disconnect.
    ASSERT_TRUE(sender->Connect());
    sender->Send();
    events.log.clear();
    sender->setSubject("Segona");
    sender->Send();
    EXPECT_EQ(events.statuses(), (QStringList{"Sending Sender Information...", "Sending Recipient Information...",
                                              "Sending Message...", "Transmission Complete..."}));
    sender->setRecipient("anna@client.test;joan@client.test;pere@client.test");
    sender->setMessage("Subject: Directe\nTo: anna@client.test\n\nText");
    sender->Enruta();
    sender->Disconnect();
    EXPECT_EQ(peer.connections(), 1);
    const QList<QJsonObject> messages = peer.messages(3);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(strings(messages[2]["rcpt_tos"]), QStringList{"anna@client.test"});
    // Enruta takes the message as complete, with its headers: nothing is generated in front of it,
    // and only the line breaks are turned into CR LF, with an empty line at the end.
    EXPECT_EQ(SmtpPeer::data(messages[2]), "Subject: Directe\r\nTo: anna@client.test\r\n\r\nText\r\n\r\n");
}

TEST_F(MailDialogueTest, Pop3LoginFirstThenSmtp) {
    QTemporaryDir certificates;
    const Certificate certificate = makeCertificate(certificates);
    for (const bool stls : {false, true}) {
        SCOPED_TRACE(stls ? "STLS" : "plain on loopback");
        Dovecot::Options options;
        if (stls) options.certificate = certificate.certificate, options.key = certificate.key;
        Dovecot dovecot(options);
        ASSERT_TRUE(dovecot.started()) << dovecot.failure().toStdString();
        SmtpPeer peer;
        ASSERT_TRUE(peer.started());
        MailNetwork network = trusting(certificate);
        // The Dovecot started here listens on a port of its own, so the sender must be told which
        // one. The test off loopback leaves this field alone and uses the standard port.
        network.pop3Port = dovecot.port();
        events = {};
        auto sender = senderFor(peer.port(), network);
        sender->setUsePopAuthentication(true);
        sender->setPOP3Host("127.0.0.1");
        sender->setUserName("anna");
        sender->setPassword("secret");
        sender->Send();
        // The first three statuses fix the order: the POP3 login is finished before the SMTP
        // connection is opened.
        EXPECT_EQ(events.statuses().mid(0, 3),
                  (QStringList{"Connecting to POP3 Server (127.0.0.1)...", "POP3 Authentication Successful...",
                               "Connecting to SMTP Server (127.0.0.1)..."}));
        EXPECT_TRUE(events.succeeded()) << events.log.join("\n").toStdString();
        EXPECT_EQ(peer.messages().size(), 1);
        // Takes what follows the login entry up to the end of its line, so that "TLS" elsewhere in
        // the log does not count as an encrypted login.
        const QString login = dovecot.log().section("Login: user=<anna>", 1).section('\n', 0, 0);
        EXPECT_EQ(login.contains("TLS"), stls) << login.toStdString();

        events = {};
        sender->setPassword("wrong");
        sender->Send();
        // A login the POP3 server refuses ends the send before SMTP is tried. A server that does
        // not answer at all is treated differently, as ASilentPop3ServerLetsTheSmtpPartFollow
        // shows.
        EXPECT_EQ(events.failures, QStringList{"-ERR [AUTH] Authentication failed.\r\n\r\n"});
        EXPECT_FALSE(events.statuses().contains("Connecting to SMTP Server (127.0.0.1)..."));
    }
}

TEST_F(MailDialogueTest, ALineBreakInALoginIsRefusedBeforeAnyConnection) {
    // POP3 sends the login as it stands: a line break in it would send the
    // rest as commands of its own. A POP3 server that takes anything and an
    // SMTP server with a login record what reaches them.
    SmtpPeer pop3({"--mode", "pop3-record"});
    SmtpPeer smtp({"--auth", "caixa:secret"});
    ASSERT_TRUE(pop3.started() && smtp.started());
    MailNetwork network;
    network.pop3Port = pop3.port();
    struct Case {
        const char* what;
        bool pop3;  // else SMTP's AUTH LOGIN
        QString user, password;
    } cases[] = {
        {"POP3 user name, CR LF", true, "anna\r\nDELE 1", "secret"},
        {"POP3 user name, LF", true, "anna\nDELE 1", "secret"},
        {"POP3 password, CR", true, "anna", "secret\rDELE 1"},
        {"SMTP user name, CR LF", false, "caixa\r\nRSET", "secret"},
        {"SMTP password, LF", false, "caixa", "secret\nRSET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events = {};
        auto sender = senderFor(smtp.port(), network);
        sender->setUsePopAuthentication(c.pop3);
        sender->setPOP3Host("127.0.0.1");
        sender->setUseAuthentication(!c.pop3);
        sender->setUserName(c.user);
        sender->setPassword(c.password);
        sender->Send();
        // The whole log is compared, so not even a "Connecting" status may come first. Sent as it
        // stands, "anna\r\nDELE 1" would reach the server as two lines, "USER anna" and then the
        // command "DELE 1".
        EXPECT_EQ(events.log, QStringList{"SendFailed: " + clsEnviarCorreu::kLineBreakInLogin + "\r\n"});
        // Both peers live through all the cases and their counts add up, so each round also
        // confirms the ones before it.
        EXPECT_EQ(pop3.connections(), 0);
        EXPECT_EQ(smtp.connections(), 0);
    }
    // The same login without the line break goes through, line by line.
    events = {};
    auto sender = senderFor(smtp.port(), network);
    sender->setUsePopAuthentication(true);
    sender->setPOP3Host("127.0.0.1");
    sender->setUserName("anna");
    sender->setPassword("secret");
    sender->Send();
    EXPECT_TRUE(events.succeeded()) << events.log.join("\n").toStdString();
    // This accepted login shows that the zeros above come from the refusal and not from a peer
    // that cannot be reached, and that one login is exactly these four lines.
    EXPECT_EQ(pop3.lines(4), (QStringList{"CAPA", "USER anna", "PASS secret", "QUIT"}));
    EXPECT_EQ(smtp.messages().size(), 1);
}

TEST_F(MailDialogueTest, ProgressEndsAt100AndStaysThere) {
    // Whether the message took fewer bytes than estimated (a short text; a
    // login over STARTTLS with a small file) or more (a large file), the
    // percentage ends at 100, raised once, and the goodbye after the end
    // does not take it back.
    QTemporaryDir certificates;
    const Certificate certificate = makeCertificate(certificates);
    SmtpPeer plain;
    SmtpPeer tls({"--auth", "caixa:secret", "--tls", certificate.certificate + "," + certificate.key});
    ASSERT_TRUE(plain.started() && tls.started());
    const QString small = writeFile(folder, "petit.txt", "dades de prova\r\n");
    const QString large = writeFile(folder, "gran.bin", randomBytes(200000, 3));
    struct Case {
        const char* what;
        // A reference, since cases share a running server: "short text" and "large file" both talk
        // to the same plain peer.
        SmtpPeer& peer;
        bool login;
        QString attachment;
    } cases[] = {
        {"short text", plain, false, {}},
        {"login and a small file", tls, true, small},
        {"large file", plain, false, large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events = {};
        auto sender = senderFor(c.peer.port(), trusting(certificate));
        if (c.login) {
            sender->setUseAuthentication(true);
            sender->setUserName("caixa");
            sender->setPassword("secret");
        }
        sender->setAttachment(c.attachment);
        sender->Send();
        ASSERT_TRUE(events.succeeded()) << events.log.join("\n").toStdString();
        ASSERT_FALSE(events.progress.isEmpty());
        EXPECT_EQ(events.progress.last(), 100);
        // Together with the check on the last value, this means 100 appears nowhere earlier: a
        // message that outgrows its estimate must be held below 100 until it is really finished.
        EXPECT_EQ(events.progress.count(100), 1);
        for (qsizetype i = 1; i < events.progress.size(); ++i)
            EXPECT_NE(events.progress[i], events.progress[i - 1]) << "raised only when it changes, at " << i;
    }
}

TEST_F(MailDialogueTest, ASilentPop3ServerLetsTheSmtpPartFollow) {
    SmtpPeer silent({"--mode", "silent"});
    SmtpPeer peer;
    ASSERT_TRUE(silent.started() && peer.started());
    MailNetwork network;
    network.pop3Port = silent.port();
    auto sender = senderFor(peer.port(), network);
    // The wait for the silent server has to run out before the SMTP part can start, so it is cut
    // to the shortest used here.
    sender->setConnectTimeout(1);
    sender->setUsePopAuthentication(true);
    sender->setPOP3Host("127.0.0.1");
    sender->Send();
    EXPECT_TRUE(events.succeeded());
    EXPECT_FALSE(events.statuses().contains("POP3 Authentication Successful..."));
    EXPECT_EQ(peer.messages().size(), 1);
}

// Off loopback, in a network namespace of the test's own where 192.0.2.10 is
// a local address that is not loopback: no login in clear unless the user
// allowed it, TLS when the server offers it; POP3 on its own port 110.
TEST_F(MailDialogueTest, NoLoginInClearOffLoopback) {
    const QString address = "192.0.2.10";
    // The test runs twice. The outer run finds the variable unset, starts this same test by name
    // inside a new namespace and takes its exit code as the result; the inner run finds it set and
    // goes on below. The name in the string must follow any renaming of the test.
    if (!qEnvironmentVariableIsSet("ORVALDA_MAIL_NAMESPACE")) {
        const NamespaceRun run = runInOwnNetworkNamespace("MailDialogueTest.NoLoginInClearOffLoopback",
                                                          "ORVALDA_MAIL_NAMESPACE",
                                                          "ip addr add " + address + "/32 dev lo", 120000);
        if (!run.ran) GTEST_SKIP() << "no network namespace of our own here: " << run.output.trimmed().toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        return;
    }
    QTemporaryDir certificates;
    const Certificate certificate = makeCertificate(certificates);
    // Each call clears the events and uses a new sender, so what the checks read afterwards
    // belongs to that one attempt.
    const auto loginTo = [&](SmtpPeer& peer, MailNetwork network = {}) {
        events = {};
        auto sender = senderFor(peer.port(), std::move(network), address);
        sender->setUseAuthentication(true);
        sender->setUserName("caixa");
        sender->setPassword("secret");
        sender->Send();
    };
    {
        SmtpPeer plain({"--auth", "caixa:secret"}, address);
        ASSERT_TRUE(plain.started());
        loginTo(plain);
        EXPECT_EQ(events.failures, QStringList{clsEnviarCorreu::kPlainSMTPLoginRefused + "\r\n"});
        EXPECT_FALSE(events.statuses().contains("Sending Login Authentication..."));
        EXPECT_TRUE(plain.messages(0).isEmpty());

        // "-1" allows the login in clear and "0" forbids it. It is set back afterwards because the
        // TLS and POP3 parts below must succeed or fail without that permission.
        settings.setUserValue("Correvan", "Settings", "AllowPlainLogin", "-1");
        loginTo(plain);
        EXPECT_TRUE(events.succeeded()) << events.log.join("\n").toStdString();
        ASSERT_EQ(plain.messages().size(), 1);
        EXPECT_EQ(plain.messages()[0]["login"].toString(), "caixa");
        settings.setUserValue("Correvan", "Settings", "AllowPlainLogin", "0");
    }
    {
        SmtpPeer tls({"--auth", "caixa:secret", "--tls", certificate.certificate + "," + certificate.key}, address);
        ASSERT_TRUE(tls.started());
        loginTo(tls, trusting(certificate));
        EXPECT_TRUE(events.succeeded()) << events.log.join("\n").toStdString();
        ASSERT_EQ(tls.messages().size(), 1);
        EXPECT_TRUE(tls.messages()[0]["tls"].toBool());
    }
    // This SMTP server offers no login, so in the loop below the POP3 password is the only one
    // that could travel in clear.
    SmtpPeer smtp({}, address);
    ASSERT_TRUE(smtp.started());
    for (const bool stls : {false, true}) {
        SCOPED_TRACE(stls ? "STLS" : "plain");
        Dovecot::Options options;
        options.address = address;
        options.port = 110;
        if (stls) options.certificate = certificate.certificate, options.key = certificate.key;
        Dovecot dovecot(options);
        ASSERT_TRUE(dovecot.started()) << dovecot.failure().toStdString();
        events = {};
        auto sender = senderFor(smtp.port(), trusting(certificate), address);
        sender->setUsePopAuthentication(true);
        sender->setPOP3Host(address);
        sender->setUserName("anna");
        sender->setPassword("secret");
        sender->Send();
        if (stls) {
            EXPECT_TRUE(events.succeeded()) << events.log.join("\n").toStdString();
            EXPECT_TRUE(dovecot.log().contains("Login: user=<anna>"));
        } else {
            EXPECT_EQ(events.failures, QStringList{clsEnviarCorreu::kPlainPOP3LoginRefused + "\r\n"});
            // The server's own log confirms the refusal: no login for this user was ever completed
            // there, whatever the sender reported.
            EXPECT_FALSE(dovecot.log().contains("Login: user=<anna>"));
        }
    }
}
