// The tables that members refer to by code (member types, fee types, payment
// forms) and what a change of one of their rows brings with it. It runs
// inside the transaction that writes the row, before the row itself: a code
// that members use is neither changed nor deleted (they would drop out of
// invoicing, and out of the turnstiles' join for member types), and
// `DefImports` keeps one row for every pair of member type and fee type, its
// rows following the code of the type they belong to.
#pragma once

#include <QString>

#include "forms/model_taula.h"

namespace orvalda {

class Connection;

struct TaulaTipus {
    QString taula;       // the type table
    QString campCodi;    // its code column
    QString campSocis;   // the column of `Socis` that holds the code
    QString campAltre;   // the other kind's code column in `DefImports`, "" when the table has no fees
    QString altraTaula;  // the other kind's table
};

extern const TaulaTipus kTipusQuota;
extern const TaulaTipus kTipusSoci;
extern const TaulaTipus kFormesPagament;

inline const QString kCodiEnUs = QStringLiteral("No es pot canviar el codi: hi ha abonats que el fan servir");
inline const QString kEsborratEnUs = QStringLiteral("No es pot esborrar: hi ha abonats que el fan servir");

// Throws RefusFila when members use a code being changed or deleted, the
// engine's Error when a statement fails.
void AbansDeDesarTipus(Connection& connexio, const TaulaTipus& taula, const CanviFila& canvi);

}  // namespace orvalda
