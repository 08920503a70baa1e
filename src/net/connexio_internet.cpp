#include "net/connexio_internet.h"

#include <QNetworkInformation>

namespace orvalda {

bool ConnexioInternet() {
    static const bool carregat = QNetworkInformation::loadDefaultBackend();
    const QNetworkInformation* informacio = carregat ? QNetworkInformation::instance() : nullptr;
    // Only a system that says it is disconnected is off line: "local" or
    // "site" reachability still reaches an update server on the local network.
    return !informacio || informacio->reachability() != QNetworkInformation::Reachability::Disconnected;
}

}  // namespace orvalda
