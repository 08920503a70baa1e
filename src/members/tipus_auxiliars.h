// The tables whose codes other rows carry (member types, fee types and
// payment forms in the members, billing banks in the receipts) and what a
// change of one of their rows brings with it. It runs inside the transaction
// that writes the row, before the row itself: a code in use is neither
// changed nor deleted (members would drop out of invoicing, and out of the
// turnstiles' join for member types; receipts would lose the bank their
// remittance is written for), and `DefImports` keeps one row for every pair
// of member type and fee type, its rows following the code of the type they
// belong to.
#pragma once

#include <QString>

#include "forms/model_taula.h"

namespace orvalda {

class Connection;

struct TaulaTipus {
    QString taula;         // the table of codes
    QString campCodi;      // its code column
    QString taulaUs;       // the table whose rows carry the code
    QString campUs;        // the column of `taulaUs` that holds it
    QString codiEnUs;      // the refusal of a change of a code in use
    QString esborratEnUs;  // the refusal of a delete of a code in use
    QString campAltre;     // the other kind's code column in `DefImports`, "" when the table has no fees
    QString altraTaula;    // the other kind's table
};

inline const QString kCodiEnUs = QStringLiteral("No es pot canviar el codi: hi ha abonats que el fan servir");
inline const QString kEsborratEnUs = QStringLiteral("No es pot esborrar: hi ha abonats que el fan servir");
inline const QString kBancEnUs = QStringLiteral("No es pot canviar el codi: hi ha rebuts que el fan servir");
inline const QString kBancEsborratEnUs = QStringLiteral("No es pot esborrar: hi ha rebuts que el fan servir");

extern const TaulaTipus kTipusQuota;
extern const TaulaTipus kTipusSoci;
extern const TaulaTipus kFormesPagament;
extern const TaulaTipus kBancsFact;

// Throws RefusFila when a code being changed or deleted is in use, the
// engine's Error when a statement fails.
void AbansDeDesarTipus(Connection& connexio, const TaulaTipus& taula, const CanviFila& canvi);

}  // namespace orvalda
