// Storing a collected visitor ticket. The number is taken when collecting, as
// the highest stored number plus one, inside the same immediate transaction
// as the insert: several pay desks share the data file, and a number read
// once when a console opened would be handed out by each of them.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include "data/connection.h"
#include "data/money.h"
#include "data/recordset.h"

namespace orvalda {

// The row the pay desk stores.
struct TiquetCobrat {
    QDate DataEntrada;
    QTime HoraEntrada;
    QDate DataSortida;  // the moment the ticket was priced
    QTime HoraSortida;
    Money Import;       // as priced
    QString NumIntern;  // as the desk reader read it; "" when typed
    int Tarifa = 1;     // 1..4
};

// How many times a number already taken elsewhere (a station that does not
// take the write lock first) is followed by the next one.
constexpr int kIntentsNumTiquet = 3;

// Appends the ticket to `rsTiquets` (the console's open tickets) with the
// next free number, reads it back and commits; returns the number. Throws
// Error when it could not be stored: then nothing is stored, and
// `rsTiquets` holds only stored rows.
long DesaTiquet(Connection& db, Recordset& rsTiquets, const TiquetCobrat& tiquet);

}  // namespace orvalda
