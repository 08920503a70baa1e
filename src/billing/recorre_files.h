// Stepping a prepared statement through its rows in billing's batch work:
// the statement is always left reset, however the walk ends, so it holds no
// read lock between two calls and can be bound again for the next member.
#pragma once

#include <functional>
#include <vector>

#include "data/statement.h"

namespace orvalda {

// Binds the values, calls `fila` for each row (a write statement has none),
// and resets the statement. `fila` returns false to stop early. Throws the
// engine's Error.
void RecorreFiles(Statement& sentencia, const std::vector<Value>& valors,
                  const std::function<bool(const Statement&)>& fila = {});

}  // namespace orvalda
