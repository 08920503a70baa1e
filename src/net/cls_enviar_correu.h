// The system's mail sender: one message (sender, To, Cc and Bcc lists,
// subject, text, attachments, options), checked as it is set, sent over SMTP
// (after a POP3 login when asked) in MIME form or as plain text with
// uuencoded attachments. It tells its owner what happens only through its
// four signals; setters gather failure texts that the next `Send` raises as
// one `SendFailed` before anything is sent.
//
// The class owns its socket and runs one transaction at a time on the user
// interface thread: every wait for the server is a nested event loop that the
// socket's events end, or a monotonic deadline, so the window stays alive.
//
// Credentials never cross the network in clear: a server that offers
// STARTTLS (POP3: STLS) gets TLS with its certificate checked before the
// login, and a login over a plain connection is refused unless the server is
// on this computer's loopback or the user allowed it ("AllowPlainLogin").
// An owner that sends what must not cross in clear (`RequireEncryption`) gets
// no message sent at all, loopback included, from a server without STARTTLS.
// The password is held in memory only.
#pragma once

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>
#include <QStringList>

#include <functional>

#include "net/consultes_host.h"
#include "net/mod_mx_query.h"
#include "net/respostes_servidor.h"

class QEventLoop;

namespace orvalda {

class Clock;
class SettingsStore;

// Where the mail sender's peers are: the system's by default, tests' own.
struct MailNetwork {
    quint16 smtpPort = 25;  // where `SMTPPort` starts
    quint16 pop3Port = 110;
    // Trusted beside the system's certificate store.
    QList<QSslCertificate> extraCaCertificates;
    modMXQuery::Settings mxLookup;
    QString mimeTypesFile = QStringLiteral("/etc/mime.types");
};

class clsEnviarCorreu : public QObject {
    Q_OBJECT
public:
    // Failure texts of the setters and of the transaction, as the owner gets them.
    static const QString kAttachmentMissing;
    static const QString kInvalidRecipient;
    static const QString kInvalidCc;
    static const QString kInvalidBcc;
    static const QString kInvalidSender;
    static const QString kInvalidPort;
    static const QString kInvalidSMTPHost;
    static const QString kInvalidPOP3Host;
    static const QString kTimeout;
    static const QString kNoRecipient;
    static const QString kTooManyRecipients;
    static const QString kHTMLNeedsMIME;
    static const QString kSocketNotOpen;
    static const QString kHostLoginFailed;
    static const QString kSubscriptOutOfRange;
    // Faults the system did not know of, in the same voice.
    static const QString kPlainSMTPLoginRefused;
    static const QString kPlainPOP3LoginRefused;
    static const QString kConnectionClosed;
    static const QString kReplyTooLong;
    static const QString kEncryptionRequired;
    static const QString kLineBreakInLogin;

    // The persistent settings' place in the per-user store.
    static const QString kSettingsApplication;  // "Correvan"
    static const QString kSettingsSection;      // "Settings"

    static constexpr int kMaxRecipients = 100;
    static constexpr qint64 kBase64Block = 11400;  // 200 lines of 76 characters
    static constexpr qint64 kUULineBytes = 45;
    static constexpr qint64 kSendBufferLimit = 4096;
    // Attachment blocks are not queued further ahead of the network than this.
    static constexpr qint64 kQueueAhead = 256 * 1024;

    using Network = MailNetwork;

    clsEnviarCorreu(SettingsStore& settings, const Clock& clock, Network network = {}, QObject* parent = nullptr);
    ~clsEnviarCorreu() override;

    // Properties. List properties are one text split at `Delimiter`.
    bool AsHTML() const { return asHTML_; }
    void setAsHTML(bool value) { asHTML_ = value; }
    QString Attachment() const { return joined(attachments_); }
    void setAttachment(const QString& value);
    QString BccRecipient() const { return joined(bcc_); }
    void setBccRecipient(const QString& value);
    QString CcDisplayName() const { return joined(ccNames_); }
    void setCcDisplayName(const QString& value);
    QString CcRecipient() const { return joined(cc_); }
    void setCcRecipient(const QString& value);
    int ConnectRetry() const { return connectRetry_; }
    void setConnectRetry(int value);
    int ConnectTimeout() const { return connectTimeout_; }
    void setConnectTimeout(int value);
    QString ContentBase() const { return contentBase_; }
    void setContentBase(const QString& value);
    QString Delimiter() const { return delimiter_; }
    void setDelimiter(const QString& value) { delimiter_ = value.left(1); }
    int EmailAddressValidation() const { return emailAddressValidation_; }
    void setEmailAddressValidation(int value);
    int EncodeType() const { return encodeType_; }
    void setEncodeType(int value);
    QString from() const { return from_; }
    void setFrom(const QString& value);
    QString FromDisplayName() const { return fromDisplayName_; }
    void setFromDisplayName(const QString& value);
    QString Message() const { return message_; }
    void setMessage(const QString& value);
    int MessageTimeout() const { return messageTimeout_; }
    void setMessageTimeout(int value);
    QString Password() const { return password_; }
    void setPassword(const QString& value) { password_ = value; }
    bool PersistentSettings() const { return persistentSettings_; }
    void setPersistentSettings(bool value);
    int Priority() const { return priority_; }
    void setPriority(int value);
    bool Receipt() const { return receipt_; }
    void setReceipt(bool value) { receipt_ = value; }
    QString Recipient() const { return joined(to_); }
    void setRecipient(const QString& value);
    QString RecipientDisplayName() const { return joined(toNames_); }
    void setRecipientDisplayName(const QString& value);
    // Not one of the system's properties: the message goes only over an
    // encrypted connection (STARTTLS), whether or not there is a login.
    bool RequireEncryption() const { return requireEncryption_; }
    void setRequireEncryption(bool value) { requireEncryption_ = value; }
    QString ReplyToAddress() const { return replyTo_; }
    void setReplyToAddress(const QString& value);
    QString POP3Host() const { return pop3Host_; }
    void setPOP3Host(const QString& value);
    QString SMTPHost() const { return smtpHost_; }
    void setSMTPHost(const QString& value);
    int SMTPHostValidation() const { return smtpHostValidation_; }
    void setSMTPHostValidation(int value);
    int SMTPPort() const { return smtpPort_; }
    void setSMTPPort(int value);
    QString Subject() const { return subject_; }
    void setSubject(const QString& value) { subject_ = value; }
    bool UseAuthentication() const { return useAuthentication_; }
    void setUseAuthentication(bool value);
    bool UsePopAuthentication() const { return usePopAuthentication_; }
    void setUsePopAuthentication(bool value);
    QString UserName() const { return userName_; }
    void setUserName(const QString& value);

    // Methods.
    bool Connect();
    void Disconnect();
    QString GetContentType(const QString& fileName, const QString& defaultType) const;
    static QString GetIPAddress(QString& hostName) { return ConsultesHost::GetIPAddress(hostName); }
    static QString GetIPHost() { return ConsultesHost::GetIPHost(); }
    bool IsValidEmailAddress(const QString& address) const;
    // A CR or LF in a login would end the line it is sent in and start a
    // command of its own: such a user name or password is never sent.
    static bool HasLineBreak(const QString& text);
    QString MXQuery(const QString& domain);
    static bool Ping(QString& host, QString& roundTrip, QString& size, bool& dataMatches);
    void Send();
    void Enruta();
    void Shutdown() {}
    void EncodeAndSendFile(const QString& filePath, int mode);

    // The transaction's byte estimate, the base of `Progress`.
    qint64 EstimateMessageSize() const;
    // The Date header's offset, formed at creation ("+0100").
    const QString& TimeZone() const { return timeZone_; }

signals:
    void SendSuccesful();
    void SendFailed(const QString& explanation);
    void Status(const QString& status);
    void Progress(int percentage);

private:
    // Failure list.
    void ReportFailure(const QString& text);
    void ClearFailure(const QString& text);
    void RaiseFailures();
    void ReportTimeout();
    void ValidateAddressList(const QString& list, const QString& failure);
    QStringList CleanAddressList(const QString& list) const;
    static bool IsValidDomain(const QString& host);
    QString ReadMailSetting(const QString& name, const QString& fallback) const;
    void SaveMailSetting(const QString& name, const QString& value);
    QStringList split(const QString& list) const;
    QString joined(const QStringList& list) const { return list.join(delimiter_); }
    bool checkHost(QString& host) const;
    void setHost(const QString& value, QString& stored, const QString& valueName, const QString& failure);

    // Dialogue.
    bool OpenConnection();
    // Runs a transaction's steps; a run-time error among them reaches the
    // owner as `SendFailed` with its description.
    void guarded(const std::function<void()>& steps);
    bool openConnectionSteps();
    bool connectionAttempts(const QString& host, quint16 port);
    bool pop3Login();
    bool greet();
    bool startTls();
    bool plainLoginAllowed() const;
    void CloseConnection();
    bool WaitForResponse(const bool& flag, int seconds, bool reportTimeout);
    bool waitForSendBuffer(qint64 limit);
    void waitForEvents(int milliseconds);
    void wake();
    void sendText(const QString& text);
    void sendBytes(const QByteArray& bytes);
    bool sendEnvelope(const QStringList& recipients);
    void finishTransaction();
    qint64 bytesPending() const;
    bool isClosed() const { return sckMail.state() == QAbstractSocket::UnconnectedState; }
    bool isConnected() const { return sckMail.state() == QAbstractSocket::ConnectedState; }

    // Socket events.
    void onConnected();
    void onDisconnected();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);
    void onBytesWritten(qint64 bytes);
    void onEncrypted();
    void handleSMTPReply(const QString& reply);
    void handlePOP3Reply(const QString& reply);
    void answerChallenge(const QString& reply);

    // Message layout.
    bool sendMessage(bool related, bool multipart);
    void sendDataLine(const QString& line);
    bool sendAttachment(int index, bool related, const QString& boundary);

    SettingsStore& settings_;
    const Clock& clock_;
    Network network_;
    modMXQuery mxLookup_;
    ConsultesHost lookups_;

    QStringList to_, toNames_, cc_, ccNames_, bcc_;
    QString from_, fromDisplayName_, replyTo_, subject_, message_;
    QStringList attachments_, attachmentNames_;
    QList<bool> embedded_;
    qint64 totalAttachmentSize_ = 0;
    qint64 totalNameLength_ = 0;
    int priority_ = 3;
    QString priorityText_;
    QString delimiter_ = QStringLiteral(";");
    QString smtpHost_;
    int smtpPort_ = 25;
    QString pop3Host_;
    bool useAuthentication_ = false;
    bool usePopAuthentication_ = false;
    bool requireEncryption_ = false;
    QString userName_;
    QString password_;
    bool asHTML_ = false;
    QString contentBase_;
    int connectTimeout_ = 30;
    int connectRetry_ = 4;
    int messageTimeout_ = 60;
    int encodeType_ = 0;
    int emailAddressValidation_ = 1;
    int smtpHostValidation_ = 3;
    bool receipt_ = false;
    bool persistentSettings_ = false;
    QString timeZone_;
    QStringList failures_;
    bool eightBit_ = false;

    // Flags between the socket's handlers and the waiting code.
    bool failed_ = false;
    bool connected_ = false;
    bool keepConnection_ = false;
    bool replyReceived_ = false;
    bool dataGoAhead_ = false;
    bool loginOffered_ = false;
    bool authEqualsOffered_ = false;
    bool loginAccepted_ = false;
    bool startTlsOffered_ = false;
    bool encrypted_ = false;
    bool closingOurselves_ = false;
    bool inTransaction_ = false;
    bool pop3Mode_ = false;
    int pop3Step_ = 0;
    bool pop3Done_ = false;
    bool pop3StlsOffered_ = false;
    qint64 bytesSent_ = 0;
    bool chunkSent_ = false;
    qint64 estimatedSize_ = 0;
    int lastPercentage_ = 0;

    QSslSocket sckMail;
    RespostesServidor replies_;
    QEventLoop* activeWait_ = nullptr;
};

}  // namespace orvalda
