// The engine's failures as the system's errors: the SQLite extended result
// code is the number, the engine's message the description.
#pragma once

#include "platform/error.h"

struct sqlite3;

namespace orvalda {

Error engineError(sqlite3* db, int resultCode);

// Whether the failure is the data file staying locked by another station for
// the whole busy wait (the engine's "busy", with or without its extended
// part), as a counter or a batch run that gives up tells its user.
bool esFitxerOcupat(const Error& error);

}  // namespace orvalda
