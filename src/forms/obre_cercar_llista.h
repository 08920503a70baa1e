// What the record toolbar's `Cercar` opens: the find dialog over the window's
// recordset in the chosen field.
#pragma once

#include "forms/finestra_registre.h"

namespace orvalda {

// The find dialog, kept open between searches; the window shows each row found.
FinestraRegistre::ObreCercar ObreFrmCercar();

}  // namespace orvalda
