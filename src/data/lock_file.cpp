#include "data/lock_file.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvalda {
namespace {

// Whoever may write the data file may also read and write its lock file, and
// it belongs to the data file's group where the system allows it. Only the
// lock file's owner can change it; that also mends one made by an older
// program under a narrow umask.
void fitToDataFile(int fd, const QByteArray& dataFile) {
    struct stat data {};
    struct stat lock {};
    if (::stat(dataFile.constData(), &data) != 0 || ::fstat(fd, &lock) != 0) return;
    if (lock.st_uid != ::geteuid()) return;
    if (lock.st_gid != data.st_gid && ::fchown(fd, static_cast<uid_t>(-1), data.st_gid) != 0) {
        // Not a member of that group: the mode below still serves the others.
    }
    mode_t mode = (data.st_mode & 0666) | 0600;  // its owner keeps it whatever the data file's mode
    mode |= (mode & 0222) << 1;                    // each class that may write may also read
    if ((lock.st_mode & 07777) != mode) ::fchmod(fd, mode);
}

int openLockFile(const QByteArray& path, const QByteArray& dataFile, int& error) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fitToDataFile(fd, dataFile);
            return fd;
        }
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
        fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            fitToDataFile(fd, dataFile);
            return fd;
        }
        if (errno == EACCES || errno == EROFS) {
            // Not ours to write: a shared lock needs only reading.
            error = errno;
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            return fd;
        }
        if (errno != ENOENT) {
            error = errno;
            return -1;
        }
        // Removed between the two opens: make it again.
    }
    error = ENOENT;
    return -1;
}

// Whether `path` still names the file open as `fd`: false once it has been
// removed, or removed and made again, since it was opened.
bool namesFile(int fd, const QByteArray& path) {
    struct stat open {};
    struct stat named {};
    if (::fstat(fd, &open) != 0 || ::stat(path.constData(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

struct flock firstByte(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return lock;
}

// Opening and locking are two steps: a lock file removed between them is
// opened again, a few times at most.
constexpr int kLockAttempts = 5;

}  // namespace

QString LockFile::pathFor(const QString& dataFile) { return dataFile + QStringLiteral(".lock"); }

LockFile& LockFile::operator=(LockFile&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
        path_ = std::move(other.path_);
        why_ = std::move(other.why_);
    }
    return *this;
}

LockFile::Outcome LockFile::acquire(const QString& dataFile, Mode mode) {
    release();
    why_.clear();
    const QString lockPath = pathFor(dataFile);
    const QByteArray path = QFile::encodeName(lockPath);
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        int error = 0;
        const int fd = openLockFile(path, QFile::encodeName(dataFile), error);
        const bool writable = fd >= 0 && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
        if (fd < 0 || (mode == Mode::Exclusive && !writable)) {
            if (fd >= 0) ::close(fd);
            why_ = QStringLiteral("No se puede escribir el archivo de bloqueo '%1': %2.")
                       .arg(lockPath, QString::fromLocal8Bit(std::strerror(error)));
            return Outcome::Unavailable;
        }

        struct flock lock = firstByte(mode == Mode::Shared ? F_RDLCK : F_WRLCK);
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            error = errno;
            // A holder removing the file as it closed is no holder.
            const bool removed = !namesFile(fd, path);
            ::close(fd);
            if ((error == EAGAIN || error == EACCES) && removed) continue;
            if (error == EAGAIN || error == EACCES) return Outcome::InUse;
            // A file system that keeps no locks cannot tell who has the file open.
            why_ = QStringLiteral("No se puede bloquear el archivo de bloqueo '%1': %2.")
                       .arg(lockPath, QString::fromLocal8Bit(std::strerror(error)));
            return Outcome::Unavailable;
        }
        // Locked, but on the file the path names now? One removed meanwhile
        // is seen by no one else.
        if (!namesFile(fd, path)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        path_ = path;
        return Outcome::Held;
    }
    why_ = QStringLiteral("El archivo de bloqueo '%1' se ha borrado una y otra vez mientras se bloqueaba.").arg(lockPath);
    return Outcome::Unavailable;
}

void LockFile::release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    path_.clear();
}

bool LockFile::othersHold() const {
    if (fd_ < 0) return true;
    // A lock of our own description never conflicts with itself: whatever
    // keeps the first byte from being taken alone is someone else's.
    struct flock probe = firstByte(F_WRLCK);
    if (::fcntl(fd_, F_OFD_GETLK, &probe) != 0) return true;
    return probe.l_type != F_UNLCK;
}

void LockFile::releaseRemoving() {
    if (fd_ < 0) return;
    // Removed while held alone: whoever opened it meanwhile and locks it
    // afterwards finds it gone and makes a new one.
    struct flock alone = firstByte(F_WRLCK);
    if (::fcntl(fd_, F_OFD_SETLK, &alone) == 0 && namesFile(fd_, path_)) ::unlink(path_.constData());
    release();
}

}  // namespace orvalda
