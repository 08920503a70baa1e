// The bodies of a report layout (items of kind 7): a body's number, typed by
// the user and stored as text in its `NomCamp`, ties to it the items whose
// `NumCos` is that number, the relations whose `NumCos2` (and, for the bodies
// nested in it, `NumCos1`) is that number and the filters whose `NumCos` is
// that number. The item editor, the general definition editor and the layout
// view number, check and delete bodies through these.
#pragma once

#include <QString>
#include <optional>

namespace orvalda {

class Connection;

// The number a body's box or `NomCamp` holds: a whole number from 1 to the
// largest `NumCos` (32767), written with digits only, blanks around allowed.
// Nothing for anything else ("0", "-1", "1,5", "", "3a"): such a body holds
// nothing, and deleting it must never reach the page's items (`NumCos` 0).
std::optional<int> NumeroCos(const QString& text);

// The number a new body of the report is offered: one above the highest
// number its bodies use, 1 when it has none.
int SeguentNumeroCos(Connection& connexio, const QString& clau);

// Whether a body of the report other than the item (`numCos`, `numLinia`)
// uses the number: two bodies with one number would share their items.
bool NumeroCosEnUs(Connection& connexio, const QString& clau, int numero, int numCos, int numLinia);

// Deletes one item of the report. A body goes with everything it holds: its
// items, relations and filters, and the bodies nested in it with theirs. A
// number that another body of the report still uses is left to that body.
// All in one transaction: on failure nothing is deleted and the error
// reaches the caller.
void EsborraItemInforme(Connection& connexio, const QString& clau, int numCos, int numLinia);

}  // namespace orvalda
