// One document through the print engine, as every caller of the system sends
// it: the engine's properties in their fixed order, the program's connection
// string and the report key, the two selections, then the print.
#pragma once

#include <QString>

#include "data/context.h"

namespace orvalda {

// Prints the report definition `ClauInforme` over the rows the two
// selections leave ("" selects nothing away). The engine shows its own
// failure; the result says whether the document printed. Never throws.
bool ImprimeixInforme(Context& context, const QString& ClauInforme, const QString& Filtre1, const QString& Filtre2);

}  // namespace orvalda
