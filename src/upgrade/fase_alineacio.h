// Phase 2 of the upgrade, the structure alignment against the model
// database: the hook through which the upgrade driver runs it. Until a
// program has an alignment, a model database in its folder stops the
// upgrade before it starts (the file keeps its version mark), since phase 4
// copies rows into tables only the alignment creates.
#pragma once

#include <QString>

#include "data/context.h"

namespace orvalda {

class LogActualitzacio;

class FaseAlineacio {
public:
    virtual ~FaseAlineacio() = default;

    // Aligns the working file (`context.Connexio`) with the model at
    // `model`. Runs inside the driver's exclusive transaction (BEGIN
    // EXCLUSIVE), which the driver commits when this returns true, manual
    // changes pending or not. False: the alignment failed, its transaction
    // has been rolled back and the failure shown; the driver ends the
    // upgrade. When this throws, the driver rolls back and shows the error
    // itself. Structure changes go
    // through DeferredTableChanges (data/table_change.h), applied before
    // returning. Writes ": Inici fase 2 - Pas 1 - Eliminar Foreign Keys" to
    // ": Inici fase 2 - Pas 7 - Crear Resta Index", its failure lines and
    // ": Final fase 2" to `log`. Shows its progress but never waits for the
    // user: no dialog may wait inside the transaction.
    virtual bool Alinea(Context& context, const QString& model, LogActualitzacio& log) = 0;

    // After the commit: shows the outcome and waits for the user to leave
    // (`Salida`). False when manual changes are pending: the driver then
    // closes the log, which ends with ": Final fase 2", and the program ends
    // with the version mark unchanged, so the next start upgrades again.
    virtual bool Finalitza(Context& context, LogActualitzacio& log) = 0;
};

}  // namespace orvalda
