// This installation's id in real settings folders: made once and kept, the
// same for every store on those folders, a stored value that is not an id
// replaced, none where the folder cannot be made, and one id for processes
// that start at the same moment.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/installation_id.h"

using namespace orvalda;

namespace {

SettingsStore storeIn(const QTemporaryDir& dir) { return SettingsStore(dir.filePath("user"), dir.filePath("machine")); }

QString stored(const SettingsStore& settings) {
    return settings.registryValue(SettingsStore::Root::LocalMachine, kClauInstalacio, kValorInstalacio).toString();
}

}  // namespace

TEST(InstallationId, IsMadeAtTheFirstCallAndKept) {
    QTemporaryDir dir;
    SettingsStore settings = storeIn(dir);
    const QString id = InstallationId(settings);
    EXPECT_TRUE(IsInstallationId(id)) << id.toStdString();
    EXPECT_EQ(stored(settings), id);
    EXPECT_EQ(InstallationId(settings), id);
    SettingsStore again = storeIn(dir);
    EXPECT_EQ(InstallationId(again), id);
    // Another installation: another id.
    QTemporaryDir other;
    SettingsStore elsewhere = storeIn(other);
    EXPECT_NE(InstallationId(elsewhere), id);
}

TEST(InstallationId, AStoredValueThatIsNotAnIdIsReplacedAndNoFolderGivesNone) {
    for (const char* value : {"", "debian", "0123456789ABCDEF", "0123456789abcde", "0123456789abcdef0", "../etc/x"}) {
        SCOPED_TRACE(value);
        QTemporaryDir dir;
        SettingsStore settings = storeIn(dir);
        ASSERT_TRUE(settings.setRegistryValue(SettingsStore::Root::LocalMachine, kClauInstalacio, kValorInstalacio,
                                              QString::fromUtf8(value)));
        const QString id = InstallationId(settings);
        EXPECT_TRUE(IsInstallationId(id)) << id.toStdString();
        EXPECT_EQ(stored(settings), id);
    }
    // A file where the machine folder should be: nothing can keep an id.
    QTemporaryDir dir;
    QFile blocker(dir.filePath("machine"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore settings = storeIn(dir);
    EXPECT_EQ(InstallationId(settings), QString());
}

// Each round starts eight processes on fresh folders at one moment: the
// ones that read the settings while the first is storing its id must still
// find it once they hold the lock. The race is narrow, hence the rounds.
void expectProcessesStartingTogetherAgree() {
    QTemporaryDir dir;
    constexpr int kProcesses = 8;
    int start[2], out[2];
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe(out), 0);
    pid_t children[kProcesses];
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(start[1]);
            char go;
            // All wait for the same byte stream to close, then make their id at once.
            (void)::read(start[0], &go, 1);
            SettingsStore settings = storeIn(dir);
            const QByteArray id = InstallationId(settings).toLatin1() + '\n';
            (void)::write(out[1], id.constData(), static_cast<size_t>(id.size()));
            ::_exit(0);
        }
    }
    ::close(start[0]);
    ::close(start[1]);
    ::close(out[1]);
    QByteArray all;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) all.append(buffer, n);
    ::close(out[0]);
    for (pid_t child : children) ::waitpid(child, nullptr, 0);

    SettingsStore settings = storeIn(dir);
    const QString id = stored(settings);
    ASSERT_TRUE(IsInstallationId(id));
    const QList<QByteArray> ids = all.trimmed().split('\n');
    ASSERT_EQ(ids.size(), kProcesses);
    for (const QByteArray& each : ids) EXPECT_EQ(QString::fromLatin1(each), id);
}

TEST(InstallationId, ProcessesStartingTogetherAgreeOnOne) {
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds && !::testing::Test::HasFailure(); ++round) {
        SCOPED_TRACE(round);
        expectProcessesStartingTogetherAgree();
    }
}
