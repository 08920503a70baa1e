/*
 * Joins the version macros into dotted text, the longer extending the shorter.
 */
#include "shell/versio.h"

namespace orvalda {

QString VersioPrograma() {
    return QStringLiteral("%1.%2").arg(ORVALDA_VERSION_MAJOR).arg(ORVALDA_VERSION_MINOR);
}

// "3.3" with revision 7 gives "3.3.7".
QString VersioCompleta() { return VersioPrograma() + QStringLiteral(".%1").arg(ORVALDA_VERSION_REVISION); }

}  // namespace orvalda
