// The cash-shift closing's write: every ticket of the console that is still
// open is closed in the cashier's name. Several pay desks share the data
// file, so the tickets are closed in one immediate transaction (all or none),
// and a ticket is written only where the file still has it open: a ticket
// another station's closing got to first keeps that station's cashier.
#pragma once

#include <QString>

#include "data/connection.h"
#include "data/recordset.h"

namespace orvalda {

// True when `Tancat` holds no user: Null, or blank after trimming.
bool TiquetObert(const Value& Tancat);

struct ResultatTancament {
    int tancats = 0;    // written with this cashier's code
    int jaTancats = 0;  // found closed in the file by another station's closing
};

// Closes, in `rsTiquets` (the console's tickets) and in the file, every row
// whose `Tancat` is empty, with `usuari`. Rows already closed keep their
// value. Throws Error when the tickets could not be closed: then none is, and
// `rsTiquets` still shows them open. After the commit each written row is
// read again, so the recordset shows what the file holds.
ResultatTancament TancaTiquets(Connection& db, Recordset& rsTiquets, const QString& usuari);

}  // namespace orvalda
