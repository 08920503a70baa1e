// What a remittance that a run left half-done becomes at the next start of
// that computer (or at its next remittance): the file in place with its
// receipts marked, or no file and no marks, and the user told which. One
// undone while its folder could not be seen may have left its file whole
// there: once the folder is seen again, that file is set aside under a name no
// bank takes, so it is never sent with none of its receipts charged.
//
// Several stations share the data file, but a remittance's folder may be one
// that only its computer sees: each computer deals only with its own rows,
// whichever of its users wrote them (billing/remeses_pendents.h: never with
// another computer's that has the same name), and only with those of a run
// that has ended (platform/run_identity.h), so a remittance another run is
// writing now is never touched. A row of this very run counts as left too:
// callers call this only while the run writes no remittance (at start,
// before a remittance). What a station may not settle, it tells.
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
// A remittance still on its way that this station may not settle; %1 the
// file, %2 when it was written, %3 the computer's name, %4 its receipts.
inline const QString kRemesaDAltreOrdinador = QStringLiteral(
    "La remesa %1, gravada el %2 a l'ordinador %3, no consta com a acabada: %4 rebuts consten com a cobrats sense "
    "que el fitxer s'hagi completat. Aquest ordinador no la pot resoldre: es completarà o es desfarà quan s'iniciï "
    "Orvalda a l'ordinador %3.");
// The same, written under this computer's name with an id that is not this
// station's: another computer of that name, or this one before its id changed.
inline const QString kRemesaDelMateixNom = QStringLiteral(
    "La remesa %1, gravada el %2 en un ordinador anomenat %3 que no és aquest (o en aquest, amb un identificador que "
    "ja no té), no consta com a acabada: %4 rebuts consten com a cobrats sense que el fitxer s'hagi completat. Aquest "
    "ordinador no la pot resoldre: es completarà o es desfarà quan s'iniciï Orvalda a l'ordinador que la va gravar.");
inline const QString kRemesaDesfetaDelMateixNom = QStringLiteral(
    "El fitxer %1 és la remesa del %2, gravada en un ordinador anomenat %3 que no és aquest (o en aquest, amb un "
    "identificador que ja no té), que es va interrompre i de la qual es van desfer les marques de cobrament: si el "
    "troba, no l'enviï al banc. S'apartarà quan s'iniciï Orvalda a l'ordinador que la va gravar.");
// The same, written under one of this station's ids while the computer had
// another name (%3; or on a copy of its disk that has that name).
inline const QString kRemesaAmbUnAltreNom = QStringLiteral(
    "La remesa %1, gravada el %2 en aquest ordinador quan es deia %3 (o en una còpia seva), no consta com a acabada: "
    "%4 rebuts consten com a cobrats sense que el fitxer s'hagi completat. Amb el nom que té ara, aquest ordinador no "
    "la pot resoldre: es completarà o es desfarà quan s'iniciï Orvalda a l'ordinador que la va gravar, amb el nom %3.");
inline const QString kRemesaDesfetaAmbUnAltreNom = QStringLiteral(
    "El fitxer %1 és la remesa del %2, gravada en aquest ordinador quan es deia %3 (o en una còpia seva), que es va "
    "interrompre i de la qual es van desfer les marques de cobrament: si el troba, no l'enviï al banc. S'apartarà quan "
    "s'iniciï Orvalda a l'ordinador que la va gravar, amb el nom %3.");
// After those texts in "Gravar Disquet".
inline const QString kRemesesAlienesAlDisquet = QStringLiteral(
    "Mentre no s'acabin, aquests rebuts consten com a cobrats: no els inclogui en la remesa nova, perquè el banc els "
    "cobraria dues vegades.");

// What a set-aside file's name ends in: no bank's upload takes it for a
// remittance (SEPA uploads take ".xml", Norma 19 ones ".txt" or a bare name).
inline const QString kSufixApartat = QStringLiteral(".no-enviar");

// What settling found, for the caller to tell the user: `fets` (what was
// finished, undone, set aside or cleared) with the information icon,
// `alertes` (what this station may not settle) with the exclamation icon.
// `apartades` are the undone remittances whose file `fets` says was set
// aside: AvisosRemesesDits forgets them once the user has been told, so a
// run cut off before then tells it again at the next start.
struct AvisosRemeses {
    QStringList fets;
    QStringList alertes;
    QStringList apartades;
};

// Which remittances this station may not settle are told: at start, those
// written under this computer's name (another start of that name would not
// tell them) or under one of its ids (the computer renamed since); before a
// remittance, every one whose receipts count as charged.
enum class Alertes { DAquestNom, DeTots };

// Finishes or undoes the remittances that this computer's runs left and
// that have ended, sets aside the files of undone ones whose folder is seen
// again, then removes the temporary files no run is writing from
// `carpetaRestes` (the folder of the last remittance; "" for none). Asks the
// user only when a remittance's folder cannot be reached now. Never throws:
// a remittance that cannot be dealt with now is told and waits for the next
// time.
AvisosRemeses AcabaRemesesInterrompudes(Connection& connexio, DialogPort& dialogs, SettingsStore& settings,
                                        const QString& carpetaRestes, Alertes alertes);

// Only the undone remittances of this computer whose file is whole where
// it was written: each is set aside (or removed), and told. Never asks, never
// throws. For a remittance about to be written in a folder that may have come
// back since the last look.
AvisosRemeses ApartaRemesesDesfetes(Connection& connexio, SettingsStore& settings);

// Once the user has been told: forgets the undone remittances whose
// set-aside file was told. Never throws: one that cannot be forgotten now
// is logged and told again at the next start.
void AvisosRemesesDits(Connection& connexio, const AvisosRemeses& avisos);

// Tells `fets` and then `alertes` (followed by `peuAlertes`, when given) in
// one message each, then AvisosRemesesDits.
void ExplicaAvisosRemeses(DialogPort& dialogs, Connection& connexio, const AvisosRemeses& avisos,
                          const QString& peuAlertes = QString());

// The temporary files of every remittance still on its way, on any computer:
// no clearing of leftovers may take them. Empty for a data file without the
// table. An undone remittance's is a leftover like any other.
QStringList TemporalsRemesesPendents(Connection& connexio);

// The folder where this user last wrote or read a bank file ("" before the first).
QString CarpetaDisquets(const SettingsStore& settings);
void RecordaCarpetaDisquets(SettingsStore& settings, const QString& cami);

}  // namespace orvalda
