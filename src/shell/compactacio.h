// Compacting and repairing the data file: the file is rewritten whole with
// the same password (data/rewrite_data_file.h), so on any failure it is left
// exactly as it was and the error says why.
#pragma once

#include <QString>

#include "data/context.h"

namespace orvalda {

// Rewrites the data file while holding it alone (its lock file taken
// exclusively for the whole operation). Throws Error: 0x80004005 when another
// connection has the file open or a file cannot be written, 0x80040E4D when
// the password does not open it, the engine's error otherwise.
void CompactaBaseDades(const QString& dataFile, const QString& password);

// The repair as the user starts it (start-up switch "/r", the main window's
// command): hourglass, compaction of the file named by the connection
// string, then "Base de Datos reparada y compactada"; a failure is shown
// with its number and description. True when the file was compacted.
bool ReparaICompacta(Context& context, const QString& connectionString);

}  // namespace orvalda
