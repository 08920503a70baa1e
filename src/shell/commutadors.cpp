/*
 * Turns the argument list into three independent flags: an unknown argument is ignored, a repeated
 * one changes nothing, and an empty list leaves all false.
 */
#include "shell/commutadors.h"

namespace orvalda {

Commutadors LlegeixCommutadors(const QStringList& arguments) {
    Commutadors found;
    for (const QString& argument : arguments) {
        const QString word = argument.trimmed();
        if (word == QStringLiteral("/cs")) found.copiaSeguretat = true;
        else if (word == QStringLiteral("/r")) found.reparar = true;
        else if (word == QStringLiteral("/t")) found.torns = true;
    }
    return found;
}

}  // namespace orvalda
