/*
 * Trims and strictly parses the text, then checks scheme and host; a relative address has an empty
 * scheme, so it yields nothing.
 */
#include "platform/adreca_web.h"

namespace orvalda {

std::optional<QUrl> AdrecaWeb(const QString& text) {
    const QString address = text.trimmed();
    if (address.isEmpty()) return std::nullopt;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        url.host().isEmpty())
        return std::nullopt;
    return url;
}

}  // namespace orvalda
