#include "platform/computer_name.h"

#include <unistd.h>

#include <climits>

namespace orvalda {
namespace {
// Names are cut at 31 characters: rows stored per computer (printer choices,
// pending remittances) hold names cut there and must go on matching.
constexpr int kMaxNameLength = 31;
}  // namespace

QString NomOrdinadorDe(const QByteArray& hostName) {
    QByteArray name = hostName;
    const qsizetype dot = name.indexOf('.');
    if (dot >= 0) name.truncate(dot);
    // QByteArray raises only a-z: host names are ASCII, and the name must key
    // the rows the same on every station whatever its language.
    return QString::fromLatin1(name.left(kMaxNameLength).toUpper());
}

QString NomOrdinador() {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return QString();
    return NomOrdinadorDe(QByteArray(buffer));
}

}  // namespace orvalda
