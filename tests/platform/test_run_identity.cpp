// Telling a run that died from a live one, on real processes of this
// computer: this run, a child that lives, the same child once killed (before
// and after it is reaped), and texts that name no run.
#include <gtest/gtest.h>

#include <QFile>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/run_identity.h"

using namespace orvalda;

namespace {

// The state letter of /proc/<pid>/stat.
char stateOf(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text.at(close + 2) : 0;
}

}  // namespace

TEST(RunIdentity, ALiveRunIsAliveUntilItsProcessEnds) {
    EXPECT_FALSE(RunHasEnded(CurrentRunId()));
    EXPECT_EQ(CurrentRunId(), RunIdOfProcess(::getpid()));
    EXPECT_LE(CurrentRunId().size(), 80);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const QString run = RunIdOfProcess(child);
    ASSERT_FALSE(run.isEmpty());
    EXPECT_NE(run, CurrentRunId());
    EXPECT_FALSE(RunHasEnded(run));

    // Killed, it has ended even while it waits to be reaped.
    ::kill(child, SIGKILL);
    while (stateOf(child) != 'Z') ::usleep(1000);
    EXPECT_TRUE(RunHasEnded(run));
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(RunHasEnded(run));
    EXPECT_EQ(RunIdOfProcess(child), QString());
}

TEST(RunIdentity, ATextThatNamesNoLiveRunHasEnded) {
    const QStringList parts = CurrentRunId().split(QLatin1Char('/'));
    ASSERT_EQ(parts.size(), 3);
    const struct {
        const char* name;
        QString run;
    } cases[] = {
        {"empty", QString()},
        {"not a run", QStringLiteral("remesa")},
        {"another boot", QStringLiteral("00000000-0000-0000-0000-000000000000/") + parts[1] + QLatin1Char('/') + parts[2]},
        {"this process, started at another moment", parts[0] + QLatin1Char('/') + parts[1] + QStringLiteral("/1")},
        {"no such process", parts[0] + QStringLiteral("/999999999/") + parts[2]},
        {"a process number that is not one", parts[0] + QStringLiteral("/-4/") + parts[2]},
    };
    for (const auto& c : cases) EXPECT_TRUE(RunHasEnded(c.run)) << c.name;
}

// Where /proc hides other users' processes (mounted with hidepid), a live run
// of another user cannot be read: it must not pass for ended, or a start would
// settle a remittance that run is still writing. Needs root, to mount such a
// /proc in a mount namespace of its own and then drop to another user.
TEST(RunIdentity, AnotherUsersRunHiddenByProcIsNotTakenForEnded) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount /proc with hidepid";
    const pid_t sleeper = ::fork();
    ASSERT_GE(sleeper, 0);
    if (sleeper == 0) {
        ::pause();
        ::_exit(0);
    }
    const QString run = RunIdOfProcess(sleeper);
    ASSERT_FALSE(run.isEmpty());

    // 0: taken for running; 1: taken for ended; 2: hidden but read; 3: no namespace.
    const pid_t tester = ::fork();
    ASSERT_GE(tester, 0);
    if (tester == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("proc", "/proc", "proc", 0, "hidepid=2") != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        if (QFile::exists(QStringLiteral("/proc/%1/stat").arg(sleeper))) ::_exit(2);
        ::_exit(RunHasEnded(run) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(tester, &status, 0);
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot mount /proc with hidepid in a namespace of its own here";
    ASSERT_NE(WEXITSTATUS(status), 2) << "the mount did not hide the other user's process";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(RunHasEnded(run));
}
