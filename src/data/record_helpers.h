// Save, add and delete of a record window's current row, with the dialogue
// that goes with each: a delete is confirmed, a failed save or delete is shown
// and undone, a failed add is offered again.
#pragma once

#include <QString>
#include <functional>

#include "data/context.h"
#include "data/recordset.h"

namespace orvalda {

// What keeps a row from being deleted, as the user is told it; "" when
// nothing does. It runs inside the delete's write-locked transaction, so what
// it reads cannot change before the row goes; it must not wait for the user.
using MotiuNoEsborrar = std::function<QString()>;

// Asks "Està segur de voler esborrar aquest registre?"; True when the row went.
bool EsborrarRegistre(Context& context, Recordset& recordset, const MotiuNoEsborrar& motiuNoEsborrar = {});
// Deletes the current row, in one write-locked transaction with the check;
// a refusal (the check's once the transaction has ended, or the engine's) is
// shown with the critical icon and False returned.
bool EliminarRegistre(Context& context, Recordset& recordset, const MotiuNoEsborrar& motiuNoEsborrar = {});
// Saves the pending edit; a refusal shows its number and description (with
// the critical icon, as every error) and cancels the edit, so the row keeps its stored values. A row changed by
// another station since it was read (error_numbers::kRowChangedElsewhere)
// is the exception: the edit stays pending for the window to read the row
// again and save or cancel. `numeroError`, when given, receives the
// refusal's number (0 after a save).
bool GravarRegistre(Context& context, Recordset& recordset, long* numeroError = nullptr);
// Begins a new row, offering a failed add again. Returns whether a new row
// was begun: False when the user gave up, and the caller must then write
// nothing (the recordset is still on the row it was on).
[[nodiscard]] bool AfegirRegistre(Context& context, Recordset& recordset);
// Clears the pending error state. Errors here travel as exceptions, so there
// is none to clear; kept so callers read as the system describes them.
inline void NetejaError(Context&) {}

}  // namespace orvalda
