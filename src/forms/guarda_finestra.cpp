/*
 * Wraps the slot guard with a rollback for window work on the shared connection.
 */
#include "forms/guarda_finestra.h"

#include "platform/slot_guard.h"

namespace orvalda {

bool GuardaFinestra(Context& context, const std::function<void()>& work, const std::function<void()>& restore) {
    Connection& connexio = context.Connexio;
    // Read before the work starts; afterwards the caller's transaction could not be told from the
    // work's own.
    const bool jaHiHavia = connexio.inTransaction();
    return runGuarded(context.dialogs, work, restore, [&] {
        if (!jaHiHavia && connexio.inTransaction()) connexio.rollback();
    });
}

}  // namespace orvalda
