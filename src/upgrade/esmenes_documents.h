// Mends of the documents an earlier version shipped in Buida.mdb (the
// ticket, the closings, the receipt). The metadata refresh adds a report
// only when the working file lacks it, so a site keeps the layout it has,
// mends and all missed. An item that still stands exactly as it was shipped
// is nobody's design but the program's: it takes the model's value of the
// column the mend changed. An item the site has changed in any of the
// values the mend looks at is the site's and stays.
//
// The mended layouts: the closings' page footer stands where it is
// whatever the body above takes (it was pushed off the page), and the
// receipt's two composite texts have a bottom (each pushed what follows
// down a line, and the frame's bottom ran through the town line).
#pragma once

#include <QStringList>

namespace orvalda {

class Connection;

// Brings the shipped items of the working file that still stand as shipped
// to the model's values. Runs inside the caller's transaction. Returns the
// keys of the reports mended, each once, in order. Throws Error.
QStringList EsmenaDocuments(Connection& treball, Connection& model);

}  // namespace orvalda
