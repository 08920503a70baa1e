// Gathers what a mail server sends into whole replies. TCP may cut a reply
// anywhere (a long EHLO answer arrives in several pieces), so bytes are kept
// until a line is complete, and an SMTP reply until its last line ("250 "
// after the "250-" lines); a POP3 reply is one line, or a "+OK" line and the
// lines up to "." when a list was asked for.
//
// A line is cut at LF, a CR before it dropped; each line of a reply is given
// back followed by CR LF. A server that sends an endless line or reply is
// stopped at the limits below instead of filling the memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvalda {

class RespostesServidor {
public:
    // RFC 5321 allows replies of 512 bytes a line; some servers say more.
    static constexpr qsizetype kMaxLineLength = 4096;
    static constexpr qsizetype kMaxReplyLength = 65536;

    enum class Protocol { SMTP, POP3 };

    // Forgets everything gathered and reads `protocol` from now on.
    void reset(Protocol protocol);
    // POP3: the next "+OK" reply carries a list ended by a "." line (CAPA).
    void expectList() { expectList_ = true; }

    // Adds received bytes. False when a line or a reply outgrew its limit;
    // the gathered bytes are then dropped.
    bool append(const QByteArray& bytes);

    // The oldest whole reply not yet taken.
    std::optional<QString> next();

private:
    bool endsReply(const QString& line) const;

    Protocol protocol_ = Protocol::SMTP;
    bool expectList_ = false;
    QByteArray pending_;
    QStringList lines_;
    qsizetype replyLength_ = 0;
    QStringList complete_;
};

}  // namespace orvalda
