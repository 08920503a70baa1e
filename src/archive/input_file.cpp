/*
 * Opens a path through a POSIX descriptor and serves sequential and positioned reads from one
 * loop, which gathers partial reads until the request is filled or the file ends.
 */
#include "archive/input_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/archive_errors.h"

namespace orvalda {

InputFile::InputFile(const QString& path) : path_(path) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno == ENOENT) throw archive_errors::fileNotFound(path);
        throw archive_errors::fromErrno(errno, QStringLiteral("llegir"), path);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        // Saved first because close() may change errno; the explicit close is needed since a
        // throwing constructor never runs the destructor.
        const int error = errno;
        close();
        throw archive_errors::fromErrno(error, QStringLiteral("llegir"), path);
    }
    // Opening a folder with O_RDONLY succeeds, so it has to be caught here.
    if (S_ISDIR(st.st_mode)) {
        close();
        throw archive_errors::notAFile(path);
    }
    size_ = st.st_size;
}

void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

qint64 InputFile::read(char* buffer, qint64 max) { return readFrom(-1, buffer, max); }

// Clamped because a negative offset would select the sequential read.
qint64 InputFile::readAt(qint64 offset, char* buffer, qint64 max) { return readFrom(std::max<qint64>(offset, 0), buffer, max); }

qint64 InputFile::readFrom(qint64 offset, char* buffer, qint64 max) {
    qint64 total = 0;
    while (total < max) {
        const size_t count = static_cast<size_t>(max - total);
        // If max is 10 and 4 bytes arrive, the next pass asks for 6 at buffer + 4.
        const ssize_t n = offset < 0 ? ::read(fd_, buffer + total, count)
                                     : ::pread(fd_, buffer + total, count, static_cast<off_t>(offset + total));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw archive_errors::fromErrno(errno, QStringLiteral("llegir"), path_);
        if (n == 0) break;
        total += n;
    }
    return total;
}

}  // namespace orvalda
