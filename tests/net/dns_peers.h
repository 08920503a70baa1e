// DNS servers for the MX lookup's tests, each a child process ended with the
// test: the scripted peer of tests/peers/dns_peer.py (dnslib) for crafted
// replies, and dnsmasq for what a real server writes.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orvalda::test {

class DnsPeer {
public:
    // Starts the peer on 127.0.0.1 with `scenario` (see dns_peer.py).
    explicit DnsPeer(const QJsonObject& scenario);
    ~DnsPeer();
    bool started() const { return port_ != 0; }
    quint16 port() const { return port_; }
    // Every query received so far, as sent.
    QList<QByteArray> queries();

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    QList<QByteArray> queries_;
};

class Dnsmasq {
public:
    // dnsmasq on `address`:`port` answering only its `--mx-host` entries
    // ("domain,host,preference"); everything else is refused.
    Dnsmasq(const QString& address, quint16 port, const QStringList& mxHosts);
    ~Dnsmasq();
    bool started() const { return started_; }
    // Why it did not start, as dnsmasq said it.
    const QString& failure() const { return failure_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    bool started_ = false;
    QString failure_;
};

// A UDP port on 127.0.0.1 that was free a moment ago.
quint16 freeUdpPort();

// A resolver configuration file of the test's own.
QString writeResolverConfig(const QTemporaryDir& dir, const QString& text);

// The reference answer: `dig` for the MX records of `domain`, in reply
// order, as "preference host" lines.
QStringList digMX(const QString& server, quint16 port, const QString& domain);

}  // namespace orvalda::test
