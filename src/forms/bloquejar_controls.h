// Locking of a record window's data-entry controls by edit state. Text-like
// controls (text boxes, combo boxes) are locked, so the user can still select
// and copy their text; toggle-like ones (check boxes, option buttons, masked
// and date boxes) are disabled. Labels, buttons, grids and the rest are not
// touched.
#pragma once

class QWidget;

namespace orvalda {

enum class TipusControl { Text, Commutador, Altre };

// The kind of a control for the locking rules. A control inside another
// recognised control (the line edit of a combo box or spin box) is Altre:
// its owner is locked as a whole.
TipusControl TipusDeControl(const QWidget& control);

// Locks (read-only, no change of choice) or unlocks one text-like control.
void BloquejaControl(QWidget& control, bool bloquejat);
bool ControlBloquejat(const QWidget& control);

// Visits every control of the window. Browsing (3) and locked (4) lock the
// text-like controls and disable the toggle-like ones; adding, modifying and
// any other value unlock and enable them.
void BloquejarControls(QWidget& formulari, short estat);

}  // namespace orvalda
