#include "platform/replacing_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_errors.h"
#include "platform/replaced_file_mode.h"

namespace orvalda {
namespace {

const QString kTempPrefix = QStringLiteral(".orvalda-");
const QString kTempSuffix = QStringLiteral(".tmp");

void syncFolder(const QString& folder) {
    // Makes the rename itself durable; a folder that refuses is no failure of ours.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A lock on the whole file, held by the open file description (so closing
// another descriptor of the same file in this process does not drop it).
bool lockWhole(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool isTempName(const QString& name) {
    return name.startsWith(kTempPrefix) && name.endsWith(kTempSuffix) &&
           name.size() > kTempPrefix.size() + kTempSuffix.size();
}

}  // namespace

ReplacingFile::ReplacingFile(const QString& target, unsigned newFileMode)
    : target_(target), newFileMode_(newFileMode) {
    const QFileInfo info(target);
    if (info.isDir()) throw file_errors::notAFile(target);
    const QString folder = info.path();
    // Mode 0666 under the umask, like any newly created file; a file that
    // replaces another takes that one's mode when committed.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = kTempPrefix +
                             QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')) +
                             kTempSuffix;
        tempPath_ = QFile::encodeName(folder + QLatin1Char('/') + name);
        fd_ = ::open(tempPath_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
        if (fd_ >= 0) {
            // Held until the file is renamed or removed. Where the file system
            // has no locks, nothing tells the file from an abandoned one and
            // RemoveAbandonedTempFiles leaves it alone.
            lockWhole(fd_, F_WRLCK);
            return;
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    tempPath_.clear();
    throw file_errors::fromErrno(error, QStringLiteral("crear"), target);
}

ReplacingFile::~ReplacingFile() { discard(); }

QString ReplacingFile::tempPath() const { return QFile::decodeName(tempPath_); }

void ReplacingFile::write(const char* bytes, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            discard();
            throw file_errors::fromErrno(error, QStringLiteral("escriure"), target_);
        }
        bytes += n;
        size -= n;
    }
}

void ReplacingFile::writeAt(qint64 offset, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done),
                                   static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            discard();
            throw file_errors::fromErrno(error, QStringLiteral("escriure"), target_);
        }
        done += n;
    }
}

void ReplacingFile::flush() {
    if (::fsync(fd_) == 0) return;
    const int error = errno;
    discard();
    throw file_errors::fromErrno(error, QStringLiteral("escriure"), target_);
}

void ReplacingFile::commit() {
    // The new file takes the mode (and group) of the one it replaces, but a
    // file made narrower on purpose (a secret) stays as narrow.
    int error = KeepModeOfReplaced(target_, fd_, newFileMode_);
    if (error == 0 && ::fsync(fd_) != 0) error = errno;
    // Renamed while still open, so its lock covers it up to the rename.
    if (error == 0 && ::rename(tempPath_.constData(), QFile::encodeName(target_).constData()) != 0) error = errno;
    if (error != 0) {
        discard();
        throw file_errors::fromErrno(error, QStringLiteral("escriure"), target_);
    }
    tempPath_.clear();
    // The bytes are on the disk already: closing can lose nothing.
    ::close(fd_);
    fd_ = -1;
    syncFolder(QFileInfo(target_).path());
}

void ReplacingFile::discard() {
    // Removed before it is closed, so no one finds it unlocked.
    if (!tempPath_.isEmpty()) ::unlink(tempPath_.constData());
    tempPath_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

QStringList RemoveAbandonedTempFiles(const QString& folder, const QStringList& keep) {
    QStringList removed;
    if (folder.isEmpty()) return removed;
    QStringList kept;
    for (const QString& path : keep) kept << QFileInfo(path).absoluteFilePath();
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!isTempName(file.fileName()) || file.isSymLink()) continue;
        const QString path = file.absoluteFilePath();
        if (kept.contains(path)) continue;
        const QByteArray encoded = QFile::encodeName(path);
        // A read lock is refused while a writer holds its write lock; one that
        // is granted shows that no run is writing the file. A file that cannot
        // go now (busy, not ours to remove) waits for a later clearing.
        const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            if (errno != ENOENT)
                qWarning("leftover temporary file %s not opened: %s", encoded.constData(), std::strerror(errno));
            continue;
        }
        if (lockWhole(fd, F_RDLCK)) {
            if (::unlink(encoded.constData()) == 0)
                removed << path;
            else if (errno != ENOENT)
                qWarning("leftover temporary file %s not removed: %s", encoded.constData(), std::strerror(errno));
        }
        ::close(fd);
    }
    return removed;
}

}  // namespace orvalda
