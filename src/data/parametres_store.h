// The parameter store: table `Configuracio`, named text values shared by all
// workstations.
#pragma once

#include <QString>

#include "data/context.h"
#include "data/value.h"

namespace orvalda {

// The stored value, as stored (not trimmed); "" for a stored Null; the default
// when there is no row or the table cannot be read. Never throws.
Value LlegirParametre(Context& context, const QString& name, const Value& defaultValue);

// Stores the value under the name, adding the row when it is missing. An empty
// value is stored as one blank; a value longer than the column is cut to fit.
// A failed save is shown to the user and leaves the stored value as it was;
// the result says whether the value was stored. A query that cannot be
// opened throws.
bool GravarParametre(Context& context, const QString& name, const Value& value);

}  // namespace orvalda
