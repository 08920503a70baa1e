// Peers started by the net tests: each dies with the test program, even one
// that crashed, and is ended politely first when the test is over.
#pragma once

#include <QProcess>

#include <signal.h>
#include <sys/prctl.h>

namespace orvalda::test {

inline void dieWithParent(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

inline void endChild(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.closeWriteChannel();
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

}  // namespace orvalda::test
