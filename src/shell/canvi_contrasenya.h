// Setting, changing or removing the data file's own password while the
// program runs. The file is rewritten with the new key first; only then is the
// new password stored for this station (`C2`) and put in `ContrasenyaDades`
// and `CadenaConnexio`, so a failure at any step leaves a file that opens
// with what the next start will read.
#pragma once

#include <QString>

#include "data/context.h"

namespace orvalda {

// Gives the data file of `CadenaConnexio` the password `nova` (no password
// when it is blank). The shared connection must be closed; it is not opened
// here. Throws Error; then the file, `C2`, `ContrasenyaDades` and
// `CadenaConnexio` are as they were.
void CanviaContrasenyaBaseDades(Context& context, const QString& nova);

}  // namespace orvalda
