// Putting a remittance file in place and marking its receipts charged, so
// that whatever happens the folder and the data file agree: either the file
// is in place and its receipts are marked, or neither. The bytes go under a
// temporary name in the chosen folder and are flushed; the receipts' marks
// and a row naming the file, its temporary name, its size and digest and the
// receipts' earlier values (billing/remeses_pendents.h) commit together; the
// file is renamed into place; the row goes. A receipt changed elsewhere since
// it was read (charged by another station's remittance, say) or since the
// collections list showed it, or held by a remittance still on its way, or a
// failed commit, leaves nothing marked and the chosen path as it was; a
// failed rename undoes the marks. A run that dies part-way leaves the row, and
// the next start finishes or undoes the remittance
// (billing/remeses_interrompudes.h).
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

#include "billing/remesa.h"
#include "data/connection.h"
#include "platform/settings_store.h"

namespace orvalda {

// Writes `bytes` to `cami` and gives each receipt `DataCobrament` = `avui`,
// `DataImpagament` Null and `Impres` True (`PrimerRebut` stays). The row
// names this computer (its name and id, platform/installation_id.h), whose
// starts alone settle it should the run die. Throws Error with number and
// description; then nothing is marked or written.
void GravaRemesa(Connection& connexio, SettingsStore& settings, const QString& cami, const QByteArray& bytes,
                 const std::vector<RebutRemesa>& rebuts, const QDate& avui);

// Receipts another station charged after the collections list showed them
// (RebutRemesa::mostrat, CobratDesDeMostrat): charging them again would
// charge them twice. The remittance is refused whole and names them all.
class RebutsCobratsDesDeMostrats : public Error {
public:
    explicit RebutsCobratsDesDeMostrats(std::vector<RebutRemesa> rebuts);
    const std::vector<RebutRemesa>& rebuts() const { return rebuts_; }

private:
    std::vector<RebutRemesa> rebuts_;
};

// The receipts whose charge as read (`DataCobrament`, `DataImpagament`) is
// a charge since they were shown.
std::vector<RebutRemesa> CobratsDesDeMostrats(const std::vector<RebutRemesa>& rebuts);
// What the user is told of them: each receipt by number and member.
QString MissatgeCobratsDesDeMostrats(const std::vector<RebutRemesa>& rebuts);
inline const QString kCobratsDesDeMostrats = QStringLiteral(
    "Una altra estació ha cobrat aquests rebuts després que la llista els mostrés. S'han tret de la selecció i la "
    "llista s'ha tornat a llegir:");

// Why a data file made before the remittances' bookkeeping writes no remittance.
inline const QString kSenseRemesesPendents = QStringLiteral(
    "No s'ha generat el disquet: a la base de dades li falta la taula RemesesPendents. L'actualització de la base de "
    "dades l'afegeix.");

// Why a receipt charged, paid or returned at another station since it was
// read goes into no remittance: trying again with the same selection would
// charge it again.
inline const QString kRebutCobratEnAltraEstacio = QStringLiteral(
    "No s'ha generat el disquet: el rebut %1 s'ha cobrat, impagat o tornat a pendent en una altra estació des que "
    "s'ha llegit. Torni a llegir la llista (Aplicar Filtre) i revisi quins rebuts vol posar a la remesa.");

// Why a receipt that another remittance, not yet completed or undone, counts
// as charged goes into no other: %1 the receipt, %2 that remittance
// (kRemesaEnCami).
inline const QString kRebutEnRemesaPendent = QStringLiteral(
    "No s'ha generat el disquet: el rebut %1 és a %2, que no consta com a acabada. No es pot posar en una remesa "
    "nova fins que aquella es completi o es desfaci.");
// %1 its file, %2 when it was written, %3 the computer's name.
inline const QString kRemesaEnCami = QStringLiteral("la remesa %1, gravada el %2 a l'ordinador %3");

// Why a station without a machine id, whose machine settings cannot keep an
// installation id either, writes no remittance.
inline const QString kSenseInstalacio = QStringLiteral(
    "No s'ha generat el disquet: el sistema no dóna l'identificador d'aquest ordinador (/etc/machine-id) i no s'ha "
    "pogut desar el d'aquesta instal·lació a la configuració de l'ordinador (%1). Sense cap dels dos, una remesa "
    "interrompuda no es podria resoldre en aquest ordinador.");

}  // namespace orvalda
