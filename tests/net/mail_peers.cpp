#include "mail_peers.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include "child_process.h"

namespace orvalda::test {
namespace {

constexpr int kPeerStartWaitMs = 10000;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

}  // namespace

SmtpPeer::SmtpPeer(const QStringList& arguments, const QString& host) {
    dieWithParent(process_);
    process_.start(QStringLiteral(SYSTEM_PYTHON3),
                   QStringList{QStringLiteral(ORVALDA_SOURCE_DIR "/tests/peers/smtp_peer.py"), "--host", host, "--out",
                               dir_.path()} +
                       arguments);
    while (port_ == 0 && process_.waitForReadyRead(kPeerStartWaitMs)) {
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith("PORT ")) port_ = static_cast<quint16>(line.mid(5).toUInt());
        }
    }
    if (port_ == 0) ADD_FAILURE() << "smtp peer did not start: " << process_.readAllStandardError().toStdString();
}

SmtpPeer::~SmtpPeer() { endChild(process_); }

void SmtpPeer::readOutput(int waitMs) {
    process_.waitForReadyRead(waitMs);
    while (process_.canReadLine()) {
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith("MESSAGE ")) messages_ << QJsonDocument::fromJson(line.mid(8)).object();
        if (line == "CONNECTION") ++connections_;
        if (line.startsWith("LINE ")) lines_ << QJsonDocument::fromJson("[" + line.mid(5) + "]").array().at(0).toString();
    }
}

QList<QJsonObject> SmtpPeer::messages(int count) {
    for (int i = 0; i < 20 && messages_.size() < count; ++i) readOutput(100);
    readOutput(0);
    return messages_;
}

int SmtpPeer::connections() {
    readOutput(50);
    return connections_;
}

QStringList SmtpPeer::lines(int count) {
    for (int i = 0; i < 20 && lines_.size() < count; ++i) readOutput(100);
    readOutput(0);
    return lines_;
}

QByteArray SmtpPeer::data(const QJsonObject& message) {
    QFile f(message.value("file").toString());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Dovecot::Dovecot(const Options& options) {
    const QString program = QStandardPaths::findExecutable("dovecot", {"/usr/sbin", "/sbin", "/usr/bin"});
    if (program.isEmpty()) {
        failure_ = "dovecot is not installed";
        return;
    }
    port_ = options.port ? options.port : freeTcpPort(options.address);
    const QString base = dir_.path();
    QDir().mkpath(base + "/run");
    QDir().mkpath(base + "/home");
    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                    QFile::ExeOther | QFile::ReadOther | QFile::ReadGroup);
    QFile::setPermissions(base + "/home", QFileDevice::Permissions(0x7777));
    const bool root = ::getuid() == 0;
    const QString user = QString::fromLocal8Bit(qgetenv("USER").isEmpty() ? "nobody" : qgetenv("USER"));
    // As root the login and mail processes take Dovecot's own users; as
    // anyone else they all run as that user.
    QString config = QStringLiteral(
        "base_dir = %1/run\nstate_dir = %1/run\nlog_path = %1/dovecot.log\n"
        "protocols = pop3\nlisten = %2\ndisable_plaintext_auth = no\nauth_mechanisms = plain\n"
        "auth_failure_delay = 0\nmail_location = maildir:~/Maildir\n"
        "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN %1/passwd\n}\n"
        "userdb {\n  driver = static\n  args = uid=%3 gid=%4 home=%1/home/%u\n}\n"
        "service pop3-login {\n  inet_listener pop3 {\n    port = %5\n  }\n  inet_listener pop3s {\n    port = 0\n  }\n}\n"
        "service anvil {\n  chroot =\n}\n")
                         .arg(base, options.address, root ? "nobody" : user, root ? "nogroup" : user)
                         .arg(port_);
    if (!root) {
        config += QStringLiteral("default_internal_user = %1\ndefault_login_user = %1\ndefault_internal_group = %1\n")
                      .arg(user);
    }
    if (!options.certificate.isEmpty()) {
        config += QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n").arg(options.certificate, options.key);
    } else {
        config += QStringLiteral("ssl = no\n");
    }
    if (!writeFile(base + "/dovecot.conf", config.toUtf8()) || !writeFile(base + "/passwd", "anna:{PLAIN}secret\n")) {
        failure_ = "cannot write the configuration";
        return;
    }
    process_.setProcessChannelMode(QProcess::MergedChannels);
    dieWithParent(process_);
    process_.start(program, {"-F", "-c", base + "/dovecot.conf"});
    for (int i = 0; i < 100; ++i) {
        QTcpSocket probe;
        probe.connectToHost(options.address, port_);
        if (probe.waitForConnected(100) && probe.waitForReadyRead(2000) && probe.readAll().startsWith("+OK")) {
            started_ = true;
            return;
        }
        if (process_.state() == QProcess::NotRunning) break;
        QThread::msleep(50);
    }
    failure_ = QString::fromLocal8Bit(process_.readAll()) + log();
}

Dovecot::~Dovecot() { endChild(process_); }

QString Dovecot::log() const {
    QFile f(dir_.filePath("dovecot.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

Certificate makeCertificate(const QTemporaryDir& dir) {
    Certificate made{dir.filePath("cert.pem"), dir.filePath("key.pem")};
    programOutput("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                           "-days", "1", "-subj", "/CN=localhost", "-addext",
                           "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:192.0.2.10", "-keyout", made.key, "-out",
                           made.certificate});
    return made;
}

QJsonObject readMime(const QByteArray& message) {
    return QJsonDocument::fromJson(
               programOutput(SYSTEM_PYTHON3, {ORVALDA_SOURCE_DIR "/tests/peers/mime_reader.py"}, message))
        .object();
}

quint16 freeTcpPort(const QString& address) {
    QTcpServer probe;
    if (!probe.listen(QHostAddress(address), 0)) return 0;
    return probe.serverPort();
}

}  // namespace orvalda::test
