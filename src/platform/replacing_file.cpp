#include "platform/replacing_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_errors.h"
#include "platform/replaced_file_mode.h"

namespace orvalda {
namespace {

void syncFolder(const QString& folder) {
    // Makes the rename itself durable; a folder that refuses is no failure of ours.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A free hidden name in folder for a file of ours.
QByteArray freeName(const QString& folder, const char* suffix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".orvalda-%1%2")
                                 .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                                 .arg(QLatin1String(suffix));
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        struct stat info;
        if (::lstat(path.constData(), &info) != 0 && errno == ENOENT) return path;
    }
    return {};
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
        const QString name = QStringLiteral(".orvalda-%1.tmp")
                                 .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        tempPath_ = QFile::encodeName(folder + QLatin1Char('/') + name);
        fd_ = ::open(tempPath_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
        if (fd_ >= 0) return;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    tempPath_.clear();
    throw file_errors::fromErrno(error, QStringLiteral("crear"), target);
}

ReplacingFile::~ReplacingFile() {
    if (revocable_) revoke();
    discard();
}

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

void ReplacingFile::commit() {
    // The new file takes the mode (and group) of the one it replaces, but a
    // file made narrower on purpose (a secret) stays as narrow.
    int error = KeepModeOfReplaced(target_, fd_, newFileMode_);
    if (error == 0 && ::fsync(fd_) != 0) error = errno;
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    if (error == 0 && ::rename(tempPath_.constData(), QFile::encodeName(target_).constData()) != 0) error = errno;
    if (error != 0) {
        discard();
        throw file_errors::fromErrno(error, QStringLiteral("escriure"), target_);
    }
    tempPath_.clear();
    syncFolder(QFileInfo(target_).path());
}

void ReplacingFile::commitRevocably() {
    const QString folder = QFileInfo(target_).path();
    const QByteArray target = QFile::encodeName(target_);
    struct stat info;
    if (::lstat(target.constData(), &info) == 0) {
        // A second name for the file being replaced; where the folder's file
        // system has no hard links the file itself moves aside for a moment.
        keptPath_ = freeName(folder, ".kept");
        int error = keptPath_.isEmpty() ? EEXIST : 0;
        if (error == 0 && ::link(target.constData(), keptPath_.constData()) != 0) {
            if (::rename(target.constData(), keptPath_.constData()) != 0) error = errno;
        }
        if (error != 0) {
            keptPath_.clear();
            discard();
            throw file_errors::fromErrno(error, QStringLiteral("escriure"), target_);
        }
    }
    try {
        commit();
    } catch (...) {
        // commit() failed before or at the rename: the target is what it was,
        // or (when it was moved aside) it comes back.
        struct stat now;
        if (::lstat(target.constData(), &now) != 0 && !keptPath_.isEmpty())
            ::rename(keptPath_.constData(), target.constData());
        else if (!keptPath_.isEmpty())
            ::unlink(keptPath_.constData());
        keptPath_.clear();
        throw;
    }
    revocable_ = true;
}

void ReplacingFile::confirm() {
    if (!revocable_) return;
    if (!keptPath_.isEmpty()) ::unlink(keptPath_.constData());
    keptPath_.clear();
    revocable_ = false;
}

bool ReplacingFile::revoke() {
    if (!revocable_) return true;
    revocable_ = false;
    const QByteArray target = QFile::encodeName(target_);
    bool back = true;
    if (keptPath_.isEmpty()) {
        back = ::unlink(target.constData()) == 0 || errno == ENOENT;
    } else {
        back = ::rename(keptPath_.constData(), target.constData()) == 0;
    }
    keptPath_.clear();
    syncFolder(QFileInfo(target_).path());
    return back;
}

void ReplacingFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.isEmpty()) ::unlink(tempPath_.constData());
    tempPath_.clear();
}

}  // namespace orvalda
