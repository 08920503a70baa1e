// The MX lookup of the mail sender: one DNS query over UDP for a domain's MX
// records to the first DNS server of this computer, and the exchanger of
// lowest preference out of the reply. When the domain has no answers, its
// parent domains are asked in turn, down to this computer's base domain.
//
// The DNS servers and the domain come from the resolver's configuration
// (/etc/resolv.conf), read once: later queries use what was found. The
// object is the module's state for the program run; the mail sender keeps one.
//
// Each query carries a random identifier, and only a datagram from the
// server's address and port, with that identifier and our question echoed,
// is taken as the reply: anyone else on the path could otherwise choose
// where mail and its login go.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "net/dns_reply.h"

namespace orvalda {

class modMXQuery {
public:
    // Failures reach the caller as `Error` with this number (source "MXQuery").
    static constexpr long kErrorNumber = 20000;
    static const QString kNoDNSEntries;  // spelled as the system has always shown it
    static const QString kNoValidDomain;
    static const QString kProblemSending;
    static const QString kProblemReceiving;

    static constexpr quint16 kDNSPort = 53;
    static constexpr int kReplyBufferSize = 2048;
    static constexpr int kDefaultReplyWaitMs = 3000;

    // Where the servers and the domain are read from, the port queried and
    // how long a reply is waited for: the system's by default, tests' own.
    struct Settings {
        QString resolverConfig = QStringLiteral("/etc/resolv.conf");
        quint16 port = kDNSPort;
        int replyWaitMs = kDefaultReplyWaitMs;
    };

    modMXQuery() = default;
    explicit modMXQuery(Settings settings) : settings_(std::move(settings)) {}

    // The preferred exchanger of `domain` (this computer's domain when empty),
    // "" when none was found or the network failed. Throws `Error` 20000 when
    // no DNS server is known, the domain is not valid (nothing is sent then),
    // or the query cannot be sent or gets no reply.
    QString DoMXQuery(QString domain);

    // Fills the servers, their count, `LocalDomain` and `BaseDomain`.
    void GetDNSServers();

    // Module state, kept between queries.
    QStringList DNSServers;
    int DNSServerCount = 0;
    QString LocalDomain;
    QString BaseDomain;
    QString QueryDomain;
    QString BestMX;
    QList<dns::MXRecord> MXRecords;
    int MXRecordCount = 0;

    // The labels as length-prefixed bytes, without the final zero; empty when
    // a label is empty or longer than 63 bytes.
    static QByteArray BuildQName(const QString& domain);
    // The query packet for `domain` with identifier `id`.
    static QByteArray BuildQuery(const QString& domain, quint16 id);

    // An IPv4 address (host order) for a dotted address or a host name; all
    // ones when the name cannot be resolved.
    static quint32 ResolveHostAddress(const QString& addressOrName);
    // The host name of a dotted IPv4 address by reverse lookup; "" on failure.
    static QString ResolveHostName(const QString& dottedAddress);
    // The text before the first NUL, trimmed; the whole text when it has none.
    static QString StripNull(const QString& text);

private:
    void clearResult();
    QByteArray exchange(quint32 server, const QByteArray& query);

    Settings settings_;
};

}  // namespace orvalda
