// aiosmtpd (tests/peers/smtp_peer.py) on a free loopback port for the mail
// benchmarks, writing what it receives into a folder; ended with the object.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

class AiosmtpdPeer {
public:
    // `arguments`: the peer's options (a login, STARTTLS); see the script.
    explicit AiosmtpdPeer(const QString& out, const QStringList& arguments = {}) {
        process_.start(SYSTEM_PYTHON3,
                       QStringList{ORVALDA_SOURCE_DIR "/tests/peers/smtp_peer.py", "--out", out} + arguments);
        while (port_ == 0 && process_.waitForReadyRead(10000)) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith("PORT ")) port_ = static_cast<quint16>(line.mid(5).toUInt());
            }
        }
    }
    ~AiosmtpdPeer() {
        process_.closeWriteChannel();
        process_.terminate();
        process_.waitForFinished(5000);
    }
    AiosmtpdPeer(const AiosmtpdPeer&) = delete;
    AiosmtpdPeer& operator=(const AiosmtpdPeer&) = delete;
    // 0 when it did not start.
    quint16 port() const { return port_; }

private:
    QProcess process_;
    quint16 port_ = 0;
};
