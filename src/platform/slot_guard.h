// No exception may leave a Qt slot: Qt cannot carry one through its event
// loop, and one that reaches it ends the program (a database error in a
// button would close every window of the station). Each window runs the work
// of its slots through this one guard. A failure is shown as the system shows
// an unexpected error, its number, a blank and its description, and the
// window's own restore then puts it back in a consistent state.
#pragma once

#include <functional>

namespace orvalda {

class DialogPort;
class Error;

// Shows a failure as the system shows every error: its number, a blank and
// its description, with the critical icon and an OK button.
void showError(DialogPort& dialogs, const Error& error);

// Runs `work`. When it throws: `settle` runs first (it ends what must not stay
// open while a message waits for the user), then the failure is shown, then
// `restore` runs. A failure of `settle` or `restore` is shown as well, unless
// it says the same as the one just shown (a file still locked, say). Returns
// whether `work` ran to its end. Never throws.
bool runGuarded(DialogPort& dialogs, const std::function<void()>& work, const std::function<void()>& restore = {},
                const std::function<void()>& settle = {});

}  // namespace orvalda
