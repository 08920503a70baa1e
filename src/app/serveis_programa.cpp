#include "app/serveis_programa.h"

#include <QDesktopServices>

namespace orvalda {

Serveis ServeisDelPrograma() {
    Serveis serveis;
    // The desktop's browser; frmMain hands it only http and https addresses.
    serveis.obreAdreca = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return serveis;
}

}  // namespace orvalda
