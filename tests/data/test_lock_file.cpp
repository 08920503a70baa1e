// The lock file beside the data file: readable and writable by every user
// that may write the data file, whatever the umask of the station that made
// it, so stations of other users are seen by an exclusive operation.
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <vector>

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

// A lock file goes only as its last holder leaves it, and only when that
// holder asks: the data file's, which stations share, is released and kept.
TEST(LockFile, ALockFileGoesOnlyWithItsLastHolderAskingForIt) {
    TestContext t;
    const QString data = t.makeDatabase();
    const QString lock = LockFile::pathFor(data);
    {
        LockFile kept;
        ASSERT_EQ(kept.acquire(data, LockFile::Mode::Shared), LockFile::Outcome::Held);
        kept.release();
        EXPECT_TRUE(QFile::exists(lock)) << "released";
    }
    LockFile a, b, alone;
    ASSERT_EQ(a.acquire(data, LockFile::Mode::Shared), LockFile::Outcome::Held);
    ASSERT_EQ(b.acquire(data, LockFile::Mode::Shared), LockFile::Outcome::Held);
    a.releaseRemoving();
    EXPECT_FALSE(a.held());
    EXPECT_TRUE(QFile::exists(lock)) << "another holder is left";
    EXPECT_EQ(alone.acquire(data, LockFile::Mode::Exclusive), LockFile::Outcome::InUse);
    b.releaseRemoving();
    EXPECT_FALSE(QFile::exists(lock)) << "the last holder left";
    // Made again by the next one.
    ASSERT_EQ(alone.acquire(data, LockFile::Mode::Exclusive), LockFile::Outcome::Held);
    EXPECT_TRUE(QFile::exists(lock));
    EXPECT_EQ(a.acquire(data, LockFile::Mode::Shared), LockFile::Outcome::InUse);
    alone.releaseRemoving();
    EXPECT_FALSE(QFile::exists(lock));
}

// Holders that remove the lock file as they leave, and a holder that wants
// the file alone, all at once: whenever the one alone holds it, no other
// holder believes it holds a lock (as it would, locking a lock file removed
// between its opening and its locking). The race is hit by chance, so the
// holders are many and hold a while; a lock taken without checking what it
// locked fails here in most runs.
TEST(LockFile, HoldersRemovingItNeverLeaveTwoHoldersOnTwoFiles) {
    TestContext t;
    const QString data = t.makeDatabase();
    constexpr int kRounds = 3000;
    std::atomic<int> sharing{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> alone{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> holders;
    for (int h = 0; h < 8; ++h) {
        holders.emplace_back([&] {
            LockFile lock;
            for (int i = 0; i < kRounds; ++i) {
                if (lock.acquire(data, LockFile::Mode::Shared) != LockFile::Outcome::Held) continue;
                ++sharing;
                for (int spin = 0; spin < 2000; ++spin) (void)alone.load();
                --sharing;
                lock.releaseRemoving();
            }
        });
    }
    std::thread sole([&] {
        LockFile lock;
        while (!done) {
            if (lock.acquire(data, LockFile::Mode::Exclusive) != LockFile::Outcome::Held) continue;
            ++alone;
            for (int spin = 0; spin < 50; ++spin)
                if (sharing.load() != 0) ++overlaps;
            lock.release();
        }
    });
    for (std::thread& holder : holders) holder.join();
    done = true;
    sole.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_GT(alone.load(), 0);
}
