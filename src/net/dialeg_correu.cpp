// The mail sender's dialogue with its servers: the connection (mail exchanger
// lookup, POP3 login first when asked, attempts), the SMTP greeting with
// STARTTLS and AUTH LOGIN, the envelope of `Send` and `Enruta`, the reply
// handlers that turn whole replies into flags, and the waits.
//
// A wait is a nested event loop that a socket event or a monotonic deadline
// ends: the window keeps drawing, and midnight needs no rule.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "platform/windows1252.h"
#include "net/cls_enviar_correu.h"
#include "net/mod_correu.h"
#include "platform/error.h"

namespace orvalda {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kLoginWaitSeconds = 5;
constexpr int kQuitWaitSeconds = 2;
// A wait looks at the send buffer at least this often.
constexpr int kBufferPollMs = 50;

// The POP3 login's steps, each named after the reply it waits for.
enum Pop3Step { kGreeting = 0, kCapabilities, kStls, kHandshake, kUser, kPass, kQuit, kDone };

// Marks the object as inside a transaction for as long as it runs: a server
// that closes then has failed, not said goodbye.
class TransactionScope {
public:
    explicit TransactionScope(bool& flag) : flag_(flag), outer_(flag) { flag_ = true; }
    ~TransactionScope() { flag_ = outer_; }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

private:
    bool& flag_;
    bool outer_;
};

// True when one line of a reply, after its code, is `keyword` (a capability).
bool offers(const QString& reply, const QString& keyword, qsizetype codeLength) {
    const QStringList lines = reply.split(kCrLf, Qt::SkipEmptyParts);
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return line.mid(codeLength).trimmed().compare(keyword, Qt::CaseInsensitive) == 0;
    });
}

}  // namespace

// ---- waits ----

void clsEnviarCorreu::wake() {
    if (activeWait_) activeWait_->quit();
}

void clsEnviarCorreu::waitForEvents(int milliseconds) {
    QEventLoop loop;
    QEventLoop* const outer = activeWait_;
    activeWait_ = &loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(std::max(0, milliseconds));
    loop.exec();
    activeWait_ = outer;
    // Replies that came in while a reply handler was itself waiting: the
    // socket does not announce them twice.
    if (sckMail.bytesAvailable() > 0) onReadyRead();
}

bool clsEnviarCorreu::WaitForResponse(const bool& flag, int seconds, bool reportTimeout) {
    if (seconds < 1) return false;
    const QDeadlineTimer deadline(seconds * 1000LL);
    while (!flag) {
        if (deadline.hasExpired()) {
            if (reportTimeout) ReportTimeout();
            return false;
        }
        if (failed_) return false;
        waitForEvents(static_cast<int>(deadline.remainingTime()));
    }
    return true;
}

qint64 clsEnviarCorreu::bytesPending() const { return sckMail.bytesToWrite() + sckMail.encryptedBytesToWrite(); }

bool clsEnviarCorreu::waitForSendBuffer(qint64 limit) {
    while (bytesPending() > limit) {
        const qint64 noted = bytesPending();
        const QDeadlineTimer deadline(messageTimeout_ * 1000LL);
        while (bytesPending() == noted) {
            if (failed_) return false;
            if (deadline.hasExpired()) {
                ReportTimeout();
                return false;
            }
            waitForEvents(std::min<int>(kBufferPollMs, static_cast<int>(deadline.remainingTime())));
        }
    }
    return !failed_;
}

// ---- sending ----

void clsEnviarCorreu::sendBytes(const QByteArray& bytes) { sckMail.write(bytes); }

void clsEnviarCorreu::sendText(const QString& text) { sendBytes(windows1252::encode(text)); }

// ---- connection ----

bool clsEnviarCorreu::connectionAttempts(const QString& host, quint16 port) {
    for (int attempt = 0; attempt < connectRetry_; ++attempt) {
        if (isConnected()) {
            connected_ = true;
            return true;
        }
        if (isClosed()) sckMail.connectToHost(host, port);
        if (WaitForResponse(connected_, connectTimeout_, false)) return true;
        if (failed_) return false;
        // A socket still looking up or connecting is waited for again.
    }
    return connected_;
}

bool clsEnviarCorreu::plainLoginAllowed() const {
    return sckMail.peerAddress().isLoopback() ||
           ReadMailSetting(QStringLiteral("AllowPlainLogin"), QStringLiteral("0")).trimmed() == QLatin1String("-1");
}

bool clsEnviarCorreu::OpenConnection() {
    bool open = false;
    guarded([&] { open = openConnectionSteps(); });
    return open;
}

void clsEnviarCorreu::guarded(const std::function<void()>& steps) {
    const TransactionScope scope(inTransaction_);
    try {
        steps();
        return;
    } catch (const Error& error) {
        ReportFailure(error.description());
    } catch (const std::exception& error) {
        ReportFailure(QString::fromLocal8Bit(error.what()));
    }
    // The owner hears of it: the mail window waits for one of its events.
    RaiseFailures();
}

bool clsEnviarCorreu::openConnectionSteps() {
    if (isConnected()) return true;
    // POP3 sends the login as it stands: refused before any connection.
    if ((useAuthentication_ || usePopAuthentication_) && (HasLineBreak(userName_) || HasLineBreak(password_))) {
        ReportFailure(kLineBreakInLogin);
        RaiseFailures();
        return false;
    }
    if (!isClosed()) sckMail.abort();
    if (smtpHost_.isEmpty()) {
        smtpHost_ = MXQuery(QString());
        if (smtpHost_.isEmpty()) {
            ReportFailure(kInvalidSMTPHost);
            RaiseFailures();
            return false;
        }
    }
    if (usePopAuthentication_ && !pop3Login()) return false;

    replyReceived_ = dataGoAhead_ = loginOffered_ = authEqualsOffered_ = loginAccepted_ = false;
    startTlsOffered_ = encrypted_ = false;
    failed_ = connected_ = closingOurselves_ = false;
    pop3Mode_ = false;
    replies_.reset(RespostesServidor::Protocol::SMTP);
    if (!isClosed()) sckMail.abort();
    emit Status(QStringLiteral("Connecting to SMTP Server (") + smtpHost_ + QStringLiteral(")..."));
    if (!connectionAttempts(smtpHost_, static_cast<quint16>(smtpPort_)) && failed_) return false;
    const bool greeted = WaitForResponse(replyReceived_, connectTimeout_, false);
    if (failed_) return false;
    if (!greeted || !connected_) {
        ReportTimeout();
        return false;
    }

    emit Status(QStringLiteral("Initializing Communications..."));
    if (!greet()) return false;
    if ((useAuthentication_ || requireEncryption_) && startTlsOffered_ && !encrypted_ && !startTls()) return false;
    if (requireEncryption_ && !encrypted_) {
        ReportFailure(kEncryptionRequired);
        RaiseFailures();
        return false;
    }

    if (useAuthentication_) {
        if (WaitForResponse(loginOffered_, kLoginWaitSeconds, false)) {
            if (!encrypted_ && !plainLoginAllowed()) {
                ReportFailure(kPlainSMTPLoginRefused);
                RaiseFailures();
                return false;
            }
            emit Status(QStringLiteral("Sending Login Authentication..."));
            // Mechanism names are upper case (RFC 4422); some servers take no other.
            sendText(QStringLiteral("AUTH LOGIN") + kCrLf);
            if (!WaitForResponse(loginAccepted_, kLoginWaitSeconds, false)) {
                emit Status(kHostLoginFailed);
                // A refusal the server worded has reached the owner already.
                if (!failed_) {
                    ReportFailure(kHostLoginFailed);
                    RaiseFailures();
                }
                return false;
            }
            emit Status(QStringLiteral("Host Login OK!"));
            if (failed_) return false;
        } else {
            if (failed_) return false;
            emit Status(QStringLiteral("Login Not Supported by Host, Continuing..."));
        }
    }
    return true;
}

bool clsEnviarCorreu::greet() {
    replyReceived_ = false;
    const qsizetype at = from_.indexOf(QLatin1Char('@'));
    const QString domain = at >= 0 ? from_.mid(at + 1) : from_;
    // Only the extended greeting hears of STARTTLS and the login.
    const bool extended = useAuthentication_ || requireEncryption_;
    sendText((extended ? QStringLiteral("EHLO ") : QStringLiteral("HELO ")) + domain + kCrLf);
    return WaitForResponse(replyReceived_, connectTimeout_, true);
}

bool clsEnviarCorreu::startTls() {
    replyReceived_ = false;
    sendText(QStringLiteral("STARTTLS") + kCrLf);
    if (!WaitForResponse(replyReceived_, connectTimeout_, true) || failed_) return false;
    // Nothing the server said in clear counts after the handshake.
    replies_.reset(RespostesServidor::Protocol::SMTP);
    sckMail.startClientEncryption();
    if (!WaitForResponse(encrypted_, connectTimeout_, true) || failed_) return false;
    loginOffered_ = authEqualsOffered_ = startTlsOffered_ = false;
    return greet();
}

bool clsEnviarCorreu::pop3Login() {
    emit Status(QStringLiteral("Connecting to POP3 Server (") + pop3Host_ + QStringLiteral(")..."));
    failed_ = connected_ = pop3Done_ = false;
    pop3Step_ = kGreeting;
    if (pop3Host_.isEmpty()) {
        ReportFailure(kInvalidPOP3Host);
        RaiseFailures();
        return false;
    }
    pop3Mode_ = true;
    encrypted_ = closingOurselves_ = false;
    replies_.reset(RespostesServidor::Protocol::POP3);
    if (!connectionAttempts(pop3Host_, network_.pop3Port) && failed_) {
        pop3Mode_ = false;
        return false;
    }
    // A server that never answers lets the SMTP part follow.
    WaitForResponse(pop3Done_, connectTimeout_, false);
    closingOurselves_ = true;
    sckMail.abort();
    QCoreApplication::processEvents();
    pop3Mode_ = false;
    if (failed_) return false;
    if (pop3Done_) emit Status(QStringLiteral("POP3 Authentication Successful..."));
    return true;
}

void clsEnviarCorreu::CloseConnection() {
    if (!isClosed()) emit Status(QStringLiteral("Closing Connection..."));
    closingOurselves_ = true;
    if (isConnected()) {
        if (pop3Mode_) {
            sendText(QStringLiteral("QUIT") + kCrLf);
            sckMail.flush();
        } else {
            replyReceived_ = false;
            sendText(QStringLiteral("QUIT") + kCrLf);
            WaitForResponse(replyReceived_, kQuitWaitSeconds, false);
        }
    }
    sckMail.abort();
    connected_ = false;
}

// ---- socket events ----

void clsEnviarCorreu::onConnected() {
    connected_ = true;
    wake();
}

void clsEnviarCorreu::onDisconnected() {
    connected_ = false;
    if (inTransaction_ && !closingOurselves_ && !failed_) {
        ReportFailure(kConnectionClosed);
        RaiseFailures();
    }
    wake();
}

void clsEnviarCorreu::onError(QAbstractSocket::SocketError error) {
    // A close by the peer is the disconnected event's, as the system always saw it.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    if (closingOurselves_ && !inTransaction_) return;
    const QString description = sckMail.errorString();
    // The connection is of no further use; no goodbye is sent over it.
    closingOurselves_ = true;
    sckMail.abort();
    ReportFailure(description);
    RaiseFailures();
}

void clsEnviarCorreu::onEncrypted() {
    encrypted_ = true;
    if (pop3Mode_ && pop3Step_ == kHandshake) {
        pop3Step_ = kUser;
        sendText(QStringLiteral("USER ") + userName_ + kCrLf);
    }
    wake();
}

void clsEnviarCorreu::onBytesWritten(qint64 bytes) {
    bytesSent_ += bytes;
    chunkSent_ = true;
    int percentage = 0;
    if (estimatedSize_ > 0) {
        const float share = static_cast<float>(bytesSent_) / static_cast<float>(estimatedSize_);
        percentage = std::min(100, static_cast<int>(std::lround(share * 100.0f)));
    }
    // Never back: the goodbye's bytes after the end come below the 100 of the end.
    percentage = std::max(percentage, lastPercentage_);
    if (percentage != lastPercentage_) {
        lastPercentage_ = percentage;
        if (isConnected()) emit Progress(percentage);
    }
    wake();
}

void clsEnviarCorreu::onReadyRead() {
    if (!isConnected()) return;
    if (!replies_.append(sckMail.readAll())) {
        // Nothing more is read from a server that does not end its lines.
        closingOurselves_ = true;
        sckMail.abort();
        ReportFailure(kReplyTooLong);
        RaiseFailures();
        return;
    }
    while (isConnected()) {
        const std::optional<QString> reply = replies_.next();
        if (!reply) break;
        if (pop3Mode_) {
            handlePOP3Reply(*reply);
        } else {
            handleSMTPReply(*reply);
        }
    }
    wake();
}

void clsEnviarCorreu::handleSMTPReply(const QString& reply) {
    const QString code = reply.left(3);
    if (code == QLatin1String("220") || code == QLatin1String("221") || code == QLatin1String("251")) {
        replyReceived_ = true;
    } else if (code == QLatin1String("250")) {
        replyReceived_ = true;
        const bool mechanism = reply.contains(QLatin1String("plain"), Qt::CaseInsensitive) ||
                               reply.contains(QLatin1String("login"), Qt::CaseInsensitive);
        if (mechanism && reply.contains(QLatin1String("auth"), Qt::CaseInsensitive)) loginOffered_ = true;
        if (mechanism && reply.contains(QLatin1String("auth="), Qt::CaseInsensitive)) authEqualsOffered_ = true;
        if (offers(reply, QStringLiteral("STARTTLS"), 4)) startTlsOffered_ = true;
    } else if (code == QLatin1String("235")) {
        loginAccepted_ = true;
    } else if (code == QLatin1String("334")) {
        answerChallenge(reply);
    } else if (code == QLatin1String("354")) {
        dataGoAhead_ = true;
    } else if (code == QLatin1String("211") || code == QLatin1String("214")) {
    } else if (!closingOurselves_) {
        ReportFailure(reply);
        RaiseFailures();
    }
}

void clsEnviarCorreu::answerChallenge(const QString& reply) {
    QString challenge = reply.mid(3).trimmed();
    challenge.remove(kCrLf);
    // "Username:" as most servers ask, "User Name" as some do.
    const QString prompt = modCorreu::DecodeBase64(challenge).remove(QLatin1Char(' '));
    // One line each, however long the name or password.
    const auto answer = [](const QString& text) {
        return modCorreu::EncodeBase64String(text).remove(kCrLf) + kCrLf;
    };
    if (prompt.contains(QLatin1String("username"), Qt::CaseInsensitive)) {
        sendText(answer(userName_));
    } else if (prompt.contains(QLatin1String("password"), Qt::CaseInsensitive)) {
        sendText(answer(password_));
    } else {
        sendText(kCrLf + QStringLiteral("*") + kCrLf);
    }
}

void clsEnviarCorreu::handlePOP3Reply(const QString& reply) {
    if (reply.startsWith(QLatin1String("+OK"), Qt::CaseInsensitive)) {
        switch (pop3Step_) {
        case kGreeting:
            pop3Step_ = kCapabilities;
            replies_.expectList();
            sendText(QStringLiteral("CAPA") + kCrLf);
            return;
        case kCapabilities:
            if (offers(reply, QStringLiteral("STLS"), 0) && !encrypted_) {
                pop3Step_ = kStls;
                sendText(QStringLiteral("STLS") + kCrLf);
                return;
            }
            break;  // to the login
        case kStls:
            pop3Step_ = kHandshake;
            replies_.reset(RespostesServidor::Protocol::POP3);
            sckMail.startClientEncryption();
            return;
        case kUser:
            pop3Step_ = kPass;
            sendText(QStringLiteral("PASS ") + password_ + kCrLf);
            return;
        case kPass:
            pop3Step_ = kQuit;
            sendText(QStringLiteral("QUIT") + kCrLf);
            return;
        case kQuit:
            pop3Step_ = kDone;
            pop3Done_ = true;
            closingOurselves_ = true;
            return;
        default:
            return;
        }
    } else if (pop3Step_ == kCapabilities && reply.startsWith(QLatin1String("-ER"), Qt::CaseInsensitive)) {
        // A server without CAPA offers nothing: go on to the login.
    } else {
        if (reply.startsWith(QLatin1String("-ER"), Qt::CaseInsensitive)) {
            pop3Done_ = false;
            pop3Step_ = kGreeting;
            failed_ = true;
        }
        ReportFailure(reply);
        RaiseFailures();
        return;
    }
    if (!encrypted_ && !plainLoginAllowed()) {
        ReportFailure(kPlainPOP3LoginRefused);
        RaiseFailures();
        return;
    }
    pop3Step_ = kUser;
    sendText(QStringLiteral("USER ") + userName_ + kCrLf);
}

// ---- transactions ----

bool clsEnviarCorreu::sendEnvelope(const QStringList& recipients) {
    bytesSent_ = 0;
    lastPercentage_ = 0;
    emit Status(QStringLiteral("Sending Sender Information..."));
    replyReceived_ = false;
    sendText(QStringLiteral("MAIL FROM: <") + from_ + QLatin1Char('>') +
             (authEqualsOffered_ ? QStringLiteral(" AUTH=") + from_ : QString()) + kCrLf);
    if (!WaitForResponse(replyReceived_, messageTimeout_, true) || failed_) return false;
    emit Status(QStringLiteral("Sending Recipient Information..."));
    for (const QString& address : recipients) {
        replyReceived_ = false;
        sendText(QStringLiteral("RCPT TO: <") + address + QLatin1Char('>') + kCrLf);
        if (!WaitForResponse(replyReceived_, messageTimeout_, true) || failed_) return false;
    }
    emit Status(QStringLiteral("Sending Message..."));
    dataGoAhead_ = false;
    sendText(QStringLiteral("DATA") + kCrLf);
    return WaitForResponse(dataGoAhead_, messageTimeout_, true) && !failed_;
}

void clsEnviarCorreu::finishTransaction() {
    if (lastPercentage_ != 100) {
        lastPercentage_ = 100;
        emit Progress(100);
    }
    emit Status(QStringLiteral("Transmission Complete..."));
    if (!keepConnection_) CloseConnection();
    emit SendSuccesful();
}

void clsEnviarCorreu::Send() {
    guarded([this] {
        const bool multipart = encodeType_ == 0 && !attachments_.isEmpty();
        if (from_.isEmpty()) ReportFailure(kInvalidSender);
        if (asHTML_ && encodeType_ == 1) ReportFailure(kHTMLNeedsMIME);
        const qsizetype recipients = to_.size() + cc_.size() + bcc_.size();
        if (recipients == 0) ReportFailure(kNoRecipient);
        if (recipients > kMaxRecipients) ReportFailure(kTooManyRecipients);
        if (!to_.isEmpty()) toNames_.resize(to_.size());
        if (!cc_.isEmpty()) ccNames_.resize(cc_.size());
        if (!failures_.isEmpty()) {
            RaiseFailures();
            return;
        }
        bool related = false;
        if (!attachments_.isEmpty() && asHTML_) related = missatge::LinkEmbeddedFiles(message_, attachmentNames_, embedded_);
        estimatedSize_ = EstimateMessageSize();
        failed_ = false;
        if (!isConnected() && !OpenConnection()) return;
        if (!sendEnvelope(to_ + cc_ + bcc_)) return;
        replyReceived_ = false;
        if (!sendMessage(related, multipart)) return;
        replyReceived_ = false;
        sendText(QStringLiteral(".") + kCrLf);
        if (!WaitForResponse(replyReceived_, messageTimeout_, true) || failed_) return;
        finishTransaction();
    });
}

void clsEnviarCorreu::Enruta() {
    guarded([this] {
        toNames_ = toNames_.mid(0, 1);
        estimatedSize_ = EstimateMessageSize();
        failed_ = false;
        if (!isConnected() && !OpenConnection()) return;
        if (to_.isEmpty()) throw Error(9, kSubscriptOutOfRange);
        if (!sendEnvelope({to_.first()})) return;
        replyReceived_ = false;
        sendText(message_ + kCrLf);
        if (failed_) return;
        replyReceived_ = false;
        sendText(kCrLf + QStringLiteral(".") + kCrLf);
        if (!WaitForResponse(replyReceived_, messageTimeout_, true) || failed_) return;
        finishTransaction();
    });
}

qint64 clsEnviarCorreu::EstimateMessageSize() const {
    qint64 size = from_.size() + 93;
    if (useAuthentication_) {
        size += from_.size() + 25;
        if (!userName_.isEmpty()) size += userName_.size() * 4 / 3;
        if (!password_.isEmpty()) size += password_.size() * 4 / 3;
    }
    const auto addresses = [&size](const QStringList& list, int perAddress, int perLength) {
        for (qsizetype i = 0; i < list.size(); ++i) size += list.at(i).size() * perLength + perAddress + (i > 0 ? 6 : 0);
    };
    const auto names = [&size](const QStringList& list) {
        for (const QString& name : list) size += name.size() + 11;
    };
    addresses(to_, 15, 2);
    names(toNames_);
    addresses(cc_, 15, 2);
    names(ccNames_);
    addresses(bcc_, 15, 1);
    if (!fromDisplayName_.isEmpty()) size += fromDisplayName_.size() + 3;
    size += from_.size();
    if (!replyTo_.isEmpty()) size += replyTo_.size() + 14;
    size += subject_.size() + message_.size();
    if (encodeType_ == 0) {
        size += 64;
        if (asHTML_ && !contentBase_.isEmpty()) size += contentBase_.size() + 18;
        if (receipt_) size += 36 + fromDisplayName_.size() + from_.size();
    }
    if (!attachments_.isEmpty()) {
        const qint64 t = totalAttachmentSize_;
        const qint64 n = totalNameLength_;
        const qint64 k = attachments_.size();
        size += encodeType_ == 0 ? t * 4 / 3 + 42 + (t / 57) * 2 + 2 * n + 182 * k + 290
                                 : t * 4 / 3 + (t / 45) * 3 + n + 20 * k;
    }
    return size;
}

}  // namespace orvalda
