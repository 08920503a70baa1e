// A small disk of its own for a test: a tmpfs of the size asked for, mounted
// on a new folder and unmounted at the end, to fill up as a real disk does.
//
// The mount is made in a mount namespace of the test program's own (taken
// once, by the thread that runs the tests, which the processes it starts
// inherit), so it is never seen by the rest of the system and goes with the
// program however it ends. Mounting needs the superuser (CI runs as root):
// elsewhere `mounted()` is false and `reason()` says why, for the skip.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orvalda::test {

class SmallDisk {
public:
    SmallDisk(const QString& folder, int kib) : folder_(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        if (!ownNamespace(reason_)) return;
        const QByteArray size = "size=" + QByteArray::number(kib) + "k";
        if (::mount("tmpfs", folder_.constData(), "tmpfs", 0, size.constData()) == 0) {
            mounted_ = true;
        } else {
            reason_ = QStringLiteral("no tmpfs can be mounted here: ") + QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& reason() const { return reason_; }

    // More room, the files kept.
    bool grow(int kib) {
        const QByteArray size = "size=" + QByteArray::number(kib) + "k";
        return ::mount("tmpfs", folder_.constData(), "tmpfs", MS_REMOUNT, size.constData()) == 0;
    }

    // Fills the disk with a file of its own ("filler") until exactly `pages`
    // pages (4 KiB each on tmpfs) are free. False when it cannot.
    bool leaveFree(int pages) {
        const QByteArray filler = folder_ + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), block.size()) == block.size()) {
        }
        bool done = ::fsync(fd) == 0 || errno == EINVAL;
        const off_t size = ::lseek(fd, 0, SEEK_END);
        const long page = freeBlockSize();
        done = done && size >= pages * page && ::ftruncate(fd, size - size % page - pages * page) == 0;
        ::close(fd);
        return done && freePages() == pages;
    }

    // Pages free now.
    long freePages() const {
        struct statvfs info {};
        return ::statvfs(folder_.constData(), &info) == 0 ? static_cast<long>(info.f_bavail) : -1;
    }

private:
    long freeBlockSize() const {
        struct statvfs info {};
        return ::statvfs(folder_.constData(), &info) == 0 ? static_cast<long>(info.f_bsize) : 4096;
    }

    // The test program's own mount namespace, taken at the first call.
    static bool ownNamespace(QString& reason) {
        static QString refused = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return QStringLiteral("no mount namespace of its own: ") + QString::fromLocal8Bit(std::strerror(errno));
            // Mounts made here stay here; the system's still reach us.
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0)
                return QStringLiteral("the mounts cannot be kept apart: ") + QString::fromLocal8Bit(std::strerror(errno));
            return QString();
        }();
        reason = refused;
        return refused.isEmpty();
    }

    QByteArray folder_;
    bool mounted_ = false;
    QString reason_;
};

}  // namespace orvalda::test
