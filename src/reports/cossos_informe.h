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
// number its bodies use or its items, relations and filters are filed under,
// 1 when there is none.
int SeguentNumeroCos(Connection& connexio, const QString& clau);

enum class UsNumeroCos {
    Lliure,    // no other body has it, nothing else is filed under it
    AltreCos,  // another body of the report has it
    Restes,    // items, relations or filters are filed under it with no body
};

// How the number stands for the body (`numCos`, `numLinia`) of the report
// that would take it (-1 for a body not stored yet). Two bodies with one
// number would share their items, and a body given a number that rows left
// behind are filed under would take them over: both are refused. A body
// keeping the number it has is free to.
UsNumeroCos UsDelNumeroCos(Connection& connexio, const QString& clau, int numero, int numCos, int numLinia);

// Moves what body `antic` of the report holds to `nou`, which must be free:
// its items (a nested body among them keeps its own number and its own
// items, but its relations follow its parent's new number), the relations
// that name it on either side and its filters. Runs in the caller's
// transaction, after the body's own row took the new number; when another
// body still has the old number, what is filed under it stays with that one.
void MouCos(Connection& connexio, const QString& clau, int antic, int nou);

// Deletes one item of the report. A body goes with everything it holds: its
// items, relations and filters, and the bodies nested in it with theirs. A
// number that another body of the report still uses is left to that body.
// All in one transaction: on failure nothing is deleted and the error
// reaches the caller.
void EsborraItemInforme(Connection& connexio, const QString& clau, int numCos, int numLinia);

}  // namespace orvalda
