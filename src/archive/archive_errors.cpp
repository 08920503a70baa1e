#include "archive/archive_errors.h"

#include <cerrno>
#include <cstring>

namespace orvalda::archive_errors {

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

Error sourceTooLarge(const QString& path) {
    return Error(kOverflow, QStringLiteral("El fitxer %1 fa 2 GB o més: un arxiu comprimit no el pot contenir")
                                .arg(path));
}

Error nameTooLong(const QString& name) {
    return Error(kOverflow, QStringLiteral("El nom %1 és massa llarg per guardar-lo a l'arxiu comprimit").arg(name));
}

Error emptyArray() {
    return Error(kOutOfRange, QStringLiteral("Subíndex fora de l'interval: no hi ha cap byte per tractar"));
}

Error badStoredName(const QString& name) {
    return Error(kBadFileName,
                 QStringLiteral("L'arxiu comprimit conté un nom de fitxer no vàlid: \"%1\"").arg(name));
}

}  // namespace orvalda::archive_errors
