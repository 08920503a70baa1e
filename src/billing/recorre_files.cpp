/*
 * Binds and steps a statement to its end or an early stop, resetting it on both the normal and the
 * throwing path.
 */
#include "billing/recorre_files.h"

namespace orvalda {

void RecorreFiles(Statement& sentencia, const std::vector<Value>& valors,
                  const std::function<bool(const Statement&)>& fila) {
    sentencia.bindAll(valors);
    try {
        while (sentencia.step())
            if (fila && !fila(sentencia)) break;
    } catch (...) {
        sentencia.reset();
        throw;
    }
    sentencia.reset();
}

}  // namespace orvalda
