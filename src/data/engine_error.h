// The engine's failures as the system's errors: the SQLite extended result
// code is the number, the engine's message the description.
#pragma once

#include "platform/error.h"

struct sqlite3;

namespace orvalda {

Error engineError(sqlite3* db, int resultCode);

}  // namespace orvalda
