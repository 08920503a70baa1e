/*
 * Stores the master card code in its one-way form and checks card readings against it, whether the
 * stored value is in that form or still in clear.
 */
#include "access/tarja_directe.h"

#include <QStringList>

#include "platform/password_storage.h"

namespace orvalda {

QString ResumTarjaDirecte(const QString& codi) { return ResumContrasenya(codi, kIteracionsTarjaDirecte); }

// The form is recognised by its shape alone: three non-empty fields parted by colons, the first of
// digits only, as in "5000:x:y".
bool TarjaDirecteResumida(const QString& desada) {
    const QStringList fields = desada.trimmed().split(QLatin1Char(':'));
    if (fields.size() != 3 || fields[0].isEmpty() || fields[1].isEmpty() || fields[2].isEmpty()) return false;
    for (QChar c : fields[0])
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool ComprovaTarjaDirecte(const QString& lectura, const QString& desada) {
    if (desada.trimmed().isEmpty() || lectura.trimmed().isEmpty()) return false;
    if (TarjaDirecteResumida(desada)) return ComprovaContrasenya(lectura, desada);
    return lectura == desada;
}

}  // namespace orvalda
