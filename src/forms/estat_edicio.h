// The edit state `Estat` of a record window and the access letter that goes
// with the window's area.
#pragma once

#include <QString>

namespace orvalda {

// Values of `Estat`, as every record window keeps it.
namespace estat {
constexpr short Afegint = 1;     // a new row has been started and is being filled in
constexpr short Modificant = 2;  // the current row is being edited
constexpr short Navegant = 3;    // the row is shown read-only; navigation is possible
constexpr short Bloquejat = 4;   // nothing but leaving the window is possible
}  // namespace estat

// The letter of the rights string at a 1-based position: "D", "L", "E", or
// whatever stands there; "" past the end of the string.
inline QString LletraAcces(const QString& accessos, int posicio) {
    return posicio >= 1 ? accessos.mid(posicio - 1, 1) : QString();
}

// Write access is the letter "E" exactly; "e" and "" are not.
inline bool TeEscriptura(const QString& acces) { return acces == QLatin1String("E"); }

}  // namespace orvalda
