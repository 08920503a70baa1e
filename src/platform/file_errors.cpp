/*
 * Builds the Error objects and reason texts for failed file operations. The first two builders
 * serve failures the caller has found out for itself, while the other two start from an errno
 * value, which the caller must have saved before another call changes it.
 */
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

// Any errno without a number of its own keeps kPathFileAccess, so EACCES gives 75, ENOENT 76 and a
// used-up quota 61, like a full disk. The three texts go into one arg call because chained calls
// would replace a "%2" found inside a path.
Error fromErrno(int error, const QString& what, const QString& path) {
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    long number = kPathFileAccess;
    if (error == ENOENT) number = kPathNotFound;
    if (error == ENOSPC || error == EDQUOT) number = kDiskFull;
    return Error(number, QStringLiteral("No s'ha pogut %1 el fitxer %2: %3").arg(what, path, reason));
}

QString systemReason(int error) {
    QString reason;
    switch (error) {
        case ENOSPC: reason = QStringLiteral("el disc és ple"); break;
        case EDQUOT: reason = QStringLiteral("s'ha exhaurit l'espai de disc de l'usuari"); break;
        case EACCES:
        case EPERM: reason = QStringLiteral("no hi ha permís"); break;
        case EROFS: reason = QStringLiteral("el disc només es pot llegir"); break;
        case EIO: reason = QStringLiteral("el disc ha fallat en llegir o escriure"); break;
        case ENOENT: reason = QStringLiteral("no existeix"); break;
        case EISDIR: reason = QStringLiteral("és una carpeta"); break;
        case EEXIST: reason = QStringLiteral("ja existeix"); break;
        case EFBIG: reason = QStringLiteral("el fitxer és massa gran"); break;
        // An errno without a phrase still shows its number before the system's text.
        default: reason = QStringLiteral("error del sistema %1").arg(error); break;
    }
    return reason + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char(')');
}

}  // namespace orvalda::file_errors
