// The lookups the mail sender offers as its own methods: the content type of
// a file's extension, the IPv4 address of a host, this computer's name, one
// ICMP echo, and the preferred mail exchanger of a domain with its progress
// told through the sender's status event.
//
// None of them needs rights an ordinary user lacks: the echo goes through an
// unprivileged ICMP socket, so where the system's `ping_group_range` does not
// let the user open one, `Ping` says false.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

#include "net/mod_mx_query.h"

namespace orvalda {

// Dotted IPv4 text as the mail sender accepts it: four numeric parts, the
// first at most 239, the others at most 255.
bool IsIPAddress(const QString& text);

class ConsultesHost {
public:
    using StatusFn = std::function<void(const QString&)>;

    static constexpr int kPingTimeoutMs = 255;
    static constexpr int kPingDataSize = 32;

    // `lookup` is the MX module state the sender keeps for the program run;
    // `status` receives the texts of `MXQuery`.
    ConsultesHost(modMXQuery& lookup, StatusFn status,
                  QString mimeTypesFile = QStringLiteral("/etc/mime.types"));

    // The type the system's table gives the extension after the last "."
    // (an exact-case entry first, else one in any case), else `defaultType`.
    // The table is read at the first call.
    QString GetContentType(const QString& fileName, const QString& defaultType) const;

    // The first IPv4 address of the host as dotted text, "" on failure. The
    // caller's variable receives the trimmed name, or this computer's name
    // when it was empty.
    static QString GetIPAddress(QString& hostName);

    // This computer's host name, "" on failure.
    static QString GetIPHost();

    // One echo of 32 random bytes, waited for 255 ms. True when the host
    // answered; `host`, `roundTrip` (milliseconds) and `size` ("n bytes")
    // then describe the answer, and `dataMatches` whether it carried our
    // bytes. Without an answer they carry "0.0.0.0", "0" and "0 bytes".
    static bool Ping(QString& host, QString& roundTrip, QString& size, bool& dataMatches);

    // The preferred mail exchanger of `domain`, this computer's own domain
    // when empty; "" when the lookup fails, its reason told through status.
    QString MXQuery(const QString& domain);

private:
    struct ContentTypes {
        QHash<QString, QString> exact;
        QHash<QString, QString> anyCase;  // keyed in lower case
    };
    static ContentTypes readContentTypes(const QString& path);

    modMXQuery& lookup_;
    StatusFn status_;
    QString mimeTypesFile_;
    mutable std::optional<ContentTypes> contentTypes_;
};

}  // namespace orvalda
