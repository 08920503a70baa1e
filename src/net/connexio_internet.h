// Whether this computer is on line, for the update, remote-support and mail windows.
// There is no dial-up here: the system's network information is read, and a
// computer whose system gives none (no backend loads) counts as on line, so
// the fetch itself then tells whether the server answers.
#pragma once

namespace orvalda {

bool ConnexioInternet();

}  // namespace orvalda
