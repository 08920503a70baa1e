// The slot guard for the windows that work on the shared connection: a
// transaction that the failed work left open is rolled back before the
// failure is shown, so no message waits for the user while this station holds
// the data file's write lock and every other station's save waits behind it.
#pragma once

#include <functional>

#include "data/context.h"

namespace orvalda {

// Runs `work` through the slot guard (platform/slot_guard.h); `restore` puts
// the window back in a consistent state after a failure. A transaction open
// before `work` began belongs to another caller and is left alone. Returns
// whether `work` ran to its end. Never throws.
bool GuardaFinestra(Context& context, const std::function<void()>& work, const std::function<void()>& restore = {});

}  // namespace orvalda
