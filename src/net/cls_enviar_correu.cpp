// The mail sender's public face: properties with their setter rules, the
// failure list, the address and host checks and the persistent settings.
// The dialogue with the servers is in dialeg_correu.cpp, the message layout
// in enviament_missatge.cpp.
#include "net/cls_enviar_correu.h"

#include <QFileInfo>

#include <cstdlib>

#include "net/missatge_mime.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "moc_cls_enviar_correu.cpp"

namespace orvalda {

// These texts double as keys: ReportFailure and ClearFailure find an entry in failures_ by its
// wording, not by a code. Two constants must therefore differ in more than letter case, or
// clearing one would remove the other.
const QString clsEnviarCorreu::kAttachmentMissing = QStringLiteral("The file you tried to attach does not exist");
const QString clsEnviarCorreu::kInvalidRecipient = QStringLiteral("Missing or Invalid Recipient E-mail Address");
const QString clsEnviarCorreu::kInvalidCc = QStringLiteral("Invalid Cc: Recipient E-mail Address");
const QString clsEnviarCorreu::kInvalidBcc = QStringLiteral("Invalid Bcc: Recipient E-mail Address");
const QString clsEnviarCorreu::kInvalidSender = QStringLiteral("Missing or Invalid Sender E-mail Address");
const QString clsEnviarCorreu::kInvalidPort = QStringLiteral("Invalid Remote Port");
const QString clsEnviarCorreu::kInvalidSMTPHost = QStringLiteral("Invalid or Missing SMTP Host Name");
const QString clsEnviarCorreu::kInvalidPOP3Host = QStringLiteral("Invalid or Missing POP3 Host Name");
const QString clsEnviarCorreu::kTimeout =
    QStringLiteral("Timeout occurred: The SMTP Host did not respond to the request");
const QString clsEnviarCorreu::kNoRecipient = QStringLiteral("No Recipient E-mail Address Specified");
const QString clsEnviarCorreu::kTooManyRecipients = QStringLiteral("Too many recipients");
const QString clsEnviarCorreu::kHTMLNeedsMIME = QStringLiteral("Sending HTML requires MIME encoding");
const QString clsEnviarCorreu::kSocketNotOpen = QStringLiteral("Socket not Open");
const QString clsEnviarCorreu::kHostLoginFailed = QStringLiteral("Host Login Failed!");
const QString clsEnviarCorreu::kSubscriptOutOfRange = QStringLiteral("Subscript out of range");
const QString clsEnviarCorreu::kPlainSMTPLoginRefused =
    QStringLiteral("Login Refused: The SMTP Host offers no encrypted connection (STARTTLS)");
const QString clsEnviarCorreu::kPlainPOP3LoginRefused =
    QStringLiteral("Login Refused: The POP3 Host offers no encrypted connection (STLS)");
const QString clsEnviarCorreu::kConnectionClosed = QStringLiteral("The Host closed the connection");
const QString clsEnviarCorreu::kReplyTooLong = QStringLiteral("The Host sent a reply longer than allowed");
const QString clsEnviarCorreu::kEncryptionRequired =
    QStringLiteral("Message Not Sent: The SMTP Host offers no encrypted connection (STARTTLS)");
const QString clsEnviarCorreu::kLineBreakInLogin =
    QStringLiteral("Login Refused: The User Name or Password holds a line break");
// The application and section names locate every saved value. Changing either makes settings
// already stored unreachable, and the constructor then falls back to the defaults.
const QString clsEnviarCorreu::kSettingsApplication = QStringLiteral("Correvan");
const QString clsEnviarCorreu::kSettingsSection = QStringLiteral("Settings");

namespace {

// True is written as "-1" and false as "0". The constructor reads a flag back as numberOf(...) !=
// 0, so a stored "1" counts as true as well.
QString flagText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

// Reads a stored number without ever failing: " 587 " gives 587, while empty text, letters or a
// value too large for an int give the fallback.
int numberOf(const QString& text, int fallback) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

// Members are initialised in the order the class declares them, so network_ must stay declared
// before mxLookup_, lookups_ and smtpPort_, which read from it. They use network_ and not the
// parameter, because the parameter has already been moved from.
clsEnviarCorreu::clsEnviarCorreu(SettingsStore& settings, const Clock& clock, Network network, QObject* parent)
    : QObject(parent),
      settings_(settings),
      clock_(clock),
      network_(std::move(network)),
      mxLookup_(network_.mxLookup),
      lookups_(mxLookup_, [this](const QString& text) { emit Status(text); }, network_.mimeTypesFile),
      smtpPort_(network_.smtpPort) {
    // The switch itself is read first and decides whether anything else is. The stored values go
    // straight into the fields instead of through the setters, so creating the object looks up no
    // host, reports no failure and writes nothing back.
    persistentSettings_ = numberOf(ReadMailSetting(QStringLiteral("PersistentSettings"), QStringLiteral("0")), 0) != 0;
    if (persistentSettings_) {
        from_ = ReadMailSetting(QStringLiteral("From"), {});
        fromDisplayName_ = ReadMailSetting(QStringLiteral("FromDisplayName"), {});
        pop3Host_ = ReadMailSetting(QStringLiteral("Pop3Host"), {});
        smtpHost_ = ReadMailSetting(QStringLiteral("RemoteHost"), {});
        userName_ = ReadMailSetting(QStringLiteral("Username"), {});
        smtpPort_ = numberOf(ReadMailSetting(QStringLiteral("RemotePort"), QStringLiteral("25")), 25);
        smtpHostValidation_ = numberOf(ReadMailSetting(QStringLiteral("SMTPHostValidation"), QStringLiteral("3")), 3);
        emailAddressValidation_ = numberOf(ReadMailSetting(QStringLiteral("EmailValidation"), QStringLiteral("1")), 1);
        connectTimeout_ = numberOf(ReadMailSetting(QStringLiteral("ConnectTimeout"), QStringLiteral("30")), 30);
        messageTimeout_ = numberOf(ReadMailSetting(QStringLiteral("MessageTimeout"), QStringLiteral("60")), 60);
        connectRetry_ = numberOf(ReadMailSetting(QStringLiteral("ConnectRetry"), QStringLiteral("4")), 4);
        encodeType_ = numberOf(ReadMailSetting(QStringLiteral("EncodeType"), QStringLiteral("0")), 0);
        useAuthentication_ = numberOf(ReadMailSetting(QStringLiteral("UseAuthentication"), QStringLiteral("0")), 0) != 0;
        usePopAuthentication_ =
            numberOf(ReadMailSetting(QStringLiteral("UsePopAuthentication"), QStringLiteral("0")), 0) != 0;
    }
    timeZone_ = missatge::TimeZoneText(clock_.now().offsetFromUtc());

    // The socket is a member and lives as long as this object, so connecting once here serves
    // every later transaction. Connecting again for each one would make the handlers run several
    // times per event.
    connect(&sckMail, &QSslSocket::connected, this, &clsEnviarCorreu::onConnected);
    connect(&sckMail, &QSslSocket::disconnected, this, &clsEnviarCorreu::onDisconnected);
    connect(&sckMail, &QSslSocket::readyRead, this, &clsEnviarCorreu::onReadyRead);
    connect(&sckMail, &QSslSocket::errorOccurred, this, &clsEnviarCorreu::onError);
    connect(&sckMail, &QSslSocket::bytesWritten, this, &clsEnviarCorreu::onBytesWritten);
    connect(&sckMail, &QSslSocket::encrypted, this, &clsEnviarCorreu::onEncrypted);
    // setCaCertificates replaces the whole list, so the system's certificates are joined to the
    // extra ones; without them ordinary servers would no longer verify. sslConfiguration returns a
    // copy, which takes effect only when set back on the socket.
    if (!network_.extraCaCertificates.isEmpty()) {
        QSslConfiguration configuration = sckMail.sslConfiguration();
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + network_.extraCaCertificates);
        sckMail.setSslConfiguration(configuration);
    }
}

clsEnviarCorreu::~clsEnviarCorreu() {
    // No signal reaches an owner that is going away with us.
    blockSignals(true);
    // Blocking silences only this object's own signals. The socket's signals still reach the
    // handlers here while it closes.
    if (!isClosed()) CloseConnection();
}

// ---- lists ----

QStringList clsEnviarCorreu::split(const QString& list) const {
    // Empty text must give no elements at all, while QString::split would return one empty
    // element. Gaps inside a list are kept: "a;;b" gives three elements, the middle one empty.
    if (list.isEmpty()) return {};
    // With no delimiter set the whole text is one element; splitting at an empty separator would
    // cut it between characters. The delimiter in force when a list is set decides its elements,
    // so set Delimiter before the lists.
    if (delimiter_.isEmpty()) return {list};
    return list.split(delimiter_);
}

// Cleans each element in place and drops none, so positions do not shift: "ann ; ;bob" becomes
// "ann", "" and "bob". Trimming takes care of the ends, the removals of what sits inside an
// element.
QStringList clsEnviarCorreu::CleanAddressList(const QString& list) const {
    QStringList cleaned = split(list);
    for (QString& element : cleaned) {
        element = element.trimmed();
        // Every CR and LF, not only pairs: a lone one would start a new
        // command or header line on some servers.
        element.remove(QLatin1Char('\r'));
        element.remove(QLatin1Char('\n'));
        element.remove(QLatin1Char('\t'));
    }
    return cleaned;
}

// The old failure is cleared before the mode is looked at, so setting a list again removes a stale
// entry even when checking is off. Only mode 1 checks. The first bad address settles the result,
// and an empty list reports nothing because the loop has no elements.
void clsEnviarCorreu::ValidateAddressList(const QString& list, const QString& failure) {
    ClearFailure(failure);
    if (emailAddressValidation_ != 1) return;
    for (const QString& address : split(list)) {
        if (!IsValidEmailAddress(address)) {
            ReportFailure(failure);
            return;
        }
    }
}

bool clsEnviarCorreu::HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Exactly one @ is required: "a@b@c" splits into three parts and fails, as does text without any.
// Only the part after the @ is examined further.
bool clsEnviarCorreu::IsValidEmailAddress(const QString& address) const {
    const QStringList parts = address.split(QLatin1Char('@'));
    return parts.size() == 2 && IsValidDomain(parts.at(1));
}

// Accepts an IP address or a name with at least one dot, judged by form alone without any lookup.
// "localhost" splits into a single part and is refused.
bool clsEnviarCorreu::IsValidDomain(const QString& host) {
    const QString text = host.trimmed().toUpper();
    if (text.isEmpty()) return false;
    return IsIPAddress(text) || text.split(QLatin1Char('.')).size() >= 2;
}

// The list is stored even when an address in it is bad. The setter only records the failure, and
// setting a good list later takes it away again. The Cc and Bcc setters work the same way with
// their own texts.
void clsEnviarCorreu::setRecipient(const QString& value) {
    to_ = CleanAddressList(value);
    ValidateAddressList(value, kInvalidRecipient);
}

void clsEnviarCorreu::setRecipientDisplayName(const QString& value) { toNames_ = CleanAddressList(value); }

void clsEnviarCorreu::setCcRecipient(const QString& value) {
    cc_ = CleanAddressList(value);
    ValidateAddressList(value, kInvalidCc);
}

void clsEnviarCorreu::setCcDisplayName(const QString& value) { ccNames_ = CleanAddressList(value); }

void clsEnviarCorreu::setBccRecipient(const QString& value) {
    bcc_ = CleanAddressList(value);
    ValidateAddressList(value, kInvalidBcc);
}

// ---- single values ----

void clsEnviarCorreu::setFrom(const QString& value) {
    // Line breaks are taken out before the check, so the value checked, kept and saved is the same
    // one. Unlike a host, a sender that fails the check is still stored and saved.
    from_ = value.trimmed();
    from_.remove(QLatin1Char('\r'));
    from_.remove(QLatin1Char('\n'));
    ValidateAddressList(from_, kInvalidSender);
    SaveMailSetting(QStringLiteral("From"), from_);
}

void clsEnviarCorreu::setFromDisplayName(const QString& value) {
    fromDisplayName_ = value.trimmed();
    SaveMailSetting(QStringLiteral("FromDisplayName"), fromDisplayName_);
}

void clsEnviarCorreu::setReplyToAddress(const QString& value) {
    // The address is not checked and not saved between sessions. Removing CR and LF keeps it on a
    // single line.
    replyTo_ = value.trimmed();
    replyTo_.remove(QLatin1Char('\r'));
    replyTo_.remove(QLatin1Char('\n'));
}

void clsEnviarCorreu::setMessage(const QString& value) {
    message_ = missatge::PrepareMessageText(value);
    // Must follow the preparation: the flag describes the text as kept in message_, not as the
    // caller passed it.
    eightBit_ = missatge::HasEightBitCharacters(message_);
}

void clsEnviarCorreu::setContentBase(const QString& value) {
    if (value.isEmpty()) {
        contentBase_ = value;
        return;
    }
    // Brings the base to one form: forward slashes, a scheme in front and a slash at the end, so
    // that "a\b" becomes "a/b/" behind the scheme. An empty value returned earlier, since these
    // steps would turn it into a bare scheme.
    QString base = value;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!base.contains(QLatin1String("http://"), Qt::CaseInsensitive)) base.prepend(QLatin1String("http://"));
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    contentBase_ = base;
}

void clsEnviarCorreu::setAttachment(const QString& value) {
    // Everything derived from the previous list is reset first, so setting an empty text removes
    // all attachments and their totals.
    ClearFailure(kAttachmentMissing);
    attachments_ = split(value);
    totalAttachmentSize_ = 0;
    totalNameLength_ = 0;
    attachmentNames_.clear();
    embedded_.clear();
    if (attachments_.isEmpty()) return;
    // Both lists get one entry per attachment, since the three are addressed by the same index. A
    // change to one must keep the lengths equal.
    attachmentNames_ = QStringList(attachments_.size());
    embedded_ = QList<bool>(attachments_.size(), false);
    for (qsizetype i = 0; i < attachments_.size(); ++i) {
        const QFileInfo file(attachments_.at(i));
        // isFile is also false for a directory. The loop stops at the first such path, leaving
        // later names empty and the totals covering only the files before it.
        if (!file.isFile()) {
            ReportFailure(kAttachmentMissing);
            return;
        }
        const QString& path = attachments_.at(i);
        // Keeps what follows the last slash: in "/tmp/a.pdf" it stands at index 4, so the name
        // starts at 5. Without a slash lastIndexOf gives -1, and mid(0) returns the whole text.
        attachmentNames_[i] = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        totalAttachmentSize_ += file.size();
        totalNameLength_ += attachmentNames_.at(i).size();
    }
}

void clsEnviarCorreu::setPriority(int value) {
    priority_ = value;
    if (value == 1) priorityText_ = QStringLiteral("High");
    if (value == 3) priorityText_ = QStringLiteral("Normal");
    if (value == 5) priorityText_ = QStringLiteral("Low");
}

// ---- numbers and switches that persist ----

void clsEnviarCorreu::setConnectRetry(int value) {
    // A value outside 1 to 20 is ignored without a failure, and the earlier one stays both in
    // memory and in the store. setConnectTimeout does the same for 1 to 120.
    if (value < 1 || value > 20) return;
    connectRetry_ = value;
    SaveMailSetting(QStringLiteral("ConnectRetry"), QString::number(value));
}

void clsEnviarCorreu::setConnectTimeout(int value) {
    if (value < 1 || value > 120) return;
    connectTimeout_ = value;
    SaveMailSetting(QStringLiteral("ConnectTimeout"), QString::number(value));
}

void clsEnviarCorreu::setMessageTimeout(int value) {
    // The sign is dropped rather than refused, so -60 is kept and saved as 60.
    messageTimeout_ = std::abs(value);
    SaveMailSetting(QStringLiteral("MessageTimeout"), QString::number(messageTimeout_));
}

void clsEnviarCorreu::setEmailAddressValidation(int value) {
    // Any value but 1 turns address checking off. Addresses already set are not checked again; the
    // new mode counts from the next setter call.
    emailAddressValidation_ = value;
    SaveMailSetting(QStringLiteral("EmailValidation"), QString::number(value));
}

void clsEnviarCorreu::setEncodeType(int value) {
    encodeType_ = value;
    SaveMailSetting(QStringLiteral("EncodeType"), QString::number(value));
}

// Switching on writes only the switch. The other values reach the store one by one, as their
// setters are called afterwards. SaveMailSetting would not do here, because it writes nothing once
// the switch is off.
void clsEnviarCorreu::setPersistentSettings(bool value) {
    persistentSettings_ = value;
    // Written even when it goes off, so the next instance starts from the defaults.
    settings_.setUserValue(kSettingsApplication, kSettingsSection, QStringLiteral("PersistentSettings"),
                           flagText(value));
}

void clsEnviarCorreu::setUseAuthentication(bool value) {
    useAuthentication_ = value;
    SaveMailSetting(QStringLiteral("UseAuthentication"), flagText(value));
}

void clsEnviarCorreu::setUsePopAuthentication(bool value) {
    usePopAuthentication_ = value;
    SaveMailSetting(QStringLiteral("UsePopAuthentication"), flagText(value));
}

void clsEnviarCorreu::setUserName(const QString& value) {
    userName_ = value;
    SaveMailSetting(QStringLiteral("Username"), value);
}

void clsEnviarCorreu::setSMTPPort(int value) {
    // The upper bound is the largest 16-bit port number. A refused value leaves the old port in
    // use, but the failure stays listed until a valid port is set.
    if (value < 1 || value > 65535) {
        ReportFailure(kInvalidPort);
        return;
    }
    smtpPort_ = value;
    SaveMailSetting(QStringLiteral("RemotePort"), QString::number(value));
    ClearFailure(kInvalidPort);
}

// ---- hosts ----

bool clsEnviarCorreu::checkHost(QString& host) const {
    // Mode 1 judges the form only, 2 needs an answer to a ping, 3 needs an address for the name,
    // and any other value accepts everything. Modes 2 and 3 pass host on by reference, so setHost
    // stores it in whatever form it comes back.
    switch (smtpHostValidation_) {
    case 1:
        return IsValidDomain(host);
    case 2: {
        QString roundTrip, size;
        bool matches = false;
        return Ping(host, roundTrip, size, matches);
    }
    case 3:
        return !GetIPAddress(host).isEmpty();
    default:
        return true;
    }
}

void clsEnviarCorreu::setHost(const QString& value, QString& stored, const QString& valueName,
                              const QString& failure) {
    // Works on a copy because the check may change it and because value can be the very string
    // that stored refers to, as when setSMTPHostValidation passes smtpHost_.
    QString host = value;
    host.remove(QChar(0));
    // An empty host skips the check, so a host can always be cleared. A refused one changes
    // neither the field nor the store; the previous host stays in use with the failure listed.
    if (!host.isEmpty() && !checkHost(host)) {
        ReportFailure(failure);
        return;
    }
    SaveMailSetting(valueName, host);
    ClearFailure(failure);
    stored = host;
}

void clsEnviarCorreu::setSMTPHost(const QString& value) {
    setHost(value, smtpHost_, QStringLiteral("RemoteHost"), kInvalidSMTPHost);
}

void clsEnviarCorreu::setPOP3Host(const QString& value) {
    setHost(value, pop3Host_, QStringLiteral("Pop3Host"), kInvalidPOP3Host);
}

void clsEnviarCorreu::setSMTPHostValidation(int value) {
    smtpHostValidation_ = value;
    SaveMailSetting(QStringLiteral("SMTPHostValidation"), QString::number(value));
    // The host already set is judged again under the new mode, which may add or clear its failure.
    // If it is refused it still remains in smtpHost_. The POP3 host is checked under the same
    // mode, but only when it is next set.
    if (!smtpHost_.isEmpty()) setSMTPHost(smtpHost_);
}

// ---- failure list ----

void clsEnviarCorreu::ReportFailure(const QString& text) {
    // Each text is listed once, however often its setter fails, so the owner does not read the
    // same line twice.
    if (!failures_.contains(text)) failures_ << text;
}

void clsEnviarCorreu::ClearFailure(const QString& text) {
    for (qsizetype i = 0; i < failures_.size(); ++i) {
        // Stopping at the first match is enough because ReportFailure adds no duplicates. It also
        // means the index is not used after the list has shrunk.
        if (failures_.at(i).compare(text, Qt::CaseInsensitive) == 0) {
            failures_.removeAt(i);
            return;
        }
    }
}

void clsEnviarCorreu::RaiseFailures() {
    QString explanation;
    for (const QString& text : std::as_const(failures_)) explanation += text + QStringLiteral("\r\n");
    // The list is emptied before the signal, so an owner that sets properties in its slot starts
    // afresh and keeps what it adds. Two failures A and B arrive as "A\r\nB\r\n". Members are
    // still used after the emit, so a directly connected slot must not delete this object.
    failures_.clear();
    emit SendFailed(explanation);
    if (!isClosed()) CloseConnection();
    // The flag has to be up before wake(), so that code resuming from a wait finds the failure.
    failed_ = true;
    wake();
}

void clsEnviarCorreu::ReportTimeout() {
    // The timeout joins failures already listed, and all of them go out in one SendFailed.
    ReportFailure(kTimeout);
    RaiseFailures();
}

// ---- settings ----

QString clsEnviarCorreu::ReadMailSetting(const QString& name, const QString& fallback) const {
    return settings_.userValue(kSettingsApplication, kSettingsSection, name, fallback);
}

void clsEnviarCorreu::SaveMailSetting(const QString& name, const QString& value) {
    // While persistence is off the setters change only this object, and values saved earlier stay
    // untouched in the store.
    if (!persistentSettings_) return;
    settings_.setUserValue(kSettingsApplication, kSettingsSection, name, value);
}

// ---- lookups ----

QString clsEnviarCorreu::GetContentType(const QString& fileName, const QString& defaultType) const {
    return lookups_.GetContentType(fileName, defaultType);
}

QString clsEnviarCorreu::MXQuery(const QString& domain) { return lookups_.MXQuery(domain); }

bool clsEnviarCorreu::Ping(QString& host, QString& roundTrip, QString& size, bool& dataMatches) {
    return ConsultesHost::Ping(host, roundTrip, size, dataMatches);
}

bool clsEnviarCorreu::Connect() {
    // The flag goes up before the attempt and stays up if opening fails; Disconnect lowers it.
    keepConnection_ = true;
    return OpenConnection();
}

void clsEnviarCorreu::Disconnect() {
    // Lowered first, so anything that runs during the close already sees that the connection is
    // not to be kept.
    keepConnection_ = false;
    CloseConnection();
}

}  // namespace orvalda
