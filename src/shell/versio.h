// The program's own version, as start-up stores it in `VersioOrvalda` and the
// login window shows it. Test builds may set another major.minor.
#pragma once

#include <QString>

namespace orvalda {

// "major.minor", for example "3.3": the version text the data is marked with.
QString VersioPrograma();
// "major.minor.revision", for the login window's "Versió " label.
QString VersioCompleta();

}  // namespace orvalda
