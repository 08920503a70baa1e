// The services of the later subsystems as this program has them: each
// subsystem adds its windows and start-up steps here as it lands.
#pragma once

#include "shell/serveis.h"

namespace orvalda {

Serveis ServeisDelPrograma();

}  // namespace orvalda
