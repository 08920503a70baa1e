// The columns of a query that a user stored (a report's, a body's, a drop-down
// list's): learnt by preparing the query, never by running it. Stored queries
// come from other files too (import, upgrade), so the text must be one
// read-only SELECT; anything else is refused before a row is read or changed.
// The column lists of the report editors, their query checks, the source of a
// column (`IndexCampsTaula`), the filter editor's kind codes and the layout
// view's sample values all read what this gives.
#pragma once

#include <QString>
#include <vector>

#include "data/recordset.h"

namespace orvalda {

class Connection;

// Each column's name (as a recordset names it), base table and column ("" for
// an expression), declared type, ADO type and defined size; an expression
// without a declared type is ADO type 201. Throws Error when the text does not
// prepare, holds more than one statement or would write; no statement stays
// open afterwards.
std::vector<FieldInfo> ColumnesConsulta(Connection& connexio, const QString& sql);

}  // namespace orvalda
