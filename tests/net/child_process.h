// Programs the net tests start: peers that die with the test program, even
// one that crashed, and are ended politely first when the test is over; and
// reference tools whose output a test compares with ours.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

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

// Runs a program with `input` on its standard input, in `folder` when given;
// its output, or a failure of the test.
inline QByteArray programOutput(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                                const QString& folder = {}) {
    QProcess process;
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

// This test program run again for one test, inside a network namespace of
// its own, with `marker` set in its environment so the test knows it is the
// inner run. `setup` is shell run there first, after loopback is brought up.
struct NamespaceRun {
    bool ran = false;  // false: no namespace could be made here
    int exitCode = -1;
    QByteArray output;
};

inline NamespaceRun runInOwnNetworkNamespace(const QString& test, const char* marker, const QString& setup,
                                             int waitMs) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(marker, "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("unshare", {"-n", "sh", "-c",
                            "ip link set lo up && " + setup + " && exec \"$0\" --gtest_filter=" + test,
                            QCoreApplication::applicationFilePath()});
    NamespaceRun run;
    if (!child.waitForFinished(waitMs)) {
        run.output = "did not finish in time";
        run.ran = true;
        return run;
    }
    run.output = child.readAll();
    run.exitCode = child.exitCode();
    run.ran = run.exitCode == 0 || run.output.contains("[ RUN      ]");
    return run;
}

}  // namespace orvalda::test
