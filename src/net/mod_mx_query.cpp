#include "net/mod_mx_query.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <optional>

#include "platform/windows1252.h"
#include "platform/error.h"

namespace orvalda {

const QString modMXQuery::kNoDNSEntries = QStringLiteral("No DNS entries found, MX Query cannot contine.");
const QString modMXQuery::kNoValidDomain = QStringLiteral("No Valid Domain Specified");
const QString modMXQuery::kProblemSending = QStringLiteral("Problem sending MX query");
const QString modMXQuery::kProblemReceiving = QStringLiteral("Problem receiving MX query");

namespace {

constexpr int kMinimumDomainLength = 5;
constexpr quint32 kNoAddress = 0xFFFFFFFFu;

void appendWord(QByteArray& bytes, quint16 value) {
    bytes.append(static_cast<char>(value >> 8));
    bytes.append(static_cast<char>(value & 0xFF));
}

quint16 wordAt(const QByteArray& bytes, int position) {
    return static_cast<quint16>((static_cast<unsigned char>(bytes.at(position)) << 8) |
                                static_cast<unsigned char>(bytes.at(position + 1)));
}

// The reply to `query`: from the server, with its identifier, one question,
// and the question's bytes as we sent them.
bool answersQuery(const QNetworkDatagram& datagram, quint32 server, quint16 port, const QByteArray& query) {
    bool ipv4 = false;
    if (datagram.senderAddress().toIPv4Address(&ipv4) != server || !ipv4 || datagram.senderPort() != port)
        return false;
    const QByteArray reply = datagram.data();
    if (reply.size() < query.size()) return false;
    return reply.left(2) == query.left(2) && wordAt(reply, 4) == 1 &&
           reply.mid(dns::kHeaderSize, query.size() - dns::kHeaderSize) == query.mid(dns::kHeaderSize);
}

// The last two labels of a dotted name, or the whole name when it has fewer.
QString lastTwoLabels(const QString& name) {
    const QStringList labels = name.split(QLatin1Char('.'));
    if (labels.size() < 2) return name;
    return labels.at(labels.size() - 2) + QLatin1Char('.') + labels.last();
}

}  // namespace

void modMXQuery::clearResult() {
    MXRecordCount = 0;
    BestMX.clear();
    MXRecords.clear();
}

// The resolver's file: `nameserver` lines in their order (IPv4 ones: the
// query goes over IPv4), the domain of the last `domain` line, else the first
// entry of the last `search` line. A file that cannot be read changes nothing.
void modMXQuery::GetDNSServers() {
    QFile file(settings_.resolverConfig);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    QStringList servers;
    QString domain, search;
    while (!file.atEnd()) {
        const QString line = QString::fromLocal8Bit(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))) continue;
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        if (words.size() < 2) continue;
        if (words.at(0) == QLatin1String("nameserver") && !words.at(1).contains(QLatin1Char(':')))
            servers << words.at(1);
        else if (words.at(0) == QLatin1String("domain"))
            domain = words.at(1);
        else if (words.at(0) == QLatin1String("search"))
            search = words.at(1);
    }
    if (domain.isEmpty()) domain = search;

    DNSServers = servers;
    DNSServerCount = static_cast<int>(servers.size());
    LocalDomain = domain;
    if (domain.isEmpty() && DNSServerCount > 0) {
        // No domain configured: the one the first server's own name is in.
        domain = ResolveHostName(DNSServers.at(0));
        const qsizetype dot = domain.indexOf(QLatin1Char('.'));
        if (dot >= 0) LocalDomain = domain.mid(dot + 1);
    }
    BaseDomain = lastTwoLabels(domain);
}

QString modMXQuery::DoMXQuery(QString domain) {
    clearResult();
    if (DNSServerCount == 0) GetDNSServers();
    if (DNSServerCount == 0) throw Error(kErrorNumber, kNoDNSEntries);
    if (domain.isEmpty()) domain = LocalDomain;
    if (domain.size() < kMinimumDomainLength || BuildQName(domain).isEmpty())
        throw Error(kErrorNumber, kNoValidDomain);
    QueryDomain = domain;

    const quint32 server = ResolveHostAddress(DNSServers.at(0));
    if (server == kNoAddress) return {};

    while (true) {
        QUdpSocket socket;
        if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0)) return {};
        const auto id = static_cast<quint16>(QRandomGenerator::system()->generate());
        const QByteArray query = BuildQuery(QueryDomain, id);
        if (socket.writeDatagram(query, QHostAddress(server), settings_.port) <= 0)
            throw Error(kErrorNumber, kProblemSending);

        QByteArray reply;
        QElapsedTimer waited;
        waited.start();
        while (reply.isEmpty()) {
            const qint64 left = settings_.replyWaitMs - waited.elapsed();
            if (left <= 0 || (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(static_cast<int>(left))))
                throw Error(kErrorNumber, kProblemReceiving);
            // Anything else that arrives (another sender, an old or forged
            // identifier) is dropped and the wait goes on.
            while (socket.hasPendingDatagrams() && reply.isEmpty()) {
                const QNetworkDatagram datagram = socket.receiveDatagram(kReplyBufferSize);
                if (answersQuery(datagram, server, settings_.port, query)) reply = datagram.data();
            }
        }

        const int answers = wordAt(reply, 6);
        if (answers != 0) {
            const dns::MXAnswer found = dns::ParseMXResponse(reply, dns::kHeaderSize, answers);
            BestMX = found.BestMX;
            MXRecords = found.MXRecords;
            MXRecordCount = static_cast<int>(MXRecords.size());
            return BestMX;
        }
        // No answers: ask the parent domain, while the base domain lies
        // strictly inside what is left. The shorter name is not held to the
        // five-character minimum that a given domain is.
        const qsizetype dot = QueryDomain.indexOf(QLatin1Char('.'));
        if (BaseDomain.isEmpty() || QueryDomain.indexOf(BaseDomain) < 1 || dot < 0) return {};
        QueryDomain = QueryDomain.mid(dot + 1);
        if (BuildQName(QueryDomain).isEmpty()) throw Error(kErrorNumber, kNoValidDomain);
    }
}

QByteArray modMXQuery::BuildQName(const QString& domain) {
    QByteArray qname;
    for (const QByteArray& label : windows1252::encode(domain).split('.')) {
        if (label.isEmpty() || label.size() > dns::kMaxLabelLength) return {};
        qname.append(static_cast<char>(label.size()));
        qname.append(label);
    }
    return qname;
}

QByteArray modMXQuery::BuildQuery(const QString& domain, quint16 id) {
    QByteArray packet;
    appendWord(packet, id);
    packet.append(char(1));  // recursion desired, standard query
    packet.append(char(0));
    appendWord(packet, 1);  // one question
    appendWord(packet, 0);
    appendWord(packet, 0);
    appendWord(packet, 0);
    packet.append(BuildQName(domain));
    packet.append(char(0));
    appendWord(packet, dns::kTypeMX);
    appendWord(packet, dns::kClassIN);
    return packet;
}

quint32 modMXQuery::ResolveHostAddress(const QString& addressOrName) {
    const QByteArray text = addressOrName.toLocal8Bit();
    in_addr dotted{};
    if (inet_aton(text.constData(), &dotted)) return ntohl(dotted.s_addr);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (text.isEmpty() || getaddrinfo(text.constData(), nullptr, &hints, &found) != 0 || !found) return kNoAddress;
    const quint32 address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return address;
}

QString modMXQuery::ResolveHostName(const QString& dottedAddress) {
    in_addr dotted{};
    if (!inet_aton(dottedAddress.toLatin1().constData(), &dotted)) return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = dotted;
    char host[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return {};
    return StripNull(QString::fromLocal8Bit(host, static_cast<qsizetype>(sizeof host)));
}

QString modMXQuery::StripNull(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul < 0) return text;
    return text.left(nul).trimmed();
}

}  // namespace orvalda
