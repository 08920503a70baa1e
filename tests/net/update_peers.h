// Web servers for the update check's tests, each a child process ended with
// the test: Python's own http.server serving a folder (its request log shows
// each query as it arrived), and tests/peers/update_peer.py for the answers a
// plain file server never gives (errors, a redirect, silence, https).
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "child_process.h"

namespace orvalda::test {

// What both servers share: the start, the port from the first lines, and the
// requests they log.
class WebPeer {
public:
    ~WebPeer() { endChild(process_); }
    bool started() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QString base() const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(https_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_);
    }
    // The request paths (with their queries) logged so far; waits a moment
    // for one holding `expected` when given.
    QStringList requests(const QString& expected = {}) {
        QDeadlineTimer deadline(expected.isEmpty() ? 100 : 3000);
        do {
            process_.waitForReadyRead(50);
            log_ += QString::fromUtf8(process_.readAll());
            if (!expected.isEmpty() && log_.contains(expected)) break;
        } while (!deadline.hasExpired());
        QStringList paths;
        static const QRegularExpression request(QStringLiteral("\"?GET (\\S+)"));
        for (auto it = request.globalMatch(log_); it.hasNext();) paths << it.next().captured(1);
        return paths;
    }

protected:
    void start(const QStringList& arguments, const QRegularExpression& portLine, bool https = false) {
        https_ = https;
        process_.setProcessChannelMode(QProcess::MergedChannels);
        dieWithParent(process_);
        process_.start(QStringLiteral(SYSTEM_PYTHON3), arguments);
        QDeadlineTimer deadline(10000);
        while (port_ == 0 && !deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(200);
            log_ += QString::fromUtf8(process_.readAll());
            const auto match = portLine.match(log_);
            if (match.hasMatch()) port_ = quint16(match.captured(1).toUInt());
        }
    }

    QProcess process_;
    QString log_;
    quint16 port_ = 0;
    bool https_ = false;
};

// `python3 -m http.server` on loopback serving `folder`.
class FileServer : public WebPeer {
public:
    explicit FileServer(const QString& folder) {
        start({"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder},
              QRegularExpression(QStringLiteral("port (\\d+)")));
    }
};

// tests/peers/update_peer.py; serves the files of `folder` under /doc/.
class UpdatePeer : public WebPeer {
public:
    explicit UpdatePeer(const QString& folder, const QString& certificate = {}, const QString& key = {}) {
        QStringList arguments{"-u", QStringLiteral(ORVALDA_SOURCE_DIR "/tests/peers/update_peer.py"), "--folder", folder};
        if (!certificate.isEmpty()) arguments << "--cert" << certificate << "--key" << key;
        start(arguments, QRegularExpression(QStringLiteral("PORT (\\d+)")), !certificate.isEmpty());
    }
};

// tests/peers/raw_http_peer.py: one answer per connection, chosen by the
// path's first part, and every request's bytes logged.
class RawHttpPeer : public WebPeer {
public:
    explicit RawHttpPeer(const QString& folder, const QString& host = QStringLiteral("127.0.0.1"), int port = 0) {
        start({"-u", QStringLiteral(ORVALDA_SOURCE_DIR "/tests/peers/raw_http_peer.py"), "--folder", folder, "--host",
               host, "--port", QString::number(port)},
              QRegularExpression(QStringLiteral("PORT (\\d+)")));
        host_ = host;
    }
    QString base() const { return QStringLiteral("http://%1:%2").arg(host_).arg(port_); }
    // The bytes of every request so far; waits a moment for at least `count`.
    QList<QByteArray> rawRequests(int count = 0) {
        QDeadlineTimer deadline(count > 0 ? 3000 : 100);
        QList<QByteArray> found;
        do {
            process_.waitForReadyRead(50);
            log_ += QString::fromUtf8(process_.readAll());
            found.clear();
            static const QRegularExpression request(QStringLiteral("REQUEST ([0-9a-f]+)"));
            for (auto it = request.globalMatch(log_); it.hasNext();)
                found << QByteArray::fromHex(it.next().captured(1).toLatin1());
        } while (found.size() < count && !deadline.hasExpired());
        return found;
    }

    // How many bytes an endless answer to `path` sent before the client
    // stopped it; -1 when the server has not said within a while.
    qint64 sent(const QString& path) {
        const QRegularExpression line(QStringLiteral("SENT %1 (\\d+)").arg(QRegularExpression::escape(path)));
        QDeadlineTimer deadline(30000);
        do {
            const auto match = line.match(log_);
            if (match.hasMatch()) return match.captured(1).toLongLong();
            process_.waitForReadyRead(50);
            log_ += QString::fromUtf8(process_.readAll());
        } while (!deadline.hasExpired());
        return -1;
    }

private:
    QString host_;
};

// A fixture of tests/fixtures/updates with "@BASE@" made the server's address.
inline QByteArray updateFixture(const QString& name, const QString& base) {
    QFile f(QStringLiteral(ORVALDA_SOURCE_DIR "/tests/fixtures/updates/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().replace("@BASE@", base.toUtf8());
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace orvalda::test
