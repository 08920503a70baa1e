#include "platform/replaced_file_mode.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvalda {

int KeepModeOfReplaced(const QString& replaced, int replacementFd, unsigned allowed) {
    struct stat old {};
    if (::stat(QFile::encodeName(replaced).constData(), &old) != 0) return errno == ENOENT ? 0 : errno;
    struct stat now {};
    if (::fstat(replacementFd, &now) != 0) return errno;
    // The owner first (only the superuser may give a file away), else the
    // group alone (the owner may give it a group he belongs to).
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(replacementFd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid &&
        ::fchown(replacementFd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither is allowed: the mode below still holds for the others.
    }
    // Set after the owner: changing the owner may clear some bits.
    if (::fchmod(replacementFd, old.st_mode & 0777 & allowed) != 0) return errno;
    return 0;
}

int KeepModeOfReplaced(const QString& replaced, const QString& replacement) {
    const int fd = ::open(QFile::encodeName(replacement).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = KeepModeOfReplaced(replaced, fd);
    ::close(fd);
    return result;
}

}  // namespace orvalda
