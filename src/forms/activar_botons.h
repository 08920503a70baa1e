// The standard record toolbar's buttons switched on and off by edit state and
// access letter, and the editing buttons of the list and report-definition
// windows shown or hidden by access letter. Buttons are found by name on the
// window, as actions or as widgets; a window without one of them is fine.
#pragma once

#include <QString>
#include <array>

class QWidget;

namespace orvalda {

// The standard toolbar's buttons, in the order their states are set.
inline constexpr std::array<const char*, 11> kBotonsBarra = {
    "Primero", "Previo", "Siguiente", "Ultimo", "Llista", "Cercar",
    "Salida", "Borrar", "Altas", "Modificaciones", "Aceptar"};

// The editing buttons of the windows without a browse/edit cycle.
inline constexpr std::array<const char*, 6> kBotonsEdicio = {"Aceptar", "Cancelar", "Altas",
                                                             "Borrar",  "Altas2",   "Borrar2"};

// Enables and disables the eleven standard buttons. Only browsing (3) looks at
// the letter; locked (4) leaves `Salida` alone on; any other state is taken as
// adding or modifying (`Salida` and `Aceptar` on).
void ActivarBotons(QWidget& formulari, short estat, const QString& acces);

// Shows the editing buttons to a user with "E", hides all but `Cancelar` from
// anyone else, then locks the window's controls unless the letter is "E".
void MostrarBotonsEdicio(QWidget& formulari, const QString& acces);

// Whether the named button exists and is enabled / visible (actions count as
// visible when they are not hidden themselves). For windows and tests.
bool BotoActiu(const QWidget& formulari, const QString& nom);
bool BotoVisible(const QWidget& formulari, const QString& nom);

}  // namespace orvalda
