// Whether the data file can be had for exclusive use: no other connection,
// of this station or another, has it open.
#pragma once

#include <QString>

#include "data/context.h"

namespace orvalda {

// True when the file can be opened alone; else shows "Si us plau, revisi
// l'estat de les connexions" and gives False.
bool ComprovaUsExclusiu(Context& context, const QString& connectionString);

}  // namespace orvalda
