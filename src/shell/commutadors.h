// The switches of Orvalda's command line: "/cs" shows the backup window first,
// "/r" compacts and repairs the data file, "/t" opens the offline-turnstile
// window instead of the main window.
#pragma once

#include <QStringList>

namespace orvalda {

struct Commutadors {
    bool copiaSeguretat = false;  // "/cs"
    bool reparar = false;         // "/r"
    bool torns = false;           // "/t"
};

// The switches among the program's arguments (the program's own name left
// out). A switch counts only as a whole argument, written exactly: on this
// system every path holds "/", and "/root" or "/tmp" must not compact the
// data file or open the offline window. Capitals are not recognised.
Commutadors LlegeixCommutadors(const QStringList& arguments);

}  // namespace orvalda
