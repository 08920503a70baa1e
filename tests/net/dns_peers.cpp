#include "dns_peers.h"

#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include "child_process.h"

namespace orvalda::test {
namespace {

constexpr int kStartWaitMs = 5000;

}  // namespace

DnsPeer::DnsPeer(const QJsonObject& scenario) {
    const QString file = dir_.filePath("scenario.json");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(QJsonDocument(scenario).toJson());
    f.close();
    dieWithParent(process_);
    process_.start(QStringLiteral(SYSTEM_PYTHON3), {QStringLiteral(ORVALDA_SOURCE_DIR "/tests/peers/dns_peer.py"), file});
    while (process_.waitForReadyRead(kStartWaitMs)) {
        if (!process_.canReadLine()) continue;
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith("PORT ")) port_ = static_cast<quint16>(line.mid(5).toUInt());
        break;
    }
    if (port_ == 0) ADD_FAILURE() << "dns peer did not start: " << process_.readAllStandardError().toStdString();
}

DnsPeer::~DnsPeer() {
    endChild(process_);
    const QByteArray errors = process_.readAllStandardError();
    if (!errors.isEmpty()) ADD_FAILURE() << "dns peer: " << errors.toStdString();
}

QList<QByteArray> DnsPeer::queries() {
    // The peer prints a query before it answers, so what we waited for is there.
    process_.waitForReadyRead(50);
    while (process_.canReadLine()) {
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith("QUERY ")) queries_ << QByteArray::fromHex(line.mid(6));
    }
    return queries_;
}

Dnsmasq::Dnsmasq(const QString& address, quint16 port, const QStringList& mxHosts) {
    QStringList arguments{"--keep-in-foreground",  "--conf-file=/dev/null", "--no-hosts",
                          "--no-resolv",           "--bind-interfaces",    "--listen-address=" + address,
                          "--port=" + QString::number(port), "--log-facility=-",
                          "--pid-file=" + dir_.filePath("dnsmasq.pid")};
    for (const QString& mx : mxHosts) arguments << "--mx-host=" + mx;
    const QString program = QStandardPaths::findExecutable("dnsmasq", {"/usr/sbin", "/sbin", "/usr/bin"});
    if (program.isEmpty()) {
        failure_ = "dnsmasq is not installed";
        return;
    }
    process_.setProcessChannelMode(QProcess::MergedChannels);
    dieWithParent(process_);
    process_.start(program, arguments);
    QByteArray said;
    while (process_.waitForReadyRead(kStartWaitMs)) {
        said += process_.readAll();
        // The sockets are bound before dnsmasq says it started.
        if (said.contains("started, version")) {
            started_ = true;
            return;
        }
    }
    process_.waitForFinished(1000);
    failure_ = QString::fromLocal8Bit(said + process_.readAll()).trimmed();
}

Dnsmasq::~Dnsmasq() { endChild(process_); }

quint16 freeUdpPort() {
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::LocalHost, 0)) return 0;
    return probe.localPort();
}

QString writeResolverConfig(const QTemporaryDir& dir, const QString& text) {
    const QString path = dir.filePath("resolv.conf");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
}

QStringList digMX(const QString& server, quint16 port, const QString& domain) {
    QProcess dig;
    dig.start("dig", {"@" + server, "-p", QString::number(port), "+short", "+tries=1", "+time=2", "MX", domain});
    if (!dig.waitForFinished(5000) || dig.exitCode() != 0) {
        ADD_FAILURE() << "dig failed: " << dig.readAllStandardError().toStdString();
        return {};
    }
    QStringList records;
    for (const QByteArray& line : dig.readAllStandardOutput().split('\n')) {
        const QString record = QString::fromLatin1(line.trimmed());
        if (!record.isEmpty()) records << (record.endsWith('.') ? record.chopped(1) : record);
    }
    return records;
}

}  // namespace orvalda::test
