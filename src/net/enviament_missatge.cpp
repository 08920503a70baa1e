// What the mail sender writes between DATA and the end-of-data line: the
// header lines in their order, the text, and each attachment read and encoded
// block by block (base64 in MIME mode, uuencode in plain mode), so no whole
// file is held in memory.
//
// Every line sent here begins with a doubled "." when it began with one; the
// prepared text is stuffed already (`PrepareMessageText`).
#include <QCoreApplication>
#include <QFile>

#include "platform/windows1252.h"
#include "net/cls_enviar_correu.h"
#include "net/missatge_mime.h"
#include "net/mod_correu.h"
#include "platform/clock.h"

namespace orvalda {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kUULinesPerYield = 50;

// The display part of an address header entry: the name as a header word, or
// the address in quotes when there is no name.
QString displayPart(const QString& name, const QString& address) {
    // A name made of blanks alone trims to nothing and counts as missing, so the quoted address
    // stands in for it.
    const QString single = missatge::SingleLine(name).trimmed();
    return single.isEmpty() ? missatge::QuotedString(address.trimmed()) : missatge::EncodeHeaderText(single, true);
}

// The two lists run in parallel, but names may be the shorter: an address without a name of its
// own gets an empty one. Entries after the first go on a folded line that starts with a tab, which
// a header needs to count as continued. An empty address list gives an empty string, and
// sendMessage leaves out Cc on that sign.
QString addressValue(const QStringList& addresses, const QStringList& names) {
    QStringList entries;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        entries << displayPart(i < names.size() ? names.at(i) : QString(), addresses.at(i)) + QStringLiteral(" <") +
                       addresses.at(i) + QLatin1Char('>');
    }
    return entries.join(QStringLiteral(", \r\n\t"));
}

}  // namespace

// Looks at the first character of the whole argument, so "." goes out as "..". Text with line ends
// inside it is covered for its first line alone; the folded address lists pass because their later
// lines start with a tab.
void clsEnviarCorreu::sendDataLine(const QString& line) {
    sendText((line.startsWith(QLatin1Char('.')) ? QStringLiteral(".") + line : line) + kCrLf);
}

bool clsEnviarCorreu::sendMessage(bool related, bool multipart) {
    const bool mime = encodeType_ == 0;
    // Read once, so the boundary and the Date header come from the same moment.
    const QDateTime now = clock_.now();
    const QString boundary = mime ? missatge::Boundary(now) : QString();
    const QString fromName = missatge::SingleLine(fromDisplayName_).trimmed();
    const QString fromValue =
        (fromName.isEmpty() ? missatge::QuotedString(from_) : missatge::EncodeHeaderText(fromName, true)) +
        QStringLiteral(" <") + from_ + QLatin1Char('>');
    const QString ccValue = addressValue(cc_, ccNames_);

    sendDataLine(QStringLiteral("From: ") + fromValue);
    sendDataLine(QStringLiteral("To: ") + addressValue(to_, toNames_));
    if (!ccValue.isEmpty()) sendDataLine(QStringLiteral("Cc: ") + ccValue);
    sendDataLine(QStringLiteral("Subject: ") + missatge::EncodeHeaderText(missatge::SingleLine(subject_), false));
    if (!replyTo_.isEmpty()) sendDataLine(QStringLiteral("Reply-to: <") + replyTo_ + QLatin1Char('>'));
    // Goes through sendText, which adds no line end here, so the value must bring its own or the
    // next header would join it.
    sendText(missatge::DateHeader(now, timeZone_));
    if (mime) {
        sendDataLine(QStringLiteral("MIME-Version: 1.0"));
        // Priority 3 is announced by leaving both headers out. Plain mode sends neither priority
        // nor receipt request, whatever the settings.
        if (priority_ != 3) {
            sendDataLine(QStringLiteral("X-Priority: ") + QString::number(priority_));
            sendDataLine(QStringLiteral("X-MSMail-Priority: ") + priorityText_);
        }
        if (receipt_) sendDataLine(QStringLiteral("Disposition-Notification-To: ") + fromValue);
        if (multipart) {
            sendDataLine(related ? QStringLiteral("Content-Type: multipart/related;")
                                 : QStringLiteral("Content-Type: multipart/mixed;"));
            // The extra CR LF makes the empty line that closes the message header. What follows up
            // to the first boundary is preamble, and the Content-Type lines further down then
            // belong to the first part; without multipart those same lines are still the message's
            // own header.
            sendDataLine(QStringLiteral("\tboundary=\"") + boundary + QStringLiteral("\"") + kCrLf);
            sendDataLine(QStringLiteral("This is a multi-part message in MIME format.") + kCrLf);
            sendDataLine(QStringLiteral("--") + boundary);
        }
        sendDataLine(asHTML_ ? QStringLiteral("Content-Type: text/html;") : QStringLiteral("Content-Type: text/plain;"));
        sendDataLine(QStringLiteral("\tcharset=\"") + missatge::CharsetFor(message_) + QStringLiteral("\""));
        sendDataLine(QStringLiteral("Content-Transfer-Encoding: ") +
                     (eightBit_ ? QStringLiteral("8bit") : QStringLiteral("7bit")));
        if (asHTML_ && !contentBase_.isEmpty())
            sendDataLine(QStringLiteral("Content-Base: ") + missatge::QuotedString(missatge::SingleLine(contentBase_)));
    }
    // The first CR LF is the empty line that ends the header; the second is already an empty line
    // of the body.
    sendText(kCrLf + kCrLf);
    sendText(message_ + kCrLf + kCrLf + kCrLf);
    for (qsizetype i = 0; i < attachments_.size(); ++i) {
        if (!sendAttachment(static_cast<int>(i), related, boundary)) return false;
    }
    if (multipart) sendDataLine(QStringLiteral("--") + boundary + QStringLiteral("--"));
    // The sends above return nothing, so a failure during any of them is seen here through
    // failed_.
    return !failed_;
}

// Sends one attachment and returns false when the file or the connection failed, which makes
// sendMessage stop before the closing boundary. The last step waits on the send buffer, so
// attachments do not pile up in it.
bool clsEnviarCorreu::sendAttachment(int index, bool related, const QString& boundary) {
    const QString name = missatge::SingleLine(attachmentNames_.at(index));
    const bool embedded = embedded_.value(index);
    emit Status((embedded ? QStringLiteral("Sending Embedded File, ") : QStringLiteral("Sending Attachment, ")) + name +
                QStringLiteral("..."));
    if (encodeType_ != 0) {
        sendDataLine(QStringLiteral("begin 600 ") + name);
        EncodeAndSendFile(attachments_.at(index), 1);
        if (failed_) return false;
        // The zero-length line that standard decoders look for before "end".
        sendDataLine(modCorreu::UUEncodeLine(QString()));
        sendDataLine(QStringLiteral("end"));
    } else {
        const QString quoted = missatge::QuotedString(name);
        sendDataLine(QStringLiteral("--") + boundary);
        sendDataLine(QStringLiteral("Content-Type: ") +
                     GetContentType(name, QStringLiteral("application/octet-stream")) + QLatin1Char(';'));
        sendDataLine(QStringLiteral("\tname=") + quoted);
        sendDataLine(QStringLiteral("Content-Transfer-Encoding: base64"));
        sendDataLine(QStringLiteral("Content-Disposition: attachment;"));
        sendDataLine(QStringLiteral("\tfilename=") + quoted);
        // The Content-ID is the bare file name, so an HTML text shows the picture by the address
        // "cid:" and that name.
        if (embedded && related) sendDataLine(QStringLiteral("Content-ID: <") + name + QLatin1Char('>'));
        sendText(kCrLf);
        EncodeAndSendFile(attachments_.at(index), 0);
        if (failed_) return false;
        // Ends the encoded data, so that the next boundary starts at the beginning of a line,
        // where a reader looks for it.
        sendText(kCrLf);
    }
    return waitForSendBuffer(kSendBufferLimit);
}

// Mode 0 sends base64 and mode 1 uuencode; with another value nothing is read. There is no result:
// callers must look at failed_ afterwards. The description given to fail is built before the call,
// while the file still holds its error text, which close() clears.
void clsEnviarCorreu::EncodeAndSendFile(const QString& filePath, int mode) {
    QFile file(filePath);
    const auto fail = [&](const QString& description) {
        file.close();
        ReportFailure(description);
        RaiseFailures();
    };
    if (!file.open(QIODevice::ReadOnly)) {
        fail(file.errorString() + QStringLiteral(": ") + filePath);
        return;
    }
    // The size is taken once. An empty file sends nothing, a file that grows is sent up to this
    // size, and one that shrinks ends in the short-read failure below.
    qint64 left = file.size();
    qint64 lines = 0;
    while (left > 0 && (mode == 0 || mode == 1)) {
        // Each base64 block is encoded by itself, so kBase64Block has to stay a multiple of 3;
        // otherwise padding would appear in the middle of the data.
        const qint64 n = std::min(left, mode == 0 ? kBase64Block : kUULineBytes);
        chunkSent_ = false;
        const QByteArray bytes = file.read(n);
        if (bytes.size() != n) {
            fail(file.errorString() + QStringLiteral(": ") + filePath);
            return;
        }
        // Asked again for each block, since the connection can drop while the waits below let
        // events run.
        if (!isConnected()) {
            fail(kSocketNotOpen);
            return;
        }
        left -= n;
        if (mode == 0) {
            sendBytes(modCorreu::EncodeBase64(bytes));
            WaitForResponse(chunkSent_, 2, false);
            // Never more than a few blocks ahead of the network.
            if (failed_ || !waitForSendBuffer(kQueueAhead)) return;
        } else {
            // These lines need the dot doubling: a uuencoded line starts with its length as
            // character 32 + n, so one of 14 bytes starts with character 46, ".". Base64 has no
            // "." in its alphabet and goes out directly.
            sendDataLine(modCorreu::UUEncodeLine(windows1252::decode(bytes)));
            if (++lines % kUULinesPerYield == 0) {
                QCoreApplication::processEvents();
                if (failed_ || !waitForSendBuffer(kQueueAhead)) return;
            }
        }
    }
    file.close();
}

}  // namespace orvalda
