// Structure changes that the engine cannot make in place (altering or dropping
// a column, adding or dropping keys and constraints). Today: a dropped
// constraint that is one of the table's indexes is dropped as an index; the
// rest asks for a rebuild of the table, which the database upgrade brings.
#pragma once

#include "data/jet_translator.h"

namespace orvalda {

class Connection;

// The connection's default handler. Throws Error naming the construct when the
// change needs a table rebuild.
void applyTableChange(Connection& connection, const jet::TableChange& change);

}  // namespace orvalda
