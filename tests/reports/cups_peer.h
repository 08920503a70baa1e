// A print scheduler of the test's own: cupsd with its configuration, spool
// and queues in a temporary folder, listening on a free loopback port. Its
// queues print to /dev/null and take their driver description from a file of
// tests/fixtures. The test points the CUPS library at it (UsesCupsServer)
// before anything asks for printers.
#pragma once

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include "support/temp_folder.h"

namespace orvalda::test {

// Points this thread's CUPS library at the scheduler at `address` for the
// object's lifetime, and back to what the environment says after it. The
// library reads CUPS_SERVER only the first time a thread asks for a server
// and then keeps that server, and its open connection to it, for the life of
// the thread: a test that only set the variable talked to whichever scheduler
// an earlier test of the same program had used (by then stopped), and found
// no printers.
class UsesCupsServer {
public:
    explicit UsesCupsServer(const QByteArray& address)
        : had_(qEnvironmentVariableIsSet("CUPS_SERVER")), before_(qgetenv("CUPS_SERVER")) {
        qputenv("CUPS_SERVER", address);  // for the programs a test starts
        cupsSetServer(address.constData());
    }
    ~UsesCupsServer() {
        if (had_) qputenv("CUPS_SERVER", before_);
        else qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);  // the next question reads the environment again
    }
    UsesCupsServer(const UsesCupsServer&) = delete;
    UsesCupsServer& operator=(const UsesCupsServer&) = delete;

private:
    bool had_;
    QByteArray before_;
};

class CupsPeer {
public:
    ~CupsPeer() {
        if (scheduler_.state() != QProcess::NotRunning) {
            scheduler_.terminate();
            if (!scheduler_.waitForFinished(5000)) scheduler_.kill();
            scheduler_.waitForFinished(2000);
        }
    }

    // False, with the reason, where no scheduler can run here.
    bool start(QString* why) {
        const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
        if (!QFile::exists(cupsd) || !QFile::exists(lpadmin())) return fail(why, "cupsd or lpadmin is not installed");
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost)) return fail(why, "no loopback port");
        port_ = probe.serverPort();
        probe.close();
        for (const char* folder : {"root/ppd", "spool", "tmp", "cache", "state/certs", "log"})
            QDir().mkpath(folder_.file(QString::fromLatin1(folder)));
        write("cupsd.conf", QStringLiteral("Listen 127.0.0.1:%1\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                           "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                           "</Location>\n<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                           "    Allow all\n  </Limit>\n</Policy>\n")
                                .arg(port_));
        const QString f = folder_.path();
        write("cups-files.conf", QStringLiteral("ServerRoot %1/root\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                                                "CacheDir %1/cache\nStateDir %1/state\nAccessLog %1/log/access_log\n"
                                                "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\nFileDevice Yes\n")
                                     .arg(f));
        scheduler_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), folder_.file(QStringLiteral("cupsd.conf")),
                                 QStringLiteral("-s"), folder_.file(QStringLiteral("cups-files.conf"))});
        if (!scheduler_.waitForStarted(5000)) return fail(why, "cupsd does not start");
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (scheduler_.state() == QProcess::NotRunning) return fail(why, "cupsd stopped: " + log());
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port_);
            if (socket.waitForConnected(200)) return true;
            QThread::msleep(50);
        }
        return fail(why, "cupsd does not listen: " + log());
    }

    QByteArray server() const { return "127.0.0.1:" + QByteArray::number(port_); }

    bool addQueue(const QString& name, const QString& ppd) {
        return run({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                    QStringLiteral("-P"), ppd});
    }
    bool setDefault(const QString& name) { return run({QStringLiteral("-d"), name}); }
    // A queue that passes jobs through unfiltered to a file ("file:///..."):
    // what the program sends is what lands there.
    bool addRawQueue(const QString& name, const QString& device) {
        return run({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), device, QStringLiteral("-m"),
                    QStringLiteral("raw")});
    }

    QString log() const {
        QFile file(folder_.file(QStringLiteral("log/error_log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    static QString lpadmin() { return QStringLiteral("/usr/sbin/lpadmin"); }

    static bool fail(QString* why, const QString& reason) {
        *why = reason;
        return false;
    }

    void write(const char* name, const QString& text) {
        QFile file(folder_.file(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
    }

    bool run(QStringList arguments) {
        arguments.prepend(QString::fromLatin1(server()));
        arguments.prepend(QStringLiteral("-h"));
        QProcess process;
        process.start(lpadmin(), arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    TempFolder folder_;
    QProcess scheduler_;
    quint16 port_ = 0;
};

}  // namespace orvalda::test
