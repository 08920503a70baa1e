#include "platform/file_errors.h"

#include <cerrno>
#include <cstring>

namespace orvalda::file_errors {

Error fileNotFound(const QString& path) {
    return Error(kFileNotFound, QStringLiteral("No s'ha trobat el fitxer %1").arg(path));
}

Error notAFile(const QString& path) {
    return Error(kPathFileAccess, QStringLiteral("%1 és una carpeta, no un fitxer").arg(path));
}

Error fromErrno(int error, const QString& what, const QString& path) {
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    long number = kPathFileAccess;
    if (error == ENOENT) number = kPathNotFound;
    if (error == ENOSPC || error == EDQUOT) number = kDiskFull;
    return Error(number, QStringLiteral("No s'ha pogut %1 el fitxer %2: %3").arg(what, path, reason));
}

}  // namespace orvalda::file_errors
