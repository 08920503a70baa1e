// Addresses that reach the program from outside (the update server's lists,
// the stored news address) before they are fetched or handed to the desktop:
// only web pages pass, never a local file or another program's scheme.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace orvalda {

// The address as a URL when it is a well-formed http or https address with a
// host; nothing otherwise (an empty text included). Blanks around it are ignored.
std::optional<QUrl> AdrecaWeb(const QString& text);

}  // namespace orvalda
