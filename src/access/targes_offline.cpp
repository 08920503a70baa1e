/*
 * Turns the offline settings and member cards of a turnstile into the fixed-width hexadecimal text
 * it is programmed with.
 */
#include "access/targes_offline.h"

namespace orvalda {

QString ConfiguracioOffline(bool proximitat, bool targes) {
    return QString(proximitat ? QStringLiteral("C8") : QStringLiteral("00")) +
           (targes ? QStringLiteral("91") : QStringLiteral("00")) + QStringLiteral("0A006300");
}

std::optional<std::uint64_t> NumeroTarjaOffline(const QString& Tarja) {
    const QString text = Tarja.trimmed();
    // 2^40 has 13 digits; leading zeros are allowed, as the codes carry them.
    if (text.isEmpty()) return std::nullopt;
    std::uint64_t numero = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        numero = numero * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
        // Testing after each digit keeps the product far from 64-bit overflow, however long the
        // text. 1099511627775 is accepted and 1099511627776 is not.
        if (numero >= kLimitNumeroTarja) return std::nullopt;
    }
    return numero;
}

// Position 5 and card 255 give "0500000000FF". The masks hold the fields to 2 and 10 digits, so
// the length stays 12.
QString RegistreTarja(int posicio, std::uint64_t numero) {
    return QStringLiteral("%1%2")
        .arg(posicio & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(numero & (kLimitNumeroTarja - 1), 10, 16, QLatin1Char('0'))
        .toUpper();
}

}  // namespace orvalda
