// What a remittance that a run left half-done becomes at the next start of
// that computer (or at its next remittance): the file in place with its
// receipts marked, or no file and no marks, and the user told which. One
// undone while its folder could not be seen may have left its file whole
// there: once the folder is seen again, that file is set aside under a name no
// bank takes, so it is never sent with none of its receipts charged.
//
// Several stations share the data file, but a remittance's folder may be one
// that only its computer sees: each installation deals only with its own
// rows (billing/remeses_pendents.h: never with another computer's that has
// the same name), and only with those of a run that has ended
// (platform/run_identity.h), so a remittance another run is writing now is
// never touched. A row of this very run counts as left too: callers call this
// only while the run writes no remittance (at start, before a remittance).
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
// %2 the receipts whose marks were undone, %3 all of the remittance's.
inline const QString kRemesaDesfeta = QStringLiteral(
    "La remesa %1 es va interrompre abans d'acabar i no es va acabar de gravar: s'han desfet les marques de cobrament "
    "dels seus rebuts (%2 de %3). Torni a gravar el disquet.");
inline const QString kRebutsCanviats = QStringLiteral(
    " Rebuts que s'han canviat després en una altra estació i s'han deixat com estan: %1.");
inline const QString kRemesaPerResoldre = QStringLiteral(
    "La remesa %1 es va interrompre abans d'acabar i ara no s'ha pogut resoldre (%2). Es tornarà a provar en el "
    "proper inici.");
inline const QString kRemesesNoComprovades = QStringLiteral(
    "No s'ha pogut comprovar si hi ha remeses interrompudes (%1). Es tornarà a provar en el proper inici.");
// The folder cannot be seen: the file may be there whole, or part-written.
inline const QString kPreguntaRemesaInaccessible = QStringLiteral(
    "La remesa %1 es va interrompre abans d'acabar i ara no es pot comprovar: la carpeta %2 no és accessible. Pot ser "
    "que el fitxer hi sigui sencer.\n\n"
    "Si aquest fitxer no s'ha enviat al banc, respongui Sí per desfer les marques de cobrament dels seus %3 rebuts; "
    "llavors no l'enviï: quan la carpeta torni a ser accessible, el programa l'apartarà. Si respon No, es tornarà a "
    "comprovar en el proper inici.");
inline const QString kRemesaDesfetaSenseCarpeta = QStringLiteral(
    "La remesa %1 es va interrompre abans d'acabar: s'han desfet les marques de cobrament dels seus rebuts (%2 de "
    "%3). La carpeta %4 no és accessible i pot ser que el fitxer hi sigui sencer: no l'enviï al banc. Quan la "
    "carpeta torni a ser accessible, el programa l'apartarà. Torni a gravar el disquet.");
// An undone remittance's file, found whole once its folder is seen again.
inline const QString kRemesaDesfetaApartada = QStringLiteral(
    "El fitxer %1 és la remesa del %2 que es va interrompre i de la qual es van desfer les marques de cobrament: els "
    "seus rebuts no consten com a cobrats. S'ha apartat amb el nom %3 perquè no s'enviï al banc.");
inline const QString kRemesaDesfetaEsborrada = QStringLiteral(
    "El fitxer %1 és la remesa del %2 que es va interrompre i de la qual es van desfer les marques de cobrament: els "
    "seus rebuts no consten com a cobrats. S'ha esborrat perquè no s'enviï al banc.");
inline const QString kRemesaDesfetaNoApartada = QStringLiteral(
    "El fitxer %1 és la remesa del %2 que es va interrompre i de la qual es van desfer les marques de cobrament: els "
    "seus rebuts no consten com a cobrats. No s'ha pogut apartar ni esborrar (%3): no l'enviï al banc i esborri'l. "
    "Es tornarà a provar en el proper inici.");
// What a set-aside file's name ends in: no bank's upload takes it for a
// remittance (SEPA uploads take ".xml", Norma 19 ones ".txt" or a bare name).
inline const QString kSufixApartat = QStringLiteral(".no-enviar");

// Finishes or undoes the remittances that this installation's runs left and
// that have ended, sets aside the files of undone ones whose folder is seen
// again, then removes the temporary files no run is writing from
// `carpetaRestes` (the folder of the last remittance; "" for none). Asks the
// user only when a remittance's folder cannot be reached now. Returns what it
// did, one text per remittance or file, for the caller to show. Never
// throws: a remittance that cannot be dealt with now is told and waits for
// the next time.
QStringList AcabaRemesesInterrompudes(Connection& connexio, DialogPort& dialogs, SettingsStore& settings,
                                      const QString& carpetaRestes);

// Only the undone remittances of this installation whose file is whole where
// it was written: each is set aside (or removed), and told. Never asks, never
// throws. For a remittance about to be written in a folder that may have come
// back since the last look.
QStringList ApartaRemesesDesfetes(Connection& connexio, SettingsStore& settings);

// The temporary files of every remittance still on its way, on any computer:
// no clearing of leftovers may take them. Empty for a data file without the
// table. An undone remittance's is a leftover like any other.
QStringList TemporalsRemesesPendents(Connection& connexio);

// The folder where this user last wrote or read a bank file ("" before the first).
QString CarpetaDisquets(const SettingsStore& settings);
void RecordaCarpetaDisquets(SettingsStore& settings, const QString& cami);

}  // namespace orvalda
