// Mail servers for the mail sender's tests, each a child process ended with
// the test: aiosmtpd (tests/peers/smtp_peer.py) and Dovecot's POP3 server,
// plus a certificate made at test time with `openssl req`.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "child_process.h"

namespace orvalda::test {

class SmtpPeer {
public:
    // Starts smtp_peer.py with `arguments` (see the script) on `host`.
    explicit SmtpPeer(const QStringList& arguments = {}, const QString& host = QStringLiteral("127.0.0.1"));
    ~SmtpPeer();
    bool started() const { return port_ != 0; }
    quint16 port() const { return port_; }
    // The messages accepted so far (waits up to `count` of them a moment).
    QList<QJsonObject> messages(int count = 1);
    // The message's bytes as the server received them.
    static QByteArray data(const QJsonObject& message);
    int connections();
    // The lines a "pop3-record" peer received so far (waits up to `count` of them a moment).
    QStringList lines(int count = 0);

private:
    void readOutput(int waitMs);

    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    QList<QJsonObject> messages_;
    int connections_ = 0;
    QStringList lines_;
};

class Dovecot {
public:
    struct Options {
        QString address = QStringLiteral("127.0.0.1");
        quint16 port = 0;  // 0: a free one
        QString certificate, key;  // both set: STLS is offered
    };
    // Dovecot's POP3 server with one user, "anna" / "secret".
    explicit Dovecot(const Options& options);
    ~Dovecot();
    bool started() const { return started_; }
    const QString& failure() const { return failure_; }
    quint16 port() const { return port_; }
    // Its log so far.
    QString log() const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    bool started_ = false;
    QString failure_;
};

struct Certificate {
    QString certificate, key;
};
// A self-signed certificate for localhost and 127.0.0.1 in `dir`.
Certificate makeCertificate(const QTemporaryDir& dir);

// A message as Python's email package reads it (tests/peers/mime_reader.py).
QJsonObject readMime(const QByteArray& message);

// A TCP port on `address` that was free a moment ago.
quint16 freeTcpPort(const QString& address = QStringLiteral("127.0.0.1"));

}  // namespace orvalda::test
