/*
 * Each function builds an Error from a fixed number and a Catalan text, with the offending path or
 * name filled in where there is one, and returns it; throwing it is left to the caller.
 */
#include "archive/archive_errors.h"

namespace orvalda::archive_errors {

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
