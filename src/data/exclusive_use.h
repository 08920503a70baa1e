// Whether the data file can be had for exclusive use: no other connection,
// of this station or another, has it open.
#pragma once

#include <QString>

#include "data/context.h"
#include "data/lock_file.h"

namespace orvalda {

// True when the file can be opened alone; else shows "Si us plau, revisi
// l'estat de les connexions" and gives False.
bool ComprovaUsExclusiu(Context& context, const QString& connectionString);

// The same, and on True the file stays held alone in `sole` (its lock file
// taken exclusively) until `sole` is released: no connection, of this
// station or another, can open it meanwhile. A journal left by a station
// that stopped mid-write has been played back by then.
bool ComprovaUsExclusiu(Context& context, const QString& connectionString, LockFile& sole);

}  // namespace orvalda
