// What a remittance that a run left half-done becomes at the next start of
// that computer (or at its next remittance): the file in place with its
// receipts marked, or no file and no marks, and the user told which.
//
// Several stations share the data file, but a remittance's folder may be one
// that only its computer sees: each computer deals only with its own rows,
// and only with those of a run that has ended (platform/run_identity.h), so
// a remittance another run is writing now is never touched. A row of this
// very run counts as left too: callers call this only while the run writes
// no remittance (at start, before a remittance).
#pragma once

#include <QString>
#include <QStringList>

#include "data/connection.h"
#include "platform/dialog_port.h"
#include "platform/settings_store.h"

namespace orvalda {

// What the user is told, one text per remittance or file.
inline const QString kRemesaCompletada = QStringLiteral(
    "La remesa %1 es va interrompre abans d'acabar i s'ha completat: el fitxer és al seu lloc i els seus %2 rebuts "
    "consten com a cobrats.");
inline const QString kRemesaDesfeta = QStringLiteral(
    "La remesa %1 es va interrompre abans d'acabar i no es va acabar de gravar: s'han desfet les marques de cobrament "
    "dels seus %2 rebuts. Torni a gravar el disquet.");
inline const QString kRebutsCanviats =
    QStringLiteral(" %1 rebuts que s'han canviat després en una altra estació s'han deixat com estan.");
inline const QString kRemesaPerResoldre = QStringLiteral(
    "La remesa %1 es va interrompre abans d'acabar i ara no s'ha pogut resoldre (%2). Es tornarà a provar en el "
    "proper inici.");
inline const QString kRemesesNoComprovades = QStringLiteral(
    "No s'ha pogut comprovar si hi ha remeses interrompudes (%1). Es tornarà a provar en el proper inici.");
inline const QString kPreguntaRemesaInaccessible = QStringLiteral(
    "La remesa %1 es va interrompre abans d'acabar i ara no es pot comprovar: la carpeta %2 no és accessible.\n\n"
    "Si aquest fitxer no s'ha enviat al banc, respongui Sí per desfer les marques de cobrament dels seus %3 rebuts. "
    "Si respon No, es tornarà a comprovar en el proper inici.");

// Finishes or undoes this computer's remittances left by runs that ended,
// then removes the temporary files no run is writing from `carpetaRestes`
// (the folder of the last remittance; "" for none). Asks the user only when
// a remittance's folder cannot be reached now. Returns what it did, one text
// per remittance or file, for the caller to show. Never throws: a remittance
// that cannot be dealt with now is told and waits for the next time.
QStringList AcabaRemesesInterrompudes(Connection& connexio, DialogPort& dialogs, const QString& carpetaRestes);

// The temporary files of every remittance still on its way, on any computer:
// no clearing of leftovers may take them. Empty for a data file without the table.
QStringList TemporalsRemesesPendents(Connection& connexio);

// The folder where this user last wrote or read a bank file ("" before the first).
QString CarpetaDisquets(const SettingsStore& settings);
void RecordaCarpetaDisquets(SettingsStore& settings, const QString& cami);

}  // namespace orvalda
