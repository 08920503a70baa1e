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

// The same read for a caller that must tell "no row" from "could not read":
// throws Error when the table cannot be read (a held or damaged file).
Value LlegeixParametre(Connection& connection, const QString& name, const Value& defaultValue);

// Stores the value under the name, adding the row when it is missing, in one
// write-locked transaction of its own (or the caller's). An empty value is
// stored as one blank; a value longer than the column is cut to fit. Throws
// Error, the stored value left as it was.
void DesaParametre(Connection& connection, const QString& name, const Value& value);

// DesaParametre, with any failure (opening the query included, so none can
// escape a window's slot) shown to the user as number and description; the
// result says whether the value was stored.
bool GravarParametre(Context& context, const QString& name, const Value& value);

}  // namespace orvalda
