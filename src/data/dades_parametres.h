// `DadesParametres`: the global settings record that start-up fills from the
// station settings and `Configuracio`, and the settings windows edit.
#pragma once

#include <QString>

namespace orvalda {

struct DadesParametres {
    // Station settings (per user on this workstation).
    QString CamiDades;         // data file path
    QString ContrasenyaDades;  // database password, as stored
    QString CamiAccess;        // external database program
};

}  // namespace orvalda
