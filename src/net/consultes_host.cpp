#include "net/consultes_host.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "platform/windows1252.h"
#include "platform/error.h"

namespace orvalda {
namespace {

constexpr int kHostNameBuffer = 256;
constexpr int kIcmpHeaderSize = 8;
constexpr int kReplyDataArea = 250;
constexpr unsigned char kEchoRequest = 8;
constexpr unsigned char kEchoReply = 0;

// A file descriptor closed on every way out.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The address of dotted text as `Ping` packs it: exactly four parts, each a
// byte. Nothing otherwise.
std::optional<quint32> packAddress(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return std::nullopt;
    quint32 address = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (!ok || value < 0 || value > 255) return std::nullopt;
        address = (address << 8) | static_cast<quint32>(value);
    }
    return address;
}

}  // namespace

bool IsIPAddress(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool numeric = false;
        const long long value = parts.at(i).trimmed().toLongLong(&numeric);
        if (!numeric || value > (i == 0 ? 239 : 255)) return false;
    }
    return true;
}

ConsultesHost::ConsultesHost(modMXQuery& lookup, StatusFn status, QString mimeTypesFile)
    : lookup_(lookup), status_(std::move(status)), mimeTypesFile_(std::move(mimeTypesFile)) {}

QString ConsultesHost::GetContentType(const QString& fileName, const QString& defaultType) const {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return defaultType;
    const QString extension = fileName.mid(dot + 1);
    if (extension.isEmpty()) return defaultType;
    if (!contentTypes_) contentTypes_ = readContentTypes(mimeTypesFile_);
    return contentTypes_->exact.value(extension,
                                      contentTypes_->anyCase.value(extension.toLower(), defaultType));
}

// "type ext ext ...", "#" to the end of a line a comment. A later line for
// the same extension overrides an earlier one, as other readers of the table
// take it. A table that cannot be read is an empty one.
ConsultesHost::ContentTypes ConsultesHost::readContentTypes(const QString& path) {
    ContentTypes types;
    QFile table(path);
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) return types;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    while (!table.atEnd()) {
        QString line = QString::fromUtf8(table.readLine());
        const qsizetype comment = line.indexOf(QLatin1Char('#'));
        if (comment >= 0) line.truncate(comment);
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < words.size(); ++i) {
            types.exact.insert(words.at(i), words.at(0));
            types.anyCase.insert(words.at(i).toLower(), words.at(0));
        }
    }
    return types;
}

QString ConsultesHost::GetIPAddress(QString& hostName) {
    if (hostName.isEmpty()) hostName = GetIPHost();
    hostName = hostName.trimmed();
    if (hostName.isEmpty()) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostName.toLocal8Bit().constData(), nullptr, &hints, &found) != 0 || !found) return {};
    const quint32 address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return QHostAddress(address).toString();
}

QString ConsultesHost::GetIPHost() {
    char name[kHostNameBuffer] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return QString::fromLocal8Bit(name);
}

bool ConsultesHost::Ping(QString& host, QString& roundTrip, QString& size, bool& dataMatches) {
    QString address = IsIPAddress(host) ? host : GetIPAddress(host);
    if (address.isEmpty()) return false;
    const std::optional<quint32> target = packAddress(address);
    if (!target) return false;

    QByteArray request(kIcmpHeaderSize + kPingDataSize, '\0');
    request[0] = static_cast<char>(kEchoRequest);
    request[7] = 1;  // sequence number; the system sets identifier and checksum
    for (int i = 0; i < kPingDataSize; ++i)
        request[kIcmpHeaderSize + i] = static_cast<char>(QRandomGenerator::global()->bounded(1, 256));

    // What an unanswered echo leaves in the caller's variables.
    host = QStringLiteral("0.0.0.0");
    roundTrip = QStringLiteral("0");
    size = QStringLiteral("0 bytes");

    Socket icmp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (icmp.fd() < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(*target);
    QElapsedTimer timer;
    timer.start();
    if (::sendto(icmp.fd(), request.constData(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to) != request.size())
        return false;

    char reply[kIcmpHeaderSize + kReplyDataArea];
    while (true) {
        const qint64 left = kPingTimeoutMs - timer.elapsed();
        pollfd wait{icmp.fd(), POLLIN, 0};
        if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) <= 0) return false;
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t got = ::recvfrom(icmp.fd(), reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        // Only the answer to this echo: an echo reply with our sequence number.
        if (got < kIcmpHeaderSize || static_cast<unsigned char>(reply[0]) != kEchoReply || reply[6] != 0 ||
            reply[7] != 1)
            continue;
        const quint32 replier = ntohl(from.sin_addr.s_addr);
        const QByteArray data(reply + kIcmpHeaderSize, got - kIcmpHeaderSize);
        host = QHostAddress(replier).toString();
        roundTrip = QString::number(timer.elapsed());
        size = QString::number(data.size()) + QStringLiteral(" bytes");
        const QByteArray text = data.left(data.indexOf('\0') < 0 ? data.size() : data.indexOf('\0'));
        if (!text.isEmpty())
            dataMatches = windows1252::decode(text).compare(windows1252::decode(request.mid(kIcmpHeaderSize)),
                                                            Qt::CaseInsensitive) == 0;
        return replier == *target;
    }
}

QString ConsultesHost::MXQuery(const QString& domain) {
    const QString trimmed = domain.trimmed();
    if (status_)
        status_(trimmed.isEmpty() ? QStringLiteral("Performing MX Query")
                                  : QStringLiteral("Performing MX Query, Domain: ") + trimmed);
    try {
        return lookup_.DoMXQuery(trimmed);
    } catch (const Error& failure) {
        if (status_) status_(failure.description());
        return {};
    }
}

}  // namespace orvalda
