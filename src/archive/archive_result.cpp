/*
 * Maps a result code to a fixed Catalan sentence, and builds the failure message around that
 * sentence from the same code.
 */
#include "archive/archive_result.h"

namespace orvalda::archive_result {

QString Descripcio(int result) {
    switch (result) {
    case Ok: return QStringLiteral("Operació correcta.");
    case StreamError: return QStringLiteral("El nivell de compressió o els paràmetres no són vàlids.");
    case DataError: return QStringLiteral("L'arxiu està malmès o no és un arxiu comprimit vàlid.");
    case MemError: return QStringLiteral("No hi ha prou memòria.");
    case BufError: return QStringLiteral("L'arxiu conté més dades de les que indica la seva capçalera.");
    case EmptyFile: return QStringLiteral("L'arxiu és de 0 bytes.");
    // Also reached by zlib codes with no case above, such as -1 or -6.
    default: return QStringLiteral("Error desconegut.");
    }
}

QString MissatgeFallada(const QString& accio, int result) {
    // Each arg fills the lowest marker left, so the order matters: "comprimir" and -4 begin "No
    // s'ha pogut comprimir l'arxiu (codi -4)."
    return QStringLiteral("No s'ha pogut %1 l'arxiu (codi %2). %3").arg(accio).arg(result).arg(Descripcio(result));
}

}  // namespace orvalda::archive_result
