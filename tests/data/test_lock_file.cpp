// The lock file beside the data file: readable and writable by every user
// that may write the data file, whatever the umask of the station that made
// it, so stations of other users are seen by an exclusive operation.
#include <gtest/gtest.h>

#include <QFile>
#include <sys/stat.h>

#include "data/lock_file.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The umask of a station started with a narrow one, for the test's length.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

}  // namespace

TEST(LockFile, TakesTheModeOfTheDataFileForEveryoneWhoMayWriteIt) {
    TestContext t;
    const QString data = t.makeDatabase();
    const QString lock = LockFile::pathFor(data);
    const Umask narrow(077);
    struct Case {
        mode_t data;
        mode_t lock;
    } cases[] = {
        {0660, 0660}, {0644, 0644}, {0666, 0666}, {0600, 0600}, {0620, 0660}, {0602, 0606}, {0444, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        QFile::remove(lock);
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), c.data), 0);
        LockFile made;
        ASSERT_EQ(made.acquire(data, LockFile::Mode::Shared), LockFile::Outcome::Held);
        EXPECT_EQ(modeOf(lock), c.lock) << "made";
        made.release();

        // A lock file of ours left narrow by an older program is mended.
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0600), 0);
        LockFile again;
        ASSERT_EQ(again.acquire(data, LockFile::Mode::Exclusive), LockFile::Outcome::Held);
        EXPECT_EQ(modeOf(lock), c.lock) << "mended";
    }
}

TEST(LockFile, SharedHoldersAndTheExclusiveOneExcludeEachOther) {
    TestContext t;
    const QString data = t.makeDatabase();
    LockFile a, b, alone;
    EXPECT_EQ(a.acquire(data, LockFile::Mode::Shared), LockFile::Outcome::Held);
    EXPECT_EQ(b.acquire(data, LockFile::Mode::Shared), LockFile::Outcome::Held);
    EXPECT_EQ(alone.acquire(data, LockFile::Mode::Exclusive), LockFile::Outcome::InUse);
    a.release();
    b.release();
    EXPECT_EQ(alone.acquire(data, LockFile::Mode::Exclusive), LockFile::Outcome::Held);
    EXPECT_EQ(a.acquire(data, LockFile::Mode::Shared), LockFile::Outcome::InUse);
}
