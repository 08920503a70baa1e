// The computer's machine id as the system keeps it, and the station id made
// from it: one for every user of the computer, another for another
// computer, never the machine id itself, nothing written to the settings.
// Without a machine id, the installation's id in real settings folders:
// made once and kept, the same for every store on those folders, a stored
// value that is not an id replaced, none where the folder cannot be made,
// and one id for processes that start at the same moment.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/installation_id.h"

using namespace orvalda;

namespace {

// Settings folders of their own, on a computer without a machine id.
SettingsStore storeIn(const QTemporaryDir& dir) {
    return SettingsStore(dir.filePath("user"), dir.filePath("machine"), {dir.filePath("machine-id")});
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString stored(const SettingsStore& settings) {
    return settings.registryValue(SettingsStore::Root::LocalMachine, kClauInstalacio, kValorInstalacio).toString();
}

}  // namespace

TEST(MachineId, IsReadFromTheFirstFileThatHoldsOne) {
    QTemporaryDir dir;
    const QString first = dir.filePath("machine-id"), second = dir.filePath("dbus-machine-id");
    write(second, "0123456789abcdef0123456789abcdef\n");
    const struct {
        const char* what;
        const char* first;  // nullptr: no such file
        const char* id;
    } cases[] = {
        {"as the system writes it", "3d1219c7c4c5404aaa1f6d2a48adfda4\n", "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"capitals, no line feed", "3D1219C7C4C5404AAA1F6D2A48ADFDA4", "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"no first file", nullptr, "0123456789abcdef0123456789abcdef"},
        {"emptied for cloning", "", "0123456789abcdef0123456789abcdef"},
        {"during a first boot", "uninitialized\n", "0123456789abcdef0123456789abcdef"},
        {"one digit short", "3d1219c7c4c5404aaa1f6d2a48adfda\n", "0123456789abcdef0123456789abcdef"},
        {"not hexadecimal", "3d1219c7c4c5404aaa1f6d2a48adfdaz\n", "0123456789abcdef0123456789abcdef"},
        {"all zeros", "00000000000000000000000000000000\n", "0123456789abcdef0123456789abcdef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(first);
        if (c.first) write(first, c.first);
        EXPECT_EQ(MachineId({first, second}), QString::fromLatin1(c.id));
    }
    // Neither a folder nor a device is read (a device may never end).
    EXPECT_EQ(MachineId({dir.path(), "/dev/zero"}), QString());
    EXPECT_EQ(MachineId({}), QString());
}

TEST(StationId, IsOneForEveryUserOfAComputerAndNamesNoOtherComputer) {
    QTemporaryDir dir;
    write(dir.filePath("a"), "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    write(dir.filePath("b"), "3d1219c7c4c5404aaa1f6d2a48adfda5\n");
    SettingsStore oficina(dir.filePath("oficina"), dir.filePath("oficina/machine"), {dir.filePath("a")});
    SettingsStore caixa(dir.filePath("caixa"), dir.filePath("caixa/machine"), {dir.filePath("a")});
    SettingsStore altre(dir.filePath("altre"), dir.filePath("altre/machine"), {dir.filePath("b")});
    const QString id = StationId(oficina);
    EXPECT_TRUE(IsInstallationId(id)) << id.toStdString();
    EXPECT_EQ(StationId(caixa), id);
    EXPECT_NE(StationId(altre), id);
    EXPECT_FALSE(QString("3d1219c7c4c5404aaa1f6d2a48adfda4").contains(id)) << "the machine id is not written out";
    // Nothing is kept in the settings: the machine id says it all.
    for (const char* folder : {"oficina", "caixa", "altre"})
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(folder))) << folder;
    EXPECT_EQ(StoredInstallationId(oficina), QString());

    // Without a machine id, the installation's own, made and kept.
    QTemporaryDir none;
    SettingsStore senseId = storeIn(none);
    const QString installation = StationId(senseId);
    EXPECT_TRUE(IsInstallationId(installation));
    EXPECT_EQ(stored(senseId), installation);
    EXPECT_EQ(StoredInstallationId(senseId), installation);
    EXPECT_EQ(StationId(senseId), installation);
}

// The system settings folder where this user may write it, else a machine
// folder in the user's own.
TEST(SettingsStore, TakesTheSystemFolderOnlyWhereItCanBeWritten) {
    QTemporaryDir dir;
    EXPECT_EQ(SettingsStore::forUser(dir.filePath("user"), dir.filePath("xdg")).machineFolder(), dir.filePath("xdg"));
    write(dir.filePath("file"), "");
    EXPECT_EQ(SettingsStore::forUser(dir.filePath("user"), dir.filePath("file/xdg")).machineFolder(),
              dir.filePath("user/machine"));
}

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
