// A pair of linked pseudo-terminals made by socat: what is written to one end
// is read at the other, as over a null-modem cable. The program under test
// opens one end as its serial device; a peer (a simulator, or the test
// itself) opens the other. Also a wait that serves Qt's events, for tests
// whose code under test runs on the event loop.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <functional>
#include <sys/prctl.h>
#include <signal.h>

#include "support/temp_folder.h"

namespace orvalda::test {

// Serves Qt's events until `done` holds or `ms` pass; whether it held.
inline bool esperaFins(const std::function<bool()>& done, int ms = 5000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

class PtyPair {
public:
    PtyPair() {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty()) {
            ADD_FAILURE() << "socat is not installed";
            return;
        }
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process_.start(socat, {QStringLiteral("PTY,raw,echo=0,link=") + programEnd(),
                               QStringLiteral("PTY,raw,echo=0,link=") + peerEnd()});
        const bool made = esperaFins([&] { return QFileInfo::exists(programEnd()) && QFileInfo::exists(peerEnd()); });
        if (!made) ADD_FAILURE() << "socat made no pseudo-terminals: " << process_.readAllStandardError().toStdString();
    }
    ~PtyPair() {
        process_.terminate();
        if (!process_.waitForFinished(2000)) process_.kill();
        process_.waitForFinished(2000);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // The end the program under test opens, and the peer's.
    QString programEnd() const { return temp_.file(QStringLiteral("programa")); }
    QString peerEnd() const { return temp_.file(QStringLiteral("peer")); }

private:
    TempFolder temp_;
    QProcess process_;
};

}  // namespace orvalda::test
