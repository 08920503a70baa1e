// Saving what the station settings window changed in `Configuracio`: the
// turnstile computer, the hub kind, the two ports and the four 20-character
// turnstile strings. Only what changed during the window's visit is written,
// so a setting another station saved meanwhile is not undone; a string is
// merged turnstile by turnstile with what is stored now.
#pragma once

#include <QString>

#include "data/context.h"

namespace orvalda {

// The four turnstile strings as the record's arrays give them, one character
// per turnstile, turnstile 1 first: "1"/"0" for the flags, the kind's digit.
QString CadenaUtilitzarTorns(const DadesParametres& p);
QString CadenaTornsTipus(const DadesParametres& p);
QString CadenaTornsTarges(const DadesParametres& p);
QString CadenaTornsProximitat(const DadesParametres& p);

// The string to store: the stored one with the characters of the turnstiles
// whose value changed (`abans` against `ara`) replaced. A stored string
// shorter than 20 characters is completed with `falta`, the character that
// stands for what a missing one means (so its meaning does not change).
QString FusionaCadenaTorns(const QString& desada, const QString& abans, const QString& ara, QChar falta);

// Writes the shared station settings that differ between `abans` (the record
// when the window opened) and `ara`, in one transaction that takes the write
// lock first. Throws Error when a write is refused or the table cannot be
// reached; then nothing was written, and the caller shows why (nothing is
// shown while the transaction holds the lock).
void GravaParametresEstacio(Context& context, const DadesParametres& abans, const DadesParametres& ara);

}  // namespace orvalda
