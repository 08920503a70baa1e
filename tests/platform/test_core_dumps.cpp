#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core_dumps.h"
#include "support/other_user.h"

using namespace orvalda;

// In a child of the test, so the test program itself stays as it was.
TEST(CoreDumps, TheHelperLeavesNoCoreFileAndAProcessThatCannotBeDumped) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit some{};
        getrlimit(RLIMIT_CORE, &some);
        some.rlim_cur = some.rlim_max;  // as much as the child may have
        setrlimit(RLIMIT_CORE, &some);
        rlimit after{};
        const rlimit raise{RLIM_INFINITY, RLIM_INFINITY};
        int code = 0;
        if (!disableCoreDumps()) code = 1;
        else if (getrlimit(RLIMIT_CORE, &after) != 0 || after.rlim_cur != 0 || after.rlim_max != 0) code = 2;
        else if (prctl(PR_GET_DUMPABLE) != 0) code = 3;
        // Only a privileged process may raise a hard limit again.
        else if (geteuid() != 0 && setrlimit(RLIMIT_CORE, &raise) == 0) code = 4;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 failed, 2 core limit kept, 3 still dumpable, 4 limit raised again";
}

namespace {

// "Max core file size" of a running process, soft and hard, as /proc shows it.
QByteArray coreLimits(qint64 pid) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : limits.readAll().split('\n'))
        if (line.startsWith("Max core file size")) return line.mid(26).simplified();
    return {};
}

// The owner of a process's /proc entries: its own user while it may be
// dumped, root once it may not.
uid_t procOwner(qint64 pid) {
    struct stat info {};
    if (stat(QStringLiteral("/proc/%1/status").arg(pid).toLocal8Bit().constData(), &info) != 0) return uid_t(-1);
    return info.st_uid;
}

}  // namespace

// Each of the three programs turns core dumps off as it starts, whatever it
// inherited. It runs as an ordinary user (nobody, when the test runs as root,
// from copies it may reach), so that root owning its /proc entries shows it
// cannot be dumped.
TEST(CoreDumps, EachProgramStartsWithCoreDumpsOff) {
    rlimit inherited{};
    getrlimit(RLIMIT_CORE, &inherited);
    if (inherited.rlim_max == 0) GTEST_SKIP() << "core files are off for this user already: nothing to turn off";
    const bool root = geteuid() == 0;
    QStringList programs{QStringLiteral(ORVALDA_PROGRAM), QStringLiteral(PLOMVIK_PROGRAM),
                         QStringLiteral(FERRUNDO_PROGRAM)};
    if (root) {
        for (QString& program : programs) program = test::forOtherUsers(program);
        const QString unreachable = test::unreachableBy("nobody", "nogroup", programs);
        if (!unreachable.isEmpty()) GTEST_SKIP() << unreachable.toStdString();
    }
    for (const QString& program : programs) {
        SCOPED_TRACE(program.toStdString());
        QTemporaryDir home;
        ASSERT_TRUE(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                           QFileDevice::WriteOther | QFileDevice::ExeOther));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
        environment.insert("XDG_DATA_HOME", home.path() + "/data");
        environment.insert("XDG_RUNTIME_DIR", home.path());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(home.path());
        // The program inherits core files on, at the most the user may have.
        process.setChildProcessModifier([] {
            rlimit on{};
            getrlimit(RLIMIT_CORE, &on);
            on.rlim_cur = on.rlim_max;
            setrlimit(RLIMIT_CORE, &on);
        });
        if (root)
            process.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", program});
        else
            process.start(program, {});
        ASSERT_TRUE(process.waitForStarted());
        // The program waits in its first window; its limit is read meanwhile.
        QByteArray limits;
        for (int i = 0; i < 400 && process.state() == QProcess::Running; ++i) {
            limits = coreLimits(process.processId());
            if (limits == "0 0 bytes") break;
            QThread::msleep(25);
        }
        EXPECT_EQ(limits, "0 0 bytes");
        EXPECT_EQ(procOwner(process.processId()), 0u) << "the process may still be dumped";
        process.kill();
        process.waitForFinished();
    }
}
